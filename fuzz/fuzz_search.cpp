// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documenttext.h"
#include "fuzzsupport.h"
#include "search/searchranges.h"

#include <QRegularExpression>

// Find and replace on arbitrary texts and find texts: the occurrences against plain scans and
// the regular expression that whole-word matching stands for, the replaced text and ranges, and
// the preview shown before a replacement.

namespace {

using fuzz_support::escaped;
using search_ranges::MatchMode;
using search_ranges::Ranges;

// A position is a gap between units, from 0 to the size. The two outer ones have no unit on one
// side and so cannot split a pair.
bool _splits_pair(QStringView text, qsizetype position)
{
    return position > 0 && position < text.size() && text[position - 1].isHighSurrogate()
           && text[position].isLowSurrogate();
}

// Needs at to lie within the text. A match that begins or ends inside a surrogate pair does not
// count: a lone low surrogate is not found in a text that holds it as half of a pair.
bool _occurs_at(QStringView text, QStringView find, qsizetype at)
{
    return text.sliced(at).startsWith(find) && !_splits_pair(text, at)
           && !_splits_pair(text, at + find.size());
}

// Moves on by one unit after a match, so overlapping occurrences are listed: "aa" in "aaa" gives
// 0+2 and 1+2. An empty find text gives none.
Ranges _every_occurrence(QStringView text, QStringView find)
{
    Ranges found;
    for (qsizetype at = 0; !find.isEmpty() && at + find.size() <= text.size(); ++at) {
        if (_occurs_at(text, find, at))
            found.append({int(at), int(find.size())});
    }
    return found;
}

// Takes matches from left to right without overlap, as a replacement needs them: "aa" in "aaa"
// gives just 0+2, since the search goes on behind the match.
Ranges _plain_occurrences(QStringView text, QStringView find)
{
    Ranges found;
    for (qsizetype at = 0; !find.isEmpty() && at + find.size() <= text.size();) {
        if (_occurs_at(text, find, at)) {
            found.append({int(at), int(find.size())});
            at += find.size();
        } else {
            // A place turned down because it splits a pair moves the search by one unit only, as a
            // real match may start right behind it.
            ++at;
        }
    }
    return found;
}

// The regular expression refuses subjects with unpaired surrogates; callers skip those.
Ranges _whole_word_occurrences(const QString &text, const QString &find)
{
    // escape() writes NUL as "\\0", which a digit after it would turn into an octal escape that
    // eats the digit; every other escape is a backslash and one character (or surrogate pair).
    const QString escaped = QRegularExpression::escape(find);
    QString pattern = QStringLiteral("\\b");
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size()) {
            // Takes the backslash and the character it escapes in one go. A find text of a
            // backslash and "0" is escaped as two backslashes and "0"; read as a pair, the second
            // backslash cannot be mistaken for the start of "\\0".
            const QChar next = escaped.at(++i);
            pattern += next == QLatin1Char('0') ? QStringLiteral("\\x{0}")
                                                : QString(QLatin1Char('\\')) + next;
        } else {
            pattern += escaped.at(i);
        }
    }
    pattern += QStringLiteral("\\b");
    // With this option \b goes by Unicode properties, so that letters such as "é" count as part of
    // a word.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    Ranges found;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({int(m.capturedStart()), int(m.capturedLength())});
    }
    return found;
}

// Written as offset+length, so a match of two units at 3 reads "3+2".
QString _describe(const Ranges &ranges)
{
    QStringList parts;
    for (const auto &[offset, length] : ranges)
        parts.append(QStringLiteral("%1+%2").arg(offset).arg(length));
    return parts.join(QLatin1Char(' '));
}

