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

// The ruler is a fixed scale of rows one font height (`pitch`) apart, counted from the first
// visible block (`first_row`, whose top sits at `top` in viewport coordinates), running to the
// bottom edge whatever the real heights of the blocks below.
QList<RulerLabel> ruler_labels(double top, int first_row, int pitch, int height);

// Decimal digits of the largest line number the ruler must show.
int ruler_digits(int block_count);
