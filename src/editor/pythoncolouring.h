// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// clang-format off
// The Python colouring of one line as a function of (line text, state the previous line ended
// in): the format applications a highlighter issues for the line, in order, and the line's own
// end state. Positions and lengths are UTF-16 code units, the units of a text block.
//
// The passes are hand-written scanners that accept exactly what these patterns accept, with
// Unicode-aware \b and \d (letters, numbers and "_" are word characters; surrogate pairs are
// one character) and ASCII-only bracketed classes:
//   decorators  @[A-Za-z_][A-Za-z0-9_\.]*
//   numbers     \b(0[xX][0-9a-fA-F_]+|0[bB][01_]+|0[oO][0-7_]+|\d[\d_]*(?:\.\d[\d_]*)?(?:[eE][+-]?\d[\d_]*)?)\b
//   words       \b[A-Za-z_][A-Za-z0-9_]*\b
//   calls       \b[A-Za-z_][A-Za-z0-9_]*(?=\()
// An unpaired surrogate counts as one character that is no word character, as U+FFFD would.
// clang-format on
namespace python_colouring {

enum State { STATE_NONE = 0, STATE_TRIPLE_S = 1, STATE_TRIPLE_D = 2 };

// What a range is coloured as; each role maps to one format of the highlighter's palette.
enum class Role : quint8 { None, String, Number, Comment, Type, Kw, Func, Deco, Regex };

struct Application
{
    int start = 0;
    int length = 0;
    Role role = Role::None;

    friend bool operator==(const Application &, const Application &) = default;
};

// Most lines need a handful of applications; the inline capacity keeps them off the heap.
using Applications = QVarLengthArray<Application, 24>;

struct LineColouring
{
    // In the order of the setFormat calls: a later application replaces earlier ones on its
    // range, formats are never merged.
    Applications applications;
    int state = STATE_NONE;
};

// Any previous state other than STATE_TRIPLE_S and STATE_TRIPLE_D (Qt's -1 included) counts as
// STATE_NONE.
LineColouring colour_line(QStringView text, int previous_state);

// The role each code unit of a line of `length` units ends up with once the applications are
// laid one over the other; Role::None where none covers it.
QList<Role> resolve(const Applications &applications, int length);

// The 35 keywords (bold) and the 64 builtin names that are coloured.
const QSet<QString> &keywords();
const QSet<QString> &builtin_names();

} // namespace python_colouring
