// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <optional>

// The plain text a dragged tab carries: "{pane identity}:{tab index}:{tab title}".
struct DragText
{
    quint64 pane = 0;
    int index = -1;
    QString title; // may itself hold colons

    QString to_string() const;
    // Nothing unless the first two of the three colon-separated fields are whole decimal numbers.
    static std::optional<DragText> parse(const QString &text);
};

// A decimal number that tells the window's two tab widgets apart while the program runs.
quint64 pane_identity(const void *pane);
