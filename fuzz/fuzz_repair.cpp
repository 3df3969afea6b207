// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fuzzsupport.h"
#include "repair/artifactremoval.h"
#include "repair/codepoints.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "repair/mojibake.h"

#include <array>

// Diagnostics, automatic repair and artifact removal on arbitrary document texts, against the
// same steps done the plain way: one whole-text count or replacement per step.

namespace {

using encoding_issues::EncodingIssue;
using fuzz_support::escaped;

// Both units have to stand together, in this order, to count as one marker: a U+0A0D or U+0D00 by
// itself is not matched by the marker steps of _reference_issues and _reference_repair.
const QString marker = QStringLiteral(u"\u0A0D\u0D00");

struct Pattern
{
    QString pattern;
    QString replacement;
    QString description;
};

// The order is part of the contract. Entries 0 and 1 start with the two characters of entry 2, so
// a repair that took entry 2 first would break up the longer sequences. Entries 2 and 5 also get
// special treatment and are picked out by index, so a new entry placed before them means changing
// those indexes too.
const std::array<Pattern, 6> &_patterns()
{
    static const std::array<Pattern, 6> patterns = {{
        {QStringLiteral(u"\u00E2\u20AC\u2122"),
         QStringLiteral("'"),
         QStringLiteral("Smart apostrophe misencoded")},
        {QStringLiteral(u"\u00E2\u20AC\u0153"),
         QStringLiteral("\""),
         QStringLiteral("Smart quote (open) misencoded")},
        {QStringLiteral(u"\u00E2\u20AC"),
         QStringLiteral("\""),
         QStringLiteral("Smart quote (close) misencoded")},
        {QStringLiteral(u"\u00C3\u00A9"),
         QStringLiteral(u"\u00E9"),
         QStringLiteral(u"Accented \u00E9 misencoded")},
        {QStringLiteral(u"\u00C3\u00A8"),
         QStringLiteral(u"\u00E8"),
         QStringLiteral(u"Accented \u00E8 misencoded")},
        {QStringLiteral(u"\u00C3 "),
         QStringLiteral(u"\u00E0"),
         QStringLiteral(u"Accented \u00E0 misencoded")},
    }};
    return patterns;
}

// A surrogate pair counts as one and an unpaired surrogate also as one: a high half, its low half
// and "a" are three units but two code points.
qsizetype _code_points(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        // The bound on i + 1 keeps a high surrogate in the last place from reading past the end;
        // it then counts as one by itself.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

// Both ends belong to the range, so U+D7AF is in and U+D7B0 is out.
bool _is_hangul(QChar c)
{
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF;
}

// Builds the expected findings in the order detect must give them, since _check_issues compares
// the lists element by element. The counts are taken on the text as it came, with nothing removed
// between steps, unlike in _reference_repair.
QList<EncodingIssue> _reference_issues(const QString &text)
{
    QList<EncodingIssue> issues;
    const auto number = [](qsizetype n) {
        return QString::number(n);
    };
    if (const qsizetype n = text.count(marker)) {
        issues.append({QStringLiteral("UTF-16 CRLF Artifact"),
                       QStringLiteral("Found ") + number(n) + QStringLiteral(" instances of ")
                           + marker + QStringLiteral(" (UTF-16 line endings read as UTF-8)"),
                       n});
    }
    if (const qsizetype n = text.count(QChar(0))) {
        issues.append({QStringLiteral("Null Bytes"),
                       QStringLiteral("Found ") + number(n)
                           + QStringLiteral(" null bytes (possible binary data)"),
                       n});
    }
    // Each CRLF also holds one LF and one CR, so the pairs are subtracted from both single counts.
    // "a\r\nb\nc\r" has two LFs and two CRs, which gives c = 1, l = 1 and r = 1.
    const qsizetype c = text.count(QStringLiteral("\r\n"));
    const qsizetype l = text.count(QLatin1Char('\n')) - c;
    const qsizetype r = text.count(QLatin1Char('\r')) - c;
    // The comparisons add up as 0 or 1 each, so at least two kinds of line ending must occur. The
    // issue's count leaves the plain LFs out: the example above counts 2, not 3.
    if ((c > 0) + (l > 0) + (r > 0) >= 2) {
        issues.append({QStringLiteral("Mixed Line Endings"),
                       QStringLiteral("CRLF: ") + number(c) + QStringLiteral(", LF: ") + number(l)
                           + QStringLiteral(", CR: ") + number(r),
                       c + r});
    }
    // Which characters are suspicious has its own tests; here only how they are listed.
    const QList<qsizetype> units = encoding_issues::suspicious_units(text);
    const qsizetype suspicious = units.size();
    // The unit index is turned into a code point position: a suspicious character right after one
    // surrogate pair has index 2 but is reported at position 1. The -1 for an empty list is not
    // shown, because the next condition asks for at least one.
    const qsizetype first = units.isEmpty() ? -1 : _code_points(text.first(units.first()));
    // From 200 suspicious characters on, the finding is left out altogether rather than capped.
    if (suspicious >= 1 && suspicious <= 199) {
        issues.append(
            {QStringLiteral("Suspicious Characters"),
             QStringLiteral("Found ") + number(suspicious)
                 + QStringLiteral(" characters that may be encoding artifacts at positions like ")
                 + number(first),
             suspicious});
    }
    if (text.startsWith(QChar(0xFEFF)))
        issues.append(
            {QStringLiteral("UTF-8 BOM"), QStringLiteral("File starts with byte order mark"), 1});
    // Each pattern is counted by itself on the untouched text, so one misencoded apostrophe is
    // counted under entry 0 and again under entry 2, whose two characters it starts with, and
    // yields two issues.
    for (const Pattern &p : _patterns()) {
        qsizetype n = text.count(p.pattern);
        // Comparing addresses works because _patterns() returns a reference to the same static
        // array on each call; a copy in the loop variable would break it.
        if (&p == &_patterns()[5]) {
            // Not after a capital: "ĐÃ " is Vietnamese in capitals.
            n = 0;
            // The test for at == 0 comes first, so text[at - 1] is not read before the start of
            // the text.
            for (qsizetype at = text.indexOf(p.pattern); at >= 0;
                 at = text.indexOf(p.pattern, at + 1))
                n += at == 0 || !text[at - 1].isUpper();
        }
        if (n > 0) {
            issues.append({QStringLiteral("Mojibake"),
                           p.description + QStringLiteral(": ") + number(n)
                               + QStringLiteral(" instances of \"") + p.pattern + QLatin1Char('"'),
                           n});
        }
    }
    // These places come from the repair under test and not from a count made here, so this part
    // checks that detect and repair agree on the accidents. How they are arrived at is compared in
    // _check_repair.
    for (const mojibake::Accident &accident : encoding_repair::repair(text).accidents) {
        issues.append(
            {QStringLiteral("Mojibake"),
             mojibake::accident_name(accident) + QStringLiteral(": ") + number(accident.places)
                 + (accident.places == 1 ? QStringLiteral(" place") : QStringLiteral(" places")),
             accident.places});
    }
    return issues;
}

// Runs the repair one whole-text step at a time, each on what the step before left, and adds a
// line for a step that changed something. The order of steps shows in both the text and the lines,
// and _check_repair compares both.
encoding_repair::Repaired _reference_repair(const QString &original)
{
    encoding_repair::Repaired result;
    // Measured before the first step, on the untouched original.
    result.old_length = _code_points(original);
    QString text = original;
    QStringList &lines = result.lines;
    // The count is taken before the replacement because it goes into the line. Markers go before
    // the byte order mark is looked for, so a mark that stood behind a leading marker is then at
    // the start and is removed as well.
    if (const qsizetype n = text.count(marker)) {
        text.replace(marker, QString());
        lines.append(QStringLiteral("Removed ") + QString::number(n)
                     + QStringLiteral(" UTF-16 CRLF artifacts (") + marker + QLatin1Char(')'));
    }
    // At most one mark is taken off here, and just at the very start; one further in is left by
    // this step.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
        lines.append(QStringLiteral("Removed UTF-8 BOM"));
    }
    // Nulls go before the line endings are normalized: "\r", a null and "\n" first close up to
    // "\r\n" and then become a single "\n", where the other order would give two.
    if (const qsizetype n = text.count(QChar(0))) {
        text.remove(QChar(0));
        lines.append(QStringLiteral("Removed ") + QString::number(n)
                     + QStringLiteral(" null bytes"));
    }
    if (text.contains(QLatin1Char('\r'))) {
        // CRLF has to be replaced before the lone CRs, or each "\r\n" would turn into "\n\n" and
        // double the line breaks.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines.append(QStringLiteral("Normalized line endings to LF (Unix style)"));
    }
    // Counts the three-character sequences decoded after the reversals; they are added to the
    // accidents below and get no line of their own.
    qsizetype longer = 0;
    // Going by index keeps entries 0 and 1 ahead of entry 2, so the sequences that are longer than
    // entry 2 are already gone when its turn comes.
    for (size_t i = 0; i < _patterns().size(); ++i) {
        const Pattern &p = _patterns()[i];
        if (i == 2) {
            // "â€" that begins a longer Windows-1252 sequence stays for the reversals.
            qsizetype n = 0;
            for (qsizetype at = text.indexOf(p.pattern); at >= 0;
                 at = text.indexOf(p.pattern, at + 1)) {
                // A pattern at the very end of the text has no third character to continue it, so
                // it is replaced without asking.
                if (at + 2 < text.size() && mojibake::continues_sequence(text[at + 2]))
                    continue;
                // Two units become one, so at + 1 is the first unit behind the new quote and the
                // next search skips nothing.
                text.replace(at, 2, p.replacement);
                ++n;
            }
            if (n > 0)
                lines.append(QStringLiteral("Fixed ") + QString::number(n)
                             + QStringLiteral(" mojibake: ") + p.pattern
                             + QStringLiteral(u" \u2192 ") + p.replacement);
            continue;
        }
        // The test looks at the text as already changed. In "Ã Ã " the first match becomes "à",
        // which is no capital, so the second, now at index 1, is replaced too and the result is
        // "àà".
        if (i == 5) {
            // Not after a capital: "ĐÃ " is Vietnamese in capitals.
            qsizetype n = 0;
            for (qsizetype at = text.indexOf(p.pattern); at >= 0;
                 at = text.indexOf(p.pattern, at + 1)) {
                if (at > 0 && text[at - 1].isUpper())
                    continue;
                text.replace(at, 2, p.replacement);
                ++n;
            }
            if (n > 0)
                lines.append(QStringLiteral("Fixed ") + QString::number(n)
                             + QStringLiteral(" mojibake: ") + p.pattern
                             + QStringLiteral(u" \u2192 ") + p.replacement);
            continue;
        }
        // The remaining patterns have no exceptions, so a count and a plain replacement are
        // enough.
        if (const qsizetype n = text.count(p.pattern)) {
            text.replace(p.pattern, p.replacement);
            lines.append(QStringLiteral("Fixed ") + QString::number(n)
                         + QStringLiteral(" mojibake: ") + p.pattern + QStringLiteral(u" \u2192 ")
                         + p.replacement);
        }
    }
    // The reversals get the text after the fixed patterns have been replaced, so those places are
    // reported by their own lines above and not as accidents.
    mojibake::Reversed reversed = mojibake::reverse(text);
    text = reversed.text;
    // What the reversals left of them is decoded whole.
    for (qsizetype at = text.indexOf(_patterns()[2].pattern); at >= 0 && at + 2 < text.size();
         at = text.indexOf(_patterns()[2].pattern, at + 1)) {
        // The lookup may give no character, and then the sequence stays as it is. A hit swaps
        // three units for one. The loop's bound on at + 2 makes this read valid, and it may end
        // the search because later matches would lie even nearer the end.
        if (const auto whole = mojibake::windows_1252_punctuation(text[at + 2])) {
            text.replace(at, 3, QChar(*whole));
            ++longer;
        }
    }
    // The sequences decoded whole are reported together with the cp1252 accident whose first is
    // empty: 3 places from the reversals and 2 from the loop above become one line with 5.
    if (longer > 0) {
        auto found = std::find_if(
            reversed.accidents.begin(), reversed.accidents.end(), [](const mojibake::Accident &a) {
                return a.encoding == QLatin1String("cp1252") && a.first.isEmpty();
            });
        // With no such accident yet, one with zero places goes to the front, so its line comes
        // before those of the other accidents. insert may move the elements, which is why found is
        // taken anew from its result.
        if (found == reversed.accidents.end())
            found = reversed.accidents.insert(reversed.accidents.begin(),
                                              {QStringLiteral("cp1252"), QString(), 0});
        found->places += longer;
    }
    // std::as_const keeps the loop from detaching the list, which is only read here.
    for (const mojibake::Accident &accident : std::as_const(reversed.accidents))
        lines.append(QStringLiteral("Fixed ") + QString::number(accident.places)
                     + QStringLiteral(" mojibake: ") + mojibake::accident_name(accident));
    // The positions are looked up afresh in the repaired text, since the steps above have moved or
    // removed characters; those of the original would point to the wrong places.
    QList<qsizetype> hangul = encoding_issues::suspicious_units(text);
    hangul.removeIf([&text](qsizetype at) { return !_is_hangul(text[at]); });
    // With 50 or more syllables none is removed and no line is added.
    if (!hangul.isEmpty() && hangul.size() <= 49) {
        // Goes from the last position to the first, because each removal shifts what lies behind
        // it: with positions 2 and 5, removing 2 first would leave the second syllable at 4.
        for (qsizetype k = hangul.size() - 1; k >= 0; --k)
            text.remove(hangul[k], 1);
        lines.append(QStringLiteral("Removed ") + QString::number(hangul.size())
                     + QStringLiteral(" suspicious characters (likely encoding artifacts)"));
    }
    result.text = text;
    result.new_length = _code_points(text);
    return result;
}

QString _describe(const QList<EncodingIssue> &issues)
{
    QStringList parts;
    for (const EncodingIssue &issue : issues)
        parts.append(escaped(issue.kind + QStringLiteral(": ") + issue.description));
    return parts.join(QStringLiteral(" | "));
}

// Each issue takes three lines, the last of them blank, and the report ends without a line break.
// With no issues the two rules are parted by one blank line and the total is 0.
QString _reference_report(const QString &name, const QList<EncodingIssue> &issues)
{
    const QString rule(60, QLatin1Char('='));
    QStringList lines = {QStringLiteral("ENCODING DIAGNOSTICS REPORT"),
                         QStringLiteral("File: ") + name,
                         rule,
                         QString()};
    for (const EncodingIssue &issue : issues) {
        // Both limits are exclusive: 10 is still INFO, 11 to 50 are WARNING, and CRITICAL starts
        // at 51.
        const QString word = issue.count > 50   ? QStringLiteral("CRITICAL")
                             : issue.count > 10 ? QStringLiteral("WARNING")
                                                : QStringLiteral("INFO");
        lines << QLatin1Char('[') + word + QStringLiteral("] ") + issue.kind
              << QStringLiteral("  ") + issue.description << QString();
    }
    lines << rule << QStringLiteral("Total issues: ") + QString::number(issues.size());
    return lines.join(QLatin1Char('\n'));
}

// Compares the findings first and then the three ways of showing them. The texts are built from
// what detect returned, so a fault in the layout shows up apart from one in the findings.
void _check_issues(const QString &text, const QString &name)
{
    const QList<EncodingIssue> issues = encoding_issues::detect(text);
    const QList<EncodingIssue> expected = _reference_issues(text);
    FUZZ_REQUIRE(issues == expected,
                 QStringLiteral("\"%1\"\n   found    %2\n   expected %3")
                     .arg(escaped(text), _describe(issues), _describe(expected)));
    FUZZ_REQUIRE(encoding_issues::report(name, issues) == _reference_report(name, issues),
                 escaped(name));
    for (const EncodingIssue &issue : issues) {
        // The marks change at the same limits as the words in _reference_report, so a new limit
        // has to be entered in both places.
        const QString mark = issue.count > 50   ? QStringLiteral(u"\U0001F534")
                             : issue.count > 10 ? QStringLiteral(u"\U0001F7E1")
                                                : QStringLiteral(u"\u26A0\uFE0F");
        FUZZ_REQUIRE(encoding_issues::row_text(issue)
                         == mark + QLatin1Char(' ') + issue.kind + QStringLiteral(": ")
                                + issue.description,
                     _describe({issue}));
        FUZZ_REQUIRE(encoding_issues::details_text(issue)
                         == issue.kind + QStringLiteral("\n\n") + issue.description
                                + QStringLiteral("\n\nOccurrences: ")
                                + QString::number(issue.count),
                     _describe({issue}));
    }
}

// Compares text, lines and lengths with _reference_repair, then checks properties that hold
// whatever the reference says, and last the summary shown to the user.
void _check_repair(const QString &text)
{
    const QString kept = text;
    const encoding_repair::Repaired repaired = encoding_repair::repair(text);
    const encoding_repair::Repaired expected = _reference_repair(text);
    const auto account = [&] {
        return QStringLiteral("\"%1\"\n   repaired \"%2\" [%3]\n   expected \"%4\" [%5]")
            .arg(escaped(text),
                 escaped(repaired.text),
                 escaped(repaired.lines.join(QStringLiteral(" | "))),
                 escaped(expected.text),
                 escaped(expected.lines.join(QStringLiteral(" | "))));
    };
    FUZZ_REQUIRE(text == kept, account()); // the caller's text is not repaired behind its back
    FUZZ_REQUIRE(repaired.text == expected.text && repaired.lines == expected.lines, account());
    FUZZ_REQUIRE(repaired.old_length == expected.old_length
                     && repaired.new_length == expected.new_length,
                 account());
    // changed() has to follow from the texts alone: true exactly when the repaired text differs
    // from the one passed in.
    FUZZ_REQUIRE(repaired.changed() == (repaired.text != text), account());
    // Repair only removes and shortens: never a NUL more, never a longer text.
    FUZZ_REQUIRE(!repaired.text.contains(QChar(0)) && repaired.text.size() <= text.size(),
                 account());
    // A text without any finding needs nothing, unless it has CRs (one kind of line ending is
    // no finding) or a few Hangul syllables among 200 suspicious characters (too many to list).
    if (encoding_issues::detect(text).isEmpty() && !text.contains(QLatin1Char('\r'))
        && encoding_issues::suspicious_units(text).size() < 200)
        FUZZ_REQUIRE(!repaired.changed(), account());
    // In place on an unshared text, the same.
    const encoding_repair::Repaired in_place
        = encoding_repair::repair(QString(text.constData(), text.size()));
    // A QString built from a pointer and a length owns a fresh copy, so that call got a text
    // nobody else shares, while the first call got one that kept shares.
    FUZZ_REQUIRE(in_place.text == repaired.text && in_place.lines == repaired.lines, account());

    QStringList bullets;
    for (const QString &line : expected.lines)
        bullets.append(QStringLiteral(u"  \u2022 ") + line);
    // The summary keeps its heading and both lengths when there are no bullets, so a text that
    // needed no repair is covered by the same comparison.
    FUZZ_REQUIRE(encoding_repair::summary(repaired)
                     == QStringLiteral(u"\u2713 Repairs Applied Successfully\n\n")
                            + bullets.join(QLatin1Char('\n')) + QStringLiteral("\n\nOriginal: ")
                            + QString::number(expected.old_length)
                            + QStringLiteral(" chars\nRepaired: ")
                            + QString::number(expected.new_length) + QStringLiteral(" chars"),
                 account());
}

// Filters unit by unit: line feed, tab, printable ASCII and everything from U+0080 up stay, except
// U+200B. "a\r\nb" followed by U+007F becomes "a\nb", with two characters removed.
void _check_artifacts(const QString &text)
{
    const artifact_removal::Stripped stripped = artifact_removal::strip(text);
    QString expected;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u == u'\n' || u == u'\t' || (u >= 0x20 && u <= 0x7E) || u >= 0x80) && u != 0x200B)
            expected.append(c);
    }
    const auto account = [&] {
        return QStringLiteral("\"%1\" -> \"%2\" (%3 removed)")
            .arg(escaped(text), escaped(stripped.text), QString::number(stripped.removed));
    };
    FUZZ_REQUIRE(stripped.text == expected, account());
    // The number removed is the difference in code points, not the number of units dropped. A high
    // surrogate, U+200B and a low surrogate are three code points; without the U+200B the halves
    // form a pair and count as one, so two are reported.
    FUZZ_REQUIRE(stripped.removed == _code_points(text) - _code_points(expected), account());
    // When nothing is dropped, the result must share the caller's buffer; equal pointers show that
    // no copy was made.
    if (expected == text)
        FUZZ_REQUIRE(stripped.removed == 0 && stripped.text.constData() == text.constData(),
                     account());
}

