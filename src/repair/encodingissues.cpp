// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/encodingissues.h"

#include "repair/codepoints.h"
#include "repair/encodingrepair.h"
#include "repair/mojibake.h"
#include "repair/unitmask.h"

#include <QCoreApplication>

#include <array>

namespace encoding_issues {

namespace {

// Finds signs of encoding damage in a text and words them for the list, the details box and the
// copied report. detect drives it: one scan fills a Tally with markers, NULs, line ends and
// mojibake patterns, suspicious_units then judges stray letters by their neighbours, and a trial
// repair adds the accidents it would reverse. Each finding becomes an EncodingIssue whose count
// alone decides the severity, and with it the mark or word shown. The pattern table, the Tally
// array and the indices in _look_at share one order and must change together.
constexpr char16_t marker_first = 0x0A0D;
constexpr char16_t marker_second = 0x0D00;
constexpr char16_t mojibake_a_circumflex = 0x00E2; // "â", lead of the three quote patterns
constexpr char16_t mojibake_a_tilde = 0x00C3;      // "Ã", lead of the three accent patterns
constexpr qsizetype suspicious_limit = 200;

// The values index the letter counts in suspicious_units, so `none` must stay 0 and the array
// there needs one slot per value.
enum class Script { none, hangul, malayalam, gurmukhi };

Script _script_of(char16_t c)
{
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF)
        || (c >= 0x3130 && c <= 0x318F))
        return Script::hangul;
    if (c >= 0x0D00 && c <= 0x0D7F)
        return Script::malayalam;
    if (c >= 0x0A00 && c <= 0x0A7F)
        return Script::gurmukhi;
    return Script::none;
}

// Decides which units suspicious_units may report. It is narrower than _script_of: the Hangul
// ranges at 0x1100 and 0x3130 count as letters of the script but are not reported, and neither are
// the two marker units, which lie in the Gurmukhi and Malayalam ranges.
bool _in_checked_range(char16_t c)
{
    const bool hangul = c >= 0xAC00 && c <= 0xD7AF;
    const bool malayalam = c >= 0x0D00 && c <= 0x0D7F;
    const bool gurmukhi = c >= 0x0A00 && c <= 0x0A7F;
    return hangul || ((malayalam || gurmukhi) && c != marker_first && c != marker_second);
}

bool _is_ascii_alnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `cr` and `lf` count every such unit, those inside a CRLF too; detect subtracts `crlf` to get the
// lone ones.
struct Tally
{
    qsizetype markers = 0;
    qsizetype nuls = 0;
    qsizetype cr = 0;
    qsizetype lf = 0;
    qsizetype crlf = 0;
    std::array<qsizetype, 6> mojibake{};
};

// Counts what the unit at `p` starts. No pattern can overlap an occurrence of itself, so looking
// at every unit independently counts occurrences without overlap.
void _look_at(const char16_t *p, const char16_t *begin, const char16_t *end, Tally &tally)
{
    // Past the end it gives 0xFFFF, which matches none of the units compared below, so a pattern
    // cut off by the end is not counted.
    const auto next = [&](qsizetype ahead) {
        return p + ahead < end ? p[ahead] : char16_t(0xFFFF);
    };
    switch (*p) {
    case u'\0':
        ++tally.nuls;
        break;
    case u'\n':
        ++tally.lf;
        break;
    case u'\r':
        ++tally.cr;
        if (next(1) == u'\n')
            ++tally.crlf;
        break;
    case mojibake_a_circumflex:
        // The two-unit pattern is the start of both longer ones and counts along with them: one
        // "â€™" adds 1 to slot 2 and 1 to slot 0, and so shows up in two rows.
        if (next(1) == 0x20AC) {
            ++tally.mojibake[2];
            if (next(2) == 0x2122)
                ++tally.mojibake[0];
            else if (next(2) == 0x0153)
                ++tally.mojibake[1];
        }
        break;
    case mojibake_a_tilde:
        if (next(1) == 0x00A9)
            ++tally.mojibake[3];
        else if (next(1) == 0x00A8)
            ++tally.mojibake[4];
        else if (next(1) == u' ' && (p == begin || !QChar(p[-1]).isUpper()))
            ++tally.mojibake[5]; // after a capital, a word in capitals ("ĐÃ ")
        break;
    case marker_first:
        if (next(1) == marker_second)
            ++tally.markers;
        break;
    default:
        break;
    }
}

