// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArrayView>
#include <QString>

// The clean-up applied to every decoded file and to every text before it is saved: line endings
// to LF, zero-width characters, byte-order marks and control characters (TAB, LF and FF aside)
// removed, no-break spaces turned into spaces. A U+200C or U+200D between two letters, marks,
// numbers or symbols above U+007F joins them and stays. One pass; a text that needs no change
// comes back shared, not copied, and an unshared text is cleaned in place.
QString normalize_line_endings(QString text);

// How many characters normalisation removes as NULs or controls (not CR, which is a line ending,
// nor the zero-width characters and marks): what a reading loses beyond its line endings.
qsizetype count_removed_controls(const QString &text);
// The same for bytes that are all ASCII.
qsizetype count_removed_control_bytes(QByteArrayView bytes);

// Keeps LF, TAB, U+0020-U+007E and everything from U+0080 up; removes the other controls, CR
// included (a lone CR joins its two lines). A text that needs no change comes back shared.
QString clean_text_aggressive(const QString &text);

// What the bytes of a file say about its clean-up. ASCII bytes carry no mark and are valid UTF-8,
// so detection can only answer "utf-8"; bytes that are moreover all TAB, LF, FF or printable
// (20-7E) decode to a text that normalisation leaves as it is. Pieces combine with `&&`.
struct AsciiCheck
{
    bool ascii = true;      // every byte below 80
    bool normalised = true; // every byte TAB, LF, FF or 20-7E

    AsciiCheck operator&&(const AsciiCheck &other) const
    {
        return {ascii && other.ascii, normalised && other.normalised};
    }
};
AsciiCheck check_ascii(QByteArrayView bytes);

// Normalisation done on ASCII bytes before they are widened, with half the memory traffic of
// doing it on the text: the result widens to what `normalize_line_endings` gives for them.
void normalize_ascii_in_place(QByteArray &bytes);