void _check_code_points(const QString &text)
{
    FUZZ_REQUIRE(code_points::count(text) == _code_points(text), escaped(text));
    // The limits are in code points, while text.size() is in units and so never smaller than the
    // number of code points: the last limit always asks for the whole text.
    for (const qsizetype limit : {qsizetype(0),
                                  qsizetype(1),
                                  qsizetype(7),
                                  qsizetype(8),
                                  qsizetype(9),
                                  text.size() / 2,
                                  text.size()}) {
        const QStringView head = code_points::head(text, limit);
        FUZZ_REQUIRE(QStringView(text).startsWith(head), escaped(text));
        // The head must hold as many code points as the limit allows, not merely stay below it.
        FUZZ_REQUIRE(_code_points(head.toString()) == std::min(limit, _code_points(text)),
                     escaped(text) + QStringLiteral(" limit ") + QString::number(limit));
        // The cut never falls inside a pair.
        FUZZ_REQUIRE(head.isEmpty() || head.size() == text.size() || !head.back().isHighSurrogate()
                         || !text[head.size()].isLowSurrogate(),
                     escaped(text));
    }
}

} // namespace

// The first byte chooses how often the text is repeated. The rest is cut at its first NUL byte
// into the file name and the text, which then goes through all four checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The early return makes size - 1 valid. An input of one byte leaves both fields empty, which
    // checks the empty text.
    const QList<QByteArray> parts
        = fuzz_support::fields(fuzz_support::input(data + 1, size - 1), 2);
    // Repeating the text reaches the thresholds (50 Hangul syllables, 200 suspicious characters)
    // that short inputs rarely cross.
    static constexpr std::array<int, 4> repeats = {1, 1, 7, 60};
    const QString once = fuzz_support::text_from_bytes(parts[1]);
    // The second term keeps the repeated text near 20000 units: 999 units are repeated at most 1 +
    // 20 = 21 times, even when 60 are asked for. The + 1 in the divisor covers an empty text, and
    // the + 1 in front keeps the result from being zero.
    const qsizetype repeat
        = std::min<qsizetype>(repeats[data[0] % 4], 1 + 20000 / (once.size() + 1));
    // Repeating also makes new neighbours at the seams: "\na\r" taken twice has a CRLF in the
    // middle that the single text lacks.
    const QString text = once.repeated(repeat);
    const QString name = fuzz_support::text_from_bytes(parts[0]);

    _check_issues(text, name);
    _check_repair(text);
    _check_artifacts(text);
    _check_code_points(text);
    return 0;
}
