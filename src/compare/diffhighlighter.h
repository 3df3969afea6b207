// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

class CodeEditor;

// One line-by-line comparison of two editors: lines paired by number, trailing white space
// ignored, differing lines highlighted on each side where they hold text.
class DiffHighlighter
{
public:
    DiffHighlighter(CodeEditor *left, CodeEditor *right);

    // Returns true when at least one pair of lines differs.
    bool highlight();
    // Empties the comparison layer of each editor given; either may be null.
    static void clear_both(CodeEditor *left, CodeEditor *right);

    CodeEditor *const left;
    CodeEditor *const right;
};
