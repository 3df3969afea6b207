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
// between spaces, tabs and line breaks) and each word is read through every encoding: a reading
// decodes the word's sequences and is whole when every non-ASCII character went into one. A word
// is reversed when a reading lowers its oddity; among such readings a whole one beats a partial
// one, then the encoding that reads more words of the line whole and better, then the larger
// fall. A whole reading that keeps the oddity is taken too when its encoding reads other words of
// the line (one accident usually struck the whole line); a partial one only when no whole one
// exists. Real text has no reading that lowers its oddity, so clean text stays as it is. Rounds
// repeat while anything changes, up to three: a text read wrongly twice comes back in two.
//
// The oddity of a word counts what real text seldom holds and mojibake is made of:
// - 2 for a C1 control, an unassigned or a private-use character;
// - 1 for a rare character: Latin Extended-B, IPA and spacing modifiers (but for Romanian and
//   Vietnamese letters), Armenian, the scripts from Syriac to Samaritan, Quranic signs, combining
//   marks other than the common accents;
// - 1 for a combining mark that sits on no letter, or on a letter of another script;
// - 1 for two adjacent letters of different scripts ("ĳя"), and for a lower-case letter followed
//   by a non-ASCII capital ("dÃ");
// - 1 for a no-break space after a non-ASCII capital or between two non-ASCII letters;
// - 1 for a non-ASCII symbol or punctuation mark (ª, º and µ count as such) right after a
//   non-ASCII letter ("Ã©", "Ð°"), unless it closes a word (closing quotes, dashes, the ellipsis,
//   Arabic and Hebrew punctuation after a word, not after a lone capital as in "Â»"); else 1 for
//   one between two letters ("Р”Р"), closing marks excepted;
// - 1 for a run of two or more such marks none of which closes ("√©", "¬´"), and 1 for a
//   box-drawing character next to a letter ("├⌐").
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
