// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "tasks/documenttasks.h"
#include "tasks/editwatch.h"
#include "tasks/longtask.h"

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
    line_compare::Comparison result;
    const auto progress = [&task](qsizetype done, qsizetype total) {
        return task.report(done, total);
    };
    // Again when a text changed before the comparison was done: its ranges must be placed in
    // the texts they were found in.
    for (bool compared = false; !compared;) {
        const EditWatch left_watch(left->document());
        const EditWatch right_watch(right->document());
        // Only the reading belongs to the GUI thread, a few milliseconds at a time so that the
        // window paints in between; splitting a million lines is the worker's.
        std::optional<QString> left_raw = read_raw_text(*left->document(), task);
        if (!left_raw)
            return std::nullopt;
        std::optional<QString> right_raw = read_raw_text(*right->document(), task);
        if (!right_raw || !task.run_in_worker([&](LongTask &) {
                const QStringList left_lines
                    = document_text::lines_for_compare(*std::exchange(left_raw, std::nullopt));
                const QStringList right_lines
                    = document_text::lines_for_compare(*std::exchange(right_raw, std::nullopt));
                result = line_compare::compare(left_lines, right_lines, progress);
            }))
            return std::nullopt;
        compared = !left_watch.edited() && !right_watch.edited();
    }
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
