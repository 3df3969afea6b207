// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QStringView>

#include <functional>

// Lines paired by number, trailing white space ignored: which pairs differ and what each side
// highlights. There is no alignment: one extra line on one side shifts every later pairing.
namespace line_compare {

// What one side highlights: the numbers (from 0) of its lines that differ and hold text, and for
// each the range a whole-line selection covers, as an (offset, length) pair in the document's
// position units: the line's text with the line break before it (the first line: its text).
struct Side
{
    QList<int> lines;
    QList<QPair<int, int>> ranges;
};

struct Comparison
{
    bool differs = false; // some pair differs; the sides are empty otherwise
    Side left;
    Side right;
};

// Background of the comparison layer.
QColor highlight_colour();

// The white space ignored at the end of a line: the C0 separators and the Unicode spaces,
// twenty-nine characters; not the zero-width ones.
bool is_trailing_space(QChar c);

QStringView trimmed_end(QStringView line);

// Told how many pairs are compared; returning false stops the comparison, which then returns
// an empty result.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// `left` and `right` are the documents' lines (blocks), without their line breaks.
Comparison
compare(const QStringList &left, const QStringList &right, const Progress &progress = {});

} // namespace line_compare
