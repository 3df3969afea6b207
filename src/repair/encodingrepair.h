// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "repair/mojibake.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The automatic repair of a wrongly decoded text.
namespace encoding_repair {

struct Repaired
{
    QString text;
    QStringList lines;                   // one per step that changed something, in step order
    QList<mojibake::Accident> accidents; // the wrong decodings reversed
    qsizetype old_length = 0;            // code points
    qsizetype new_length = 0;            // code points

    // Every step that reports a line shortens the text or turns a CR into an LF, so the text
    // changed exactly when there is a line.
    bool changed() const { return !lines.isEmpty(); }
};

// Runs the steps in order: marker pairs removed, a leading U+FEFF removed, NULs removed, CR LF
// and CR to LF, the six mojibake patterns replaced (where "â€" begins a longer Windows-1252
// sequence, such as "â€”", that sequence is decoded whole instead), every other proven wrong
// decoding reversed (mojibake::reverse), and suspicious Hangul syllables
// (encoding_issues::suspicious_units) removed when there are fewer than 50 of them. Each step
// sees the previous step's result. An unshared `text` is repaired in place.
Repaired repair(QString text);

// The edits that turn `before` into `after`, both with LF line breaks: spans of `before`,
// ascending, and the text that replaces each. When both have as many lines, each line that
// differs is one edit, so that a repair changes in the document only what it repaired; otherwise
// one edit replaces what lies between their common start and their common end.
struct Edits
{
    QList<QPair<int, int>> ranges; // offset and length in `before`
    QStringList texts;
};
Edits edits_between(QStringView before, QStringView after);

// The text of the "Repair Complete" box.
QString summary(const Repaired &repaired);

} // namespace encoding_repair
