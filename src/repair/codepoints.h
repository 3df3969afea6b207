// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QStringView>

// Lengths and cut-offs in Unicode code points, the unit of every count that a message shows. A
// surrogate pair is one code point; a lone surrogate counts as one too.
namespace code_points {

qsizetype count(QStringView text);

// The text's first `limit` code points; all of it when it is not longer.
QStringView head(QStringView text, qsizetype limit);

} // namespace code_points