// The line that holds `offset`, cut to its first 80 code points.
QString _line_head(const QString &text, qsizetype offset)
{
    // On the first line lastIndexOf gives -1 and the start becomes 0. The unit at offset itself is
    // not looked at, so an occurrence that begins with a line feed belongs to the line which that
    // line feed ends.
    const qsizetype start = text.left(offset).lastIndexOf(QLatin1Char('\n')) + 1;
    qsizetype end = text.indexOf(QLatin1Char('\n'), offset);
    if (end < 0)
        end = text.size();
    // A surrogate pair is one code point; an unpaired surrogate counts as one as well.
    QString head;
    // taken counts code points while at moves in units, so 80 surrogate pairs take up 160 units of
    // the line.
    for (qsizetype at = start, taken = 0; at < end && taken < 80; ++taken) {
        const bool pair
            = at + 1 < end && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        head.append(text.mid(at, pair ? 2 : 1));
        at += pair ? 2 : 1;
    }
    return head;
}

// Rebuilds the preview from the text: one entry for each of the first ten occurrences, then a note
// on the rest. Occurrences on the same line repeat that line.
void _check_preview(const QString &text, const Ranges &occurrences)
{
    const QString preview = search_ranges::replace_preview(text, occurrences);
    const auto account = [&] {
        return QStringLiteral("text \"%1\" at %2 gave preview \"%3\"")
            .arg(escaped(text), _describe(occurrences), escaped(preview));
    };
    const qsizetype shown = std::min<qsizetype>(occurrences.size(), 10);
    QStringList expected;
    for (qsizetype i = 0; i < shown; ++i) {
        const qsizetype offset = occurrences[i].first;
        const qsizetype line = text.left(offset).count(QLatin1Char('\n')) + 1;
        expected.append(QStringLiteral("Line ") + QString::number(line) + QStringLiteral(": ")
                        + _line_head(text, offset));
    }
    // Twelve occurrences give ten entries and "... and 2 more"; exactly ten give no such note.
    if (occurrences.size() > 10)
        expected.append(QStringLiteral("... and ") + QString::number(occurrences.size() - 10)
                        + QStringLiteral(" more"));
    FUZZ_REQUIRE(preview == expected.join(QLatin1Char('\n')), account());
    // Ten entries and the note are eleven lines, joined by ten line feeds. The entries bring in
    // none of their own, because each is cut before the end of its line.
    FUZZ_REQUIRE(occurrences.isEmpty() || preview.count(QLatin1Char('\n')) <= 10, account());

    // The preview goes into the question verbatim, whatever "%" signs the lines hold.
    const QString question = search_ranges::replace_confirmation_text(occurrences.size(), preview);
    FUZZ_REQUIRE(question
                     == QStringLiteral("Found ") + QString::number(occurrences.size())
                            + QStringLiteral(" occurrence(s).\n\nPreview:\n") + preview
                            + QStringLiteral("\n\nReplace all?"),
                 account());
}

// Checks the occurrences first, since the expected text and ranges are then worked out from them.
void _check_replacement(const QString &text,
                        const QString &find,
                        const QString &replacement,
                        MatchMode mode)
{
    const auto result = search_ranges::replace_all(text, find, replacement, mode);
    const auto account = [&] {
        return QStringLiteral("replacing \"%1\" by \"%2\" (%3) in \"%4\": %5 -> \"%6\" %7")
            .arg(escaped(find),
                 escaped(replacement),
                 mode == MatchMode::WholeWord ? QStringLiteral("whole words")
                                              : QStringLiteral("plain"),
                 escaped(text),
                 _describe(result.occurrences),
                 escaped(result.text),
                 _describe(result.ranges));
    };
    if (mode == MatchMode::Plain) {
        FUZZ_REQUIRE(result.occurrences == _plain_occurrences(text, find), account());
    } else {
        // These conditions are checked for each whole-word match, including in texts the
        // expression below cannot take because of unpaired surrogates.
        for (const auto &[offset, length] : result.occurrences) {
            FUZZ_REQUIRE(_occurs_at(text, find, offset), account());
            FUZZ_REQUIRE(search_ranges::is_word_boundary(text, offset)
                             && search_ranges::is_word_boundary(text, offset + length),
                         account());
        }
        // An empty find text is left out because the pattern would shrink to two \b and match with
        // length zero at each word boundary.
        if (!find.isEmpty() && !fuzz_support::has_unpaired_surrogate(text)
            && !fuzz_support::has_unpaired_surrogate(find))
            FUZZ_REQUIRE(result.occurrences == _whole_word_occurrences(text, find),
                         account() + QStringLiteral("\n   expression: ")
                             + _describe(_whole_word_occurrences(text, find)));
    }

    // Replaces from the last occurrence to the first, so the offsets still to be used, which count
    // in the old text, stay right.
    QString expected = text;
    for (qsizetype i = result.occurrences.size() - 1; i >= 0; --i)
        expected.replace(result.occurrences[i].first, result.occurrences[i].second, replacement);
    FUZZ_REQUIRE(result.text == expected, account());
    FUZZ_REQUIRE(result.ranges.size() == result.occurrences.size(), account());
    for (qsizetype i = 0; i < result.ranges.size(); ++i) {
        const auto [offset, length] = result.ranges[i];
        // Each replacement before this one shifts it by the difference in length. With a find text
        // of 3 units and a replacement of 5, the third occurrence at 10 ends up at 10 + 2 * 2 =
        // 14. The shift is negative when the replacement is shorter.
        FUZZ_REQUIRE(offset == result.occurrences[i].first + i * (replacement.size() - find.size())
                         && length == replacement.size(),
                     account());
        FUZZ_REQUIRE(QStringView(result.text).sliced(offset, length) == replacement, account());
    }
    // The preview is about the text before the replacement, so it goes with the occurrences and
    // not with the new ranges.
    _check_preview(text, result.occurrences);
}

} // namespace

