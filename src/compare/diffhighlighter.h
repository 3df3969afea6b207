// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "compare/linecompare.h"

#include <optional>

class CodeEditor;
class LongTask;

// One line-by-line comparison of two editors: lines paired by number, trailing white space
// ignored, differing lines highlighted on each side where they hold text.
class DiffHighlighter
{
public:
    DiffHighlighter(CodeEditor *left, CodeEditor *right);

    // The editors' lines compared in `task`'s worker; nothing when the task was cancelled.
    std::optional<line_compare::Comparison> compare(LongTask &task) const;
    // Replaces both comparison layers by `result`'s differing lines. Returns true when at least
    // one pair of lines differs.
    bool highlight(const line_compare::Comparison &result);
    // Empties the comparison layer of each editor given; either may be null.
    static void clear_both(CodeEditor *left, CodeEditor *right);

    CodeEditor *const left;
    CodeEditor *const right;
};
