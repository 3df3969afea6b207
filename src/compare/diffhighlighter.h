// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "compare/linecompare.h"
#include "compare/linediff.h"
#include "editor/codeeditor.h"

#include <optional>

class LongTask;

// How a comparison pairs lines: by number (the default) or aligned, and what it ignores.
struct CompareChoice
{
    bool align = false;
    line_diff::Options options;
    line_diff::Budget budget;

    bool plain() const
    {
        return !align && !options.ignore_all_space && !options.ignore_case
               && !options.ignore_blank_lines;
    }
};

// What one comparison found, ready to be shown: computed in a worker, installed on the GUI
// thread.
struct CompareOutcome
{
    CompareChoice choice;
    // Lines paired by number with nothing ignored: the line ranges as they always were.
    line_compare::Comparison plain;
    // The blocks of lines that differ, for walking through them and for scrolling in step.
    line_diff::Alignment alignment;
    // Everything else an editor shows of the comparison.
    DifferenceLayers left;
    DifferenceLayers right;

    bool differs() const { return choice.plain() ? plain.differs : alignment.differs(); }
};

// One comparison of two editors: by default lines paired by number, trailing white space
// ignored, differing lines highlighted on each side where they hold text; aligned by a line
// diff when chosen. The changes inside each pair of differing lines are highlighted above.
class DiffHighlighter
{
public:
    DiffHighlighter(CodeEditor *left, CodeEditor *right);

    // The editors' lines compared in `task`'s worker; nothing when the task was cancelled.
    std::optional<CompareOutcome> compare(LongTask &task, const CompareChoice &choice = {}) const;
    // Replaces both comparison layers by what `outcome` found. Returns true when at least one
    // pair of lines differs.
    bool highlight(const CompareOutcome &outcome);
    // Empties the comparison layer of each editor given; either may be null.
    static void clear_both(CodeEditor *left, CodeEditor *right);

    // The stronger background of the changes inside a line.
    static QColor inline_colour();

    CodeEditor *const left;
    CodeEditor *const right;
};
