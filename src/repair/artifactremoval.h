// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// Control characters and zero-width spaces taken out of a document's text.
namespace artifact_removal {

struct Stripped
{
    QString text;
    qsizetype removed = 0; // code points
};

// The aggressive cleaning, then every U+200B removed. A text with nothing to remove comes back
// shared and with `removed` 0.
Stripped strip(const QString &text);

} // namespace artifact_removal
