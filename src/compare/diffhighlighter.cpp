// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "editor/longtask.h"

#include <QTextDocument>

#include <utility>

#include <QTextDocument>

#include <utility>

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

std::optional<line_compare::Comparison> DiffHighlighter::compare(LongTask &task) const
{
    // Only the reading belongs to the GUI thread, one document per slice so that the window
    // paints in between; splitting a million lines is the worker's.
    QString left_raw;
    QString right_raw;
    int read = 0;
    if (!task.run_in_slices([&](LongTask &) {
            if (read++ == 0)
                left_raw = left->document()->toRawText();
            else
                right_raw = right->document()->toRawText();
            return read == 2;
        }))
        return std::nullopt;
    line_compare::Comparison result;
    const auto progress = [&task](qsizetype done, qsizetype total) {
        return task.report(done, total);
    };
    if (!task.run_in_worker([&](LongTask &) {
            const QStringList left_lines
                = document_text::lines_for_compare(std::exchange(left_raw, QString()));
            const QStringList right_lines
                = document_text::lines_for_compare(std::exchange(right_raw, QString()));
            result = line_compare::compare(left_lines, right_lines, progress);
        }))
        return std::nullopt;
    return result;
}

bool DiffHighlighter::highlight(const line_compare::Comparison &result)
{
    clear_both(left, right);
    if (!result.differs)
        return false;
    left->set_differences(result.left.ranges, line_compare::highlight_colour());
    right->set_differences(result.right.ranges, line_compare::highlight_colour());
    return true;
}
