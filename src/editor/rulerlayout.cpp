// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/rulerlayout.h"

#include <algorithm>
#include <cmath>

// Walks the block heights downward from the top edge, placing a label wherever a block's first row
// is at least partly in view, and counts decimal digits by repeated division by ten.
QList<RulerLabel>
ruler_labels(double top, int first_row, const QList<double> &heights, int pitch, int height)
{
    QList<RulerLabel> labels;
    double block_top = top;
    int row = first_row;
    for (const double block_height : heights) {
        if (block_top >= height)
            break;
        // With a pitch of 20, a block at -15 keeps its label at y -15, while one at -20 gets none.
        if (block_height > 0 && block_top + pitch > 0)
            labels.append({int(std::floor(block_top)), row});
        block_top += block_height;
        ++row;
    }
    return labels;
}

int ruler_digits(int block_count)
{
    int n = std::max(1, block_count);
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}