Tally _tally(const QString &text)
{
    Tally tally;
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
#if defined(__SSE2__)
    using namespace unit_mask;
    for (; end - p >= width; p += width) {
        const __m128i v = load(p);
        // Line feeds need no look ahead, so a whole block of them is counted at once. They must
        // stay out of the leads below, or _look_at would count them again.
        tally.lf += units(bits(equal(v, u'\n')));
        const __m128i lead = _mm_or_si128(
            _mm_or_si128(equal(v, u'\0'), equal(v, u'\r')),
            _mm_or_si128(equal(v, mojibake_a_circumflex), equal(v, mojibake_a_tilde)));
        const __m128i markers = equal(v, marker_first);
        // Each unit takes two bits of the mask, so a hit at unit 2 is cleared with 3u << 4.
        // _look_at gets the end of the text, not of the block, and so sees a pattern that runs
        // into the next block.
        for (unsigned found = bits(_mm_or_si128(lead, markers)); found != 0;
             found &= ~(3u << (2 * first(found))))
            _look_at(p + first(found), begin, end, tally);
    }
#endif
    // Takes the units left over from the blocks, or the whole text without SSE2; here _look_at
    // counts the line feeds as well.
    for (; p < end; ++p)
        _look_at(p, begin, end, tally);
    return tally;
}

} // namespace

// The limits are exclusive: 10 is still info, 11 to 50 a warning, 51 critical.
Severity severity_of(qsizetype count)
{
    if (count > 50)
        return Severity::critical;
    if (count > 10)
        return Severity::warning;
    return Severity::info;
}

QString list_mark(Severity severity)
{
    switch (severity) {
    case Severity::critical:
        return QStringLiteral("\U0001F534");
    case Severity::warning:
        return QStringLiteral("\U0001F7E1");
    case Severity::info:
        break;
    }
    return QStringLiteral("\u26A0\uFE0F");
}

QString report_word(Severity severity)
{
    switch (severity) {
    case Severity::critical:
        return QCoreApplication::translate("repair", "CRITICAL");
    case Severity::warning:
        return QCoreApplication::translate("repair", "WARNING");
    case Severity::info:
        break;
    }
    return QCoreApplication::translate("repair", "INFO");
}

QString marker_pair()
{
    const QChar pair[] = {QChar(marker_first), QChar(marker_second)};
    return QString(pair, 2);
}

