// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>

// One label of the line-number ruler: its top edge and the 0-based row it shows.
struct RulerLabel
{
    int y = 0;
    int row = 0;
    friend bool operator==(const RulerLabel &, const RulerLabel &) = default;
};

// Each block of the document gets one label, at the top of its first visual row, so that a
// wrapped line takes one number however many rows it fills. `heights` are the heights of the
// consecutive blocks from `first_row` on, the first with its top at `top` in viewport coordinates;
// a height of 0 is a hidden block, which gets no label. A label whose row is cut by the top edge
// stays with its row, one whose row lies wholly above is left out, and nothing is labelled below
// the last block given.
QList<RulerLabel>
ruler_labels(double top, int first_row, const QList<double> &heights, int pitch, int height);

// Decimal digits of the largest line number the ruler must show.
int ruler_digits(int block_count);
