// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "compare/linecompare.h"
#include "documents/documenttext.h"
#include "editor/codeeditor.h"

#include <QTextCharFormat>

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
    const line_compare::Comparison result
        = line_compare::compare(document_text::lines_for_compare(*left->document()),
                                document_text::lines_for_compare(*right->document()));
    if (!result.differs)
        return false;
    QTextCharFormat format;
    format.setBackground(line_compare::highlight_colour());
    left->_diff_highlights.fill(result.left.ranges, format);
    right->_diff_highlights.fill(result.right.ranges, format);
    left->highlight_current_line();
    right->highlight_current_line();
    return true;
}
