// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

// The automatic repair of a wrongly decoded text.
namespace encoding_repair {

struct Repaired
{
    QString text;
    QStringList lines;        // one per step that changed something, in step order
    qsizetype old_length = 0; // code points
    qsizetype new_length = 0; // code points

    // Every step that reports a line shortens the text or turns a CR into an LF, so the text
    // changed exactly when there is a line.
    bool changed() const { return !lines.isEmpty(); }
};

// Runs the steps in order: marker pairs removed, a leading U+FEFF removed, NULs removed, CR LF
// and CR to LF, the six mojibake patterns replaced, and Hangul syllables removed when there are
// fewer than 50. Each step sees the previous step's result. Two passes over the text; an
// unshared `text` is repaired in place.
Repaired repair(QString text);

// The text of the "Repair Complete" box.
QString summary(const Repaired &repaired);

} // namespace encoding_repair
