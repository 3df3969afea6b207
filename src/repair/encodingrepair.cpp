// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/encodingrepair.h"

#include "repair/codepoints.h"
#include "repair/encodingissues.h"
#include "repair/mojibake.h"
#include "repair/unitmask.h"

#include <QCoreApplication>

#include <array>

// The repair is specified as six steps, each over the previous step's result. Removals can bring
// characters together (a NUL between CR and LF, between the halves of a mojibake sequence), so
// every step has to see the adjacency its predecessors leave. The first pass does the removals
// and the line endings, comparing each unit with what it has written, which is exactly the text
// the next step would see. The second pass replaces mojibake looking ahead in the first pass's
// result. The wrong decodings beyond the six patterns are reversed after them, on what they left,
// and the suspicious Hangul syllables are looked for last, in the text as the reversals left it.

namespace encoding_repair {

namespace {

// Turns a damaged text into a repaired one, with a line for each kind of change and the edits that
// lead from old to new. repair runs the two in-place passes in order; the Hangul count of the
// first decides whether the second drops the syllables. summary words the result for the user.
// edits_between compares the two texts on its own and knows nothing of the repair steps.
constexpr char16_t marker_first = 0x0A0D;
constexpr char16_t marker_second = 0x0D00;
// Exclusive: 1 to 49 Hangul syllables are dropped, and from 50 on all of them stay.
constexpr qsizetype hangul_keep_limit = 50;

bool _is_hangul(char16_t c)
{
    return c >= 0xAC00 && c <= 0xD7AF;
}

struct Removals
{
    qsizetype markers = 0;
    qsizetype nuls = 0;
    bool mark_removed = false;
    bool had_cr = false;
};

// Needs p < end, since *p is read before the bound on p + 1 is checked.
bool _starts_marker(const char16_t *p, const char16_t *end)
{
    return *p == marker_first && p + 1 < end && p[1] == marker_second;
}

// Steps 1 to 4, in place: `out` trails `p` and only units already read are written.
Removals _remove_and_join_lines(QString &text)
{
    Removals removals;
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
    char16_t *out = begin;

    while (end - p >= 2 && _starts_marker(p, end)) {
        ++removals.markers;
        p += 2;
    }
    if (p < end && *p == 0xFEFF) {
        removals.mark_removed = true;
        ++p;
    }

    const auto special = [](char16_t c) {
        return c == u'\0' || c == u'\r' || c == marker_first;
    };
    bool after_cr = false;
    while (p < end) {
        if (!after_cr) {
#if defined(__SSE2__)
            using namespace unit_mask;
            for (; end - p >= width; p += width, out += width) {
                const __m128i v = load(p);
                const unsigned found = bits(_mm_or_si128(
                    _mm_or_si128(equal(v, u'\0'), equal(v, u'\r')), equal(v, marker_first)));
                if (found != 0) {
                    const int run = first(found);
                    if (out != p)
                        std::copy(p, p + run, out);
                    p += run;
                    out += run;
                    break;
                }
                if (out != p)
                    store(out, v);
            }
#endif
            for (; p < end && !special(*p); ++p, ++out)
                *out = *p;
            if (p == end)
                break;
        }
        const char16_t c = *p;
        if (_starts_marker(p, end)) {
            ++removals.markers;
            p += 2;
        } else if (c == u'\0') {
            ++removals.nuls;
            ++p;
        } else if (c == u'\r') {
            *out++ = u'\n';
            removals.had_cr = true;
            after_cr = true;
            ++p;
        } else if (c == u'\n' && after_cr) {
            after_cr = false;
            ++p;
        } else {
            after_cr = false;
            *out++ = c;
            ++p;
        }
    }
    text.resize(out - begin);
    return removals;
}

struct Replaced
{
    std::array<qsizetype, 6> patterns{};
};

// What the reversals left of the "â€" sequences that begin a longer Windows-1252 sequence:
// each is decoded whole. Returns how many.
qsizetype _decode_longer(QString &text)
{
    qsizetype decoded = 0;
    const QString lead = encoding_issues::mojibake_patterns()[2].pattern;
    for (qsizetype at = text.indexOf(lead); at >= 0 && at + 2 < text.size();
         at = text.indexOf(lead, at + 1)) {
        if (const auto whole = mojibake::windows_1252_punctuation(text[at + 2])) {
            text.replace(at, 3, QChar(*whole));
            ++decoded;
        }
    }
    return decoded;
}

// Step 5's patterns, in place. A replacement never creates, breaks or overlaps another pattern,
// so one left-to-right pass gives what six replace-alls in a row give.
Replaced _replace_mojibake(QString &text)
{
    Replaced replaced;
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
    char16_t *out = begin;
    const auto next = [&](qsizetype ahead) {
        return p + ahead < end ? p[ahead] : char16_t(0xFFFF);
    };
    const auto special = [](char16_t c) {
        return c == 0x00E2 || c == 0x00C3;
    };
    while (p < end) {
#if defined(__SSE2__)
        using namespace unit_mask;
        for (; end - p >= width; p += width, out += width) {
            const __m128i v = load(p);
            const unsigned found = bits(_mm_or_si128(equal(v, 0x00E2), equal(v, 0x00C3)));
            if (found != 0) {
                const int run = first(found);
                if (out != p)
                    std::copy(p, p + run, out);
                p += run;
                out += run;
                break;
            }
            if (out != p)
                store(out, v);
        }
#endif
        for (; p < end && !special(*p); ++p, ++out)
            *out = *p;
        if (p == end)
            break;

        const char16_t c = *p;
        int taken = 1;
        char16_t written = c;
        int pattern = -1;
        if (c == 0x00E2 && next(1) == 0x20AC) {
            pattern = next(2) == 0x2122 ? 0 : next(2) == 0x0153 ? 1 : 2;
            taken = pattern == 2 ? 2 : 3;
            // "â€—" is an em dash, not a quote and a stray "—": it is left whole for the
            // reversals, which may find it inside a text read wrongly twice over.
            if (pattern == 2 && p + 2 < end && mojibake::continues_sequence(QChar(next(2)))) {
                pattern = -1;
                taken = 1;
            }
        } else if (c == 0x00C3) {
            const char16_t second = next(1);
            pattern = second == 0x00A9 ? 3 : second == 0x00A8 ? 4 : second == u' ' ? 5 : -1;
            // "Ã " after a capital is the last letter of a word in capitals ("ĐÃ " in
            // Vietnamese): "à" read wrongly follows a small letter or stands alone.
            if (pattern == 5 && out > begin && QChar(out[-1]).isUpper())
                pattern = -1;
            taken = pattern < 0 ? 1 : 2;
        }
        if (pattern >= 0) {
            ++replaced.patterns[size_t(pattern)];
            written = encoding_issues::mojibake_patterns()[pattern].replacement.at(0).unicode();
        }
        *out++ = written;
        p += taken;
    }
    text.resize(out - begin);
    return replaced;
}

// Removes the units at `at` (ascending) from `text`.
void _remove_units(QString &text, const QList<qsizetype> &at)
{
    QString kept;
    kept.reserve(text.size() - at.size());
    qsizetype from = 0;
    for (const qsizetype unit : at) {
        kept.append(QStringView(text).sliced(from, unit - from));
        from = unit + 1;
    }
    kept.append(QStringView(text).sliced(from));
    text = std::move(kept);
}

} // namespace

Repaired repair(QString text)
{
    Repaired repaired;
    repaired.old_length = code_points::count(text);
    text.detach();

    const Removals removals = _remove_and_join_lines(text);
    if (removals.markers > 0) {
        repaired.lines.append(
            QCoreApplication::translate("repair", "Removed %1 UTF-16 CRLF artifacts (%2)")
                .arg(QString::number(removals.markers), encoding_issues::marker_pair()));
    }
    if (removals.mark_removed)
        repaired.lines.append(QCoreApplication::translate("repair", "Removed UTF-8 BOM"));
    if (removals.nuls > 0)
        repaired.lines.append(
            QCoreApplication::translate("repair", "Removed %1 null bytes").arg(removals.nuls));
    if (removals.had_cr)
        repaired.lines.append(
            QCoreApplication::translate("repair", "Normalized line endings to LF (Unix style)"));

    const Replaced replaced = _replace_mojibake(text);
    const QList<encoding_issues::MojibakePattern> &patterns = encoding_issues::mojibake_patterns();
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        if (replaced.patterns[size_t(i)] == 0)
            continue;
        repaired.lines.append(
            QCoreApplication::translate("repair", "Fixed %1 mojibake: %2 \u2192 %3")
                .arg(QString::number(replaced.patterns[size_t(i)]),
                     patterns[i].pattern,
                     patterns[i].replacement));
    }