// The first byte holds two switches: bit 0 cuts the find text out of the text, bit 1 asks for
// whole words. The rest is split into text, find text and replacement.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uchar mode = data[0];
    const QList<QByteArray> parts
        = fuzz_support::fields(fuzz_support::input(data + 1, size - 1), 3);

    const QString raw = fuzz_support::text_from_bytes(parts[0]);
    const QString text = document_text::for_search(raw);
    // The conversion has to swap unit for unit, so that an offset found in the converted text
    // marks the same place in the raw one.
    FUZZ_REQUIRE(text.size() == raw.size(), escaped(raw));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        const QChar expected = (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                                   ? QLatin1Char('\n')
                               : c == QChar::Nbsp ? QLatin1Char(' ')
                                                  : c;
        FUZZ_REQUIRE(text[i] == expected, escaped(raw));
    }

    // A find text cut from the text itself finds something far more often than a random one.
    QString find = fuzz_support::text_from_bytes(parts[1]);
    // The two bytes then serve as start and length, not as text: 10 and 11 on a text of 7 units
    // give start 10 % 7 = 3 and length 1 + 11 % 8 = 4. mid() stops at the end of the text, and the
    // cut may fall inside a surrogate pair.
    if ((mode & 1) && parts[1].size() >= 2 && !text.isEmpty()) {
        const qsizetype start = uchar(parts[1][0]) % text.size();
        find = text.mid(start, 1 + uchar(parts[1][1]) % 8);
    }
    const QString replacement = fuzz_support::text_from_bytes(parts[2]);

    const Ranges all = search_ranges::find_all(text, find);
    FUZZ_REQUIRE(all == _every_occurrence(text, find),
                 QStringLiteral("finding \"%1\" in \"%2\": %3")
                     .arg(escaped(find), escaped(text), _describe(all)));
    // These occurrences may overlap, which those from a replacement do not, so the preview is
    // checked with both kinds.
    _check_preview(text, all);
    _check_replacement(
        text, find, replacement, (mode & 2) ? MatchMode::WholeWord : MatchMode::Plain);

    // Find Next and Find Previous stay in the ring and undo each other.
    const int count = int(all.size());
    // Because a step back must return to index, no two indexes can share a successor, and so the
    // steps forward reach each match. Without matches the loop does not run.
    for (int index = 0; index < count; ++index) {
        const int next = search_ranges::ring_index(index, count, true);
        FUZZ_REQUIRE(next >= 0 && next < count, QString::number(count));
        FUZZ_REQUIRE(search_ranges::ring_index(next, count, false) == index,
                     QString::number(count));
    }
    // An empty ring has no valid index, which -1 stands for.
    FUZZ_REQUIRE(search_ranges::ring_index(0, 0, true) == -1, QString());
    return 0;
}
