// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Text that was UTF-8 once and was decoded as a single-byte legacy encoding (once, or twice over),
// found and reversed where the bytes prove it.
//
// A place is one UTF-8 sequence spelled in the legacy encoding's characters ("Ã©" for "é" read
// as Windows-1252, "Рџ" for "П" read as Windows-1251). The text is looked at word by word (runs
// between spaces, tabs and line breaks): a word is reversed under the encoding that lowers its
// oddity the most, and only when the oddity falls. A word whose oddity stays the same is
// reversed too when another word of its line was reversed under the same encoding: one accident
// usually struck the whole line. Clean text has no lower-oddity reading, so it stays as it is.
//
// The oddity of a word counts what real text seldom holds and mojibake is made of:
// - C1 controls, unassigned and private-use characters (2 each);
// - rare letters: Latin Extended-B and IPA (but for Romanian and Vietnamese letters), spacing
//   modifiers, Armenian and the scripts from Syriac to Samaritan (1 each);
// - two adjacent letters of different scripts ("ĳя"), and a lower-case letter followed by a
//   non-ASCII capital ("dÃ") (1 each);
// - a non-ASCII symbol or punctuation mark right after a non-ASCII letter ("Ã©", "Ð°"; closing
//   quotes, dashes and the ellipsis excepted) or between two letters ("Р”Р"), and a box-drawing
//   character next to a letter ("├⌐") (1 each).
namespace mojibake {

// One accident: UTF-8 decoded as `encoding`, or for two rounds first as `first` and then, the
// result encoded as UTF-8 again, as `encoding`. Identifiers as in the Encoding menu.
struct Accident
{
    QString encoding;
    QString first; // empty for one round
    qsizetype places = 0;

    bool operator==(const Accident &) const = default;
};

struct Reversed
{
    QString text;
    QList<Accident> accidents; // in order of first appearance
};

// Reverses every proven place of `text`. Up to three rounds are undone.
Reversed reverse(const QString &text);

// "UTF-8 read as Windows-1251", "UTF-8 read as Windows-1252 twice",
// "UTF-8 read as Windows-1252, then as Windows-1251".
QString accident_name(const Accident &accident);

// The oddity of one word, as the comment above counts it.
int oddity(QStringView word);

// The legacy encodings looked at, in the order ties between them are settled.
QStringList encodings();

// Whether "â€" followed by `c` spells E2 80 and a continuation byte (0x80 to 0xBF) in one of
// the encodings (Windows-1250, -1252, -1254, ...): the start of a longer sequence then.
bool continues_sequence(QChar c);

// What the three bytes E2 80 xx are when xx, spelled `third`, is a Windows-1252 continuation
// byte: the General Punctuation character they encode, or nothing.
std::optional<char16_t> windows_1252_punctuation(QChar third);

} // namespace mojibake