    mojibake::Reversed reversed = mojibake::reverse(text);
    repaired.accidents = std::move(reversed.accidents);
    text = std::move(reversed.text);
    const qsizetype longer = _decode_longer(text);
    if (longer > 0) {
        const mojibake::Accident windows{QStringLiteral("cp1252"), QString(), 0};
        auto found = std::find_if(repaired.accidents.begin(),
                                  repaired.accidents.end(),
                                  [&windows](const mojibake::Accident &a) {
                                      return a.encoding == windows.encoding && a.first.isEmpty();
                                  });
        if (found == repaired.accidents.end())
            found = repaired.accidents.insert(repaired.accidents.begin(), windows);
        found->places += longer;
    }
    for (const mojibake::Accident &accident : std::as_const(repaired.accidents)) {
        repaired.lines.append(
            QCoreApplication::translate("repair", "Fixed %1 mojibake: %2")
                .arg(QString::number(accident.places), mojibake::accident_name(accident)));
    }

    QList<qsizetype> hangul = encoding_issues::suspicious_units(text);
    hangul.removeIf([&text](qsizetype at) { return !_is_hangul(text[at].unicode()); });
    if (!hangul.isEmpty() && hangul.size() < hangul_keep_limit) {
        _remove_units(text, hangul);
        repaired.lines.append(
            QCoreApplication::translate(
                "repair", "Removed %1 suspicious characters (likely encoding artifacts)")
                .arg(hangul.size()));
    }