// Built once, on the first call. The descriptions are only marked for translation here and stay in
// source form; detect translates them when it words an issue.
const QList<MojibakePattern> &mojibake_patterns()
{
    static const QList<MojibakePattern> patterns = {
        {QStringLiteral("\u00E2\u20AC\u2122"),
         QStringLiteral("'"),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Smart apostrophe misencoded"))},
        {QStringLiteral("\u00E2\u20AC\u0153"),
         QStringLiteral("\""),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Smart quote (open) misencoded"))},
        {QStringLiteral("\u00E2\u20AC"),
         QStringLiteral("\""),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Smart quote (close) misencoded"))},
        {QStringLiteral("\u00C3\u00A9"),
         QStringLiteral("\u00E9"),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Accented \u00E9 misencoded"))},
        {QStringLiteral("\u00C3\u00A8"),
         QStringLiteral("\u00E8"),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Accented \u00E8 misencoded"))},
        {QStringLiteral("\u00C3 "),
         QStringLiteral("\u00E0"),
         QStringLiteral(QT_TRANSLATE_NOOP("repair", "Accented \u00E0 misencoded"))},
    };
    return patterns;
}

// Returns the indices of Hangul, Malayalam or Gurmukhi units squeezed between foreign neighbours,
// in a text with fewer letters of that script than ASCII letters. The first pass counts letters,
// the second tests each unit. In "a가b" the counts are 1 and 2, so index 1 is returned; in "1가2"
// the digits are no letters, 1 is not below 0, and nothing is.
QList<qsizetype> suspicious_units(QStringView text)
{
    std::array<qsizetype, 4> letters{}; // per Script; Script::none counts ASCII letters
    bool any = false;
    for (const QChar c : text) {
        const Script script = _script_of(c.unicode());
        if (script != Script::none && c != QChar(marker_first) && c != QChar(marker_second)) {
            ++letters[size_t(script)];
            any = true;
        } else if (c.isLetter() && c.unicode() < 0x80) {
            ++letters[0];
        }
    }
    QList<qsizetype> found;
    if (!any)
        return found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!_in_checked_range(c))
            continue;
        const Script script = _script_of(c);
        // A text written in this script holds its letters, however short its words.
        if (letters[size_t(script)] >= letters[0])
            continue;
        // A neighbour is foreign when it is an ASCII letter or digit, a NUL, or of another of the
        // three scripts. The edges of the text do not count, so its first and last unit are never
        // reported, nor is a unit next to one of its own script.
        const auto embeds = [script](qsizetype at, qsizetype size, QStringView t) {
            if (at < 0 || at >= size)
                return false;
            const char16_t n = t[at].unicode();
            const Script other = _script_of(n);
            return _is_ascii_alnum(n) || n == 0 || (other != Script::none && other != script);
        };
        if (embeds(i - 1, text.size(), text) && embeds(i + 1, text.size(), text))
            found.append(i);
    }
    return found;
}

QList<EncodingIssue> detect(const QString &text)
{
    const Tally tally = _tally(text);
    QList<EncodingIssue> issues;
    if (tally.markers > 0) {
        issues.append({QCoreApplication::translate("repair", "UTF-16 CRLF Artifact"),
                       QCoreApplication::translate(
                           "repair", "Found %1 instances of %2 (UTF-16 line endings read as UTF-8)")
                           .arg(QString::number(tally.markers), marker_pair()),
                       tally.markers});
    }
    if (tally.nuls > 0) {
        issues.append(
            {QCoreApplication::translate("repair", "Null Bytes"),
             QCoreApplication::translate("repair", "Found %1 null bytes (possible binary data)")
                 .arg(tally.nuls),
             tally.nuls});
    }
    // In "a\r\nb\nc", cr 1, lf 2 and crlf 1 leave one CRLF, one lone LF and no lone CR. Two kinds
    // make a mix, and its count is crlf + cr = 1, the line ends that are not plain LF.
    const qsizetype crlf = tally.crlf;
    const qsizetype lf = tally.lf - crlf;
    const qsizetype cr = tally.cr - crlf;
    if (int(crlf > 0) + int(lf > 0) + int(cr > 0) >= 2) {
        issues.append({QCoreApplication::translate("repair", "Mixed Line Endings"),
                       QCoreApplication::translate("repair", "CRLF: %1, LF: %2, CR: %3")
                           .arg(QString::number(crlf), QString::number(lf), QString::number(cr)),
                       crlf + cr});
    }
    const QList<qsizetype> suspicious = suspicious_units(text);
    // Up to 199 hits are reported; from 200 on there is no row at all.
    if (!suspicious.isEmpty() && suspicious.size() < suspicious_limit) {
        // The position is zero-based and in code points: a hit at unit 3, after one surrogate pair
        // and a letter, is at position 2.
        const qsizetype position = code_points::count(QStringView(text).first(suspicious.first()));
        issues.append(
            {QCoreApplication::translate("repair", "Suspicious Characters"),
             QCoreApplication::translate("repair",
                                         "Found %1 characters that may be encoding artifacts at "
                                         "positions like %2")
                 .arg(QString::number(suspicious.size()), QString::number(position)),
             suspicious.size()});
    }
    if (text.startsWith(QChar(0xFEFF))) {
        issues.append({QCoreApplication::translate("repair", "UTF-8 BOM"),
                       QCoreApplication::translate("repair", "File starts with byte order mark"),
                       1});
    }
    const QList<MojibakePattern> &patterns = mojibake_patterns();
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const qsizetype count = tally.mojibake[size_t(i)];
        if (count == 0)
            continue;
        issues.append({QCoreApplication::translate("repair", "Mojibake"),
                       QCoreApplication::translate("repair", "%1: %2 instances of \"%3\"")
                           .arg(QCoreApplication::translate(
                                    "repair", patterns[i].description.toUtf8().constData()),
                                QString::number(count),
                                patterns[i].pattern),
                       count});
    }
    // What the repair would reverse, so that the list names exactly what it will mend.
    for (const mojibake::Accident &accident : encoding_repair::repair(text).accidents) {
        const QString places = accident.places == 1
                                   ? QCoreApplication::translate("repair", "1 place")
                                   : QCoreApplication::translate("repair", "%1 places")
                                         .arg(QString::number(accident.places));
        issues.append({QCoreApplication::translate("repair", "Mojibake"),
                       mojibake::accident_name(accident) + QStringLiteral(": ") + places,
                       accident.places});
    }
    return issues;
}

QString row_text(const EncodingIssue &issue)
{
    // One arg call fills all three, so that a "%1" inside a description is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2: %3")
        .arg(list_mark(severity_of(issue.count)), issue.kind, issue.description);
}

QString details_text(const EncodingIssue &issue)
{
    return QCoreApplication::translate("repair", "%1\n\n%2\n\nOccurrences: %3")
        .arg(issue.kind, issue.description, QString::number(issue.count));
}

QString report(const QString &display_name, const QList<EncodingIssue> &issues)
{
    const QString rule(60, QLatin1Char('='));
    // A report with one issue has nine lines: four of heading, three for the issue, two at the
    // end. The join puts no line break after the last.
    QStringList lines = {QCoreApplication::translate("repair", "ENCODING DIAGNOSTICS REPORT"),
                         QCoreApplication::translate("repair", "File: %1").arg(display_name),
                         rule,
                         QString()};
    for (const EncodingIssue &issue : issues) {
        lines.append(
            QStringLiteral("[%1] %2").arg(report_word(severity_of(issue.count)), issue.kind));
        lines.append(QStringLiteral("  ") + issue.description);
        lines.append(QString());
    }
    lines.append(rule);
    lines.append(QCoreApplication::translate("repair", "Total issues: %1").arg(issues.size()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace encoding_issues
