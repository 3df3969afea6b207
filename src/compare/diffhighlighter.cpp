// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "editor/codeeditor.h"

DiffHighlighter::DiffHighlighter(CodeEditor *left, CodeEditor *right)
    : left(left)
    , right(right)
{}

void DiffHighlighter::clear_both(CodeEditor *left, CodeEditor *right)
{
    for (CodeEditor *ed : {left, right}) {
        if (ed) {
            ed->_diff_highlights.clear();
            ed->highlight_current_line();
        }
    }
}

bool DiffHighlighter::highlight()
{
    clear_both(left, right);
    return false;
}