    const qsizetype capacity = text.capacity();
    if (capacity - text.size() > capacity / 8)
        text.squeeze();
    repaired.new_length = code_points::count(text);
    repaired.text = std::move(text);
    return repaired;
}

QString summary(const Repaired &repaired)
{
    QStringList bullets;
    for (const QString &line : repaired.lines)
        bullets.append(QStringLiteral("  \u2022 ") + line);
    return QCoreApplication::translate("repair", "\u2713 Repairs Applied Successfully\n\n")
           + bullets.join(QLatin1Char('\n'))
           + QCoreApplication::translate("repair", "\n\nOriginal: %1 chars\nRepaired: %2 chars")
                 .arg(QString::number(repaired.old_length), QString::number(repaired.new_length));
}

Edits edits_between(QStringView before, QStringView after)
{
    Edits edits;
    // With equal LF counts, line n of one text corresponds to line n of the other, so only the
    // lines that differ become edits.
    if (before.count(u'\n') == after.count(u'\n')) {
        qsizetype at = 0;
        qsizetype at_after = 0;
        // The `<=` admits an empty last line after a final LF. After the last line `at` becomes
        // size + 1, which ends the loop.
        while (at <= before.size()) {
            qsizetype end = before.indexOf(u'\n', at);
            qsizetype end_after = after.indexOf(u'\n', at_after);
            // Equal LF counts make both searches fail on the same line, so both ends are set
            // together.
            if (end < 0) {
                end = before.size();
                end_after = after.size();
            }
            const QStringView line = before.sliced(at, end - at);
            const QStringView line_after = after.sliced(at_after, end_after - at_after);
            if (line != line_after) {
                // Ranges refer to the old text, ascend and leave out the LF; earlier edits do not
                // shift them. "a\nb" against "a\nc" gives offset 2, length 1 and the text "c".
                edits.ranges.append({int(at), int(line.size())});
                edits.texts.append(line_after.toString());
            }
            at = end + 1;
            at_after = end_after + 1;
        }
        return edits;
    }
    // Otherwise one edit covers everything between the common start and the common end.
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    // Steps back when the common start ends in a high surrogate, so that the edit does not begin
    // inside a pair.
    if (start > 0 && before[start - 1].isHighSurrogate())
        --start;
    qsizetype end = 0; // characters in common at the end
    // Bounded by what the common start left over, so the two parts cannot overlap. "x\n" against
    // "x\n\n" has start 2 and end 0, which inserts one LF at offset 2.
    while (end < shorter - start
           && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    // Likewise, a common end that begins with a low surrogate gives that unit back to the edit.
    if (end > 0 && before[before.size() - end].isLowSurrogate())
        --end;
    edits.ranges.append({int(start), int(before.size() - end - start)});
    edits.texts.append(after.sliced(start, after.size() - end - start).toString());
    return edits;
}

} // namespace encoding_repair
