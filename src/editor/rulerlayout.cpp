// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/rulerlayout.h"

#include <algorithm>
#include <cmath>

QList<RulerLabel> ruler_labels(double top, int first_row, int pitch, int height)
{
    QList<RulerLabel> labels;
    if (pitch <= 0)
        return labels;
    double y = top;
    int row = first_row;
    if (top < 0) {
        const int k = int(std::ceil(-top / pitch));
        y = top + double(k) * pitch;
        row += k;
    }
    for (int whole = int(std::floor(y)); whole < height; whole += pitch, ++row)
        labels.append({whole, row});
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
