// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "editor/pythoncolouring.h"

#include <QRegularExpression>
#include <QString>

// The colouring passes written the plain way, one regular expression per pass, to check the
// hand-written scanners against. Slow, and meant to be.
class ColouringOracle
{
public:
    ColouringOracle();

    python_colouring::LineColouring colour_line(const QString &text, int previous_state) const;

private:
    QRegularExpression _decorator;
    QRegularExpression _comment;
    QRegularExpression _opener;
    QRegularExpression _number;
    QRegularExpression _word;
    QRegularExpression _call;
};
