// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "compare/linecompare.h"
#include "documents/documenttext.h"
#include "editor/codeeditor.h"

DiffHighlighter::DiffHighlighter(CodeEditor *left, CodeEditor *right)
    : left(left)
    , right(right)
{}

void DiffHighlighter::clear_both(CodeEditor *left, CodeEditor *right)
{
    for (CodeEditor *ed : {left, right}) {
        if (ed)
            ed->clear_differences();
    }
}

bool DiffHighlighter::highlight()
{
    clear_both(left, right);
    const line_compare::Comparison result
        = line_compare::compare(document_text::lines_for_compare(*left->document()),
                                document_text::lines_for_compare(*right->document()));
    if (!result.differs)
        return false;
    left->set_differences(result.left.ranges, line_compare::highlight_colour());
    right->set_differences(result.right.ranges, line_compare::highlight_colour());
    return true;
}
