// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/textcodec.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "repair/mojibake.h"

#include "testenv.h"
#include "texts.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <QRandomGenerator>
#include <QTest>

using test_texts::decoded_as;
using test_texts::with_nuls;

namespace {

const QString marker = QStringLiteral("\u0A0D\u0D00");

// What a correct repair must give for one input: the final text, and one line for each kind of
// change in the order in which the steps ran.
struct Reference
{
    QString text;
    QStringList lines;
};

// The six steps as six whole-text operations, each on the result of the one before.
Reference reference(QString t)
{
    QStringList lines;
    // The markers go first, so a byte order mark behind them becomes the first character in time
    // for the next step. The replacement is a single pass: when taking out an inner pair brings
    // two outer halves together, they stay.
    if (const qsizetype n = t.count(marker)) {
        t.replace(marker, QString());
        lines.append(QStringLiteral("Removed %1 UTF-16 CRLF artifacts (%2)")
                         .arg(QString::number(n), marker));
    }
    // Only one mark is removed, and only from the start. As the NULs are still there, a mark
    // behind a NUL is not leading and stays in the text.
    if (t.startsWith(QChar(0xFEFF))) {
        t.remove(0, 1);
        lines.append(QStringLiteral("Removed UTF-8 BOM"));
    }
    // NULs must be gone before line endings and mojibake are looked at: CR, NUL, LF has to become
    // one line end, and a NUL may split a misread sequence.
    if (const qsizetype n = t.count(QChar(0))) {
        t.remove(QChar(0));
        lines.append(QStringLiteral("Removed %1 null bytes").arg(n));
    }
    if (t.contains(QLatin1Char('\r'))) {
        // The pairs must be replaced before the lone CRs; the other way round each CR LF would
        // become two line ends. "c\r\r\n" becomes "c\n\n", one for the lone CR and one for the
        // pair.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines.append(QStringLiteral("Normalized line endings to LF (Unix style)"));
    }
    // "â€" that begins a longer Windows-1252 sequence is that sequence, decoded whole.
    qsizetype longer = 0;
    const auto &patterns = encoding_issues::mojibake_patterns();
    // The order of the table matters. The apostrophe and the open quote come before the close
    // quote, which is their first two characters; replaced first, it would break them. The loop
    // treats entries 2 and 5 apart by index, so a change in the table's order has to be followed
    // here.
    for (int i = 0; i < patterns.size(); ++i) {
        const auto &pattern = patterns[i];
        if (i == 2) {
            // "â€" that begins a longer Windows-1252 sequence stays for the reversals.
            qsizetype n = 0;
            for (qsizetype at = t.indexOf(pattern.pattern); at >= 0;
                 at = t.indexOf(pattern.pattern, at + 1)) {
                // At the end of the text there is no third character, so the two stand for a plain
                // close quote. Skipping a longer sequence leaves it untouched for the reversals
                // and out of this step's count.
                if (at + 2 < t.size() && mojibake::continues_sequence(t[at + 2]))
                    continue;
                // Two characters become one, so going on from at + 1 starts right behind the
                // replacement.
                t.replace(at, 2, pattern.replacement);
                ++n;
            }
            if (n > 0)
                lines.append(QStringLiteral("Fixed %1 mojibake: %2 \u2192 %3")
                                 .arg(QString::number(n), pattern.pattern, pattern.replacement));
            continue;
        }
        if (i == 5) {
            // Not after a capital: "ĐÃ " is Vietnamese in capitals.
            qsizetype n = 0;
            for (qsizetype at = t.indexOf(pattern.pattern); at >= 0;
                 at = t.indexOf(pattern.pattern, at + 1)) {
                // The character before is read from the text as already changed by the earlier
                // entries. At position 0 there is none, and the pattern is replaced.
                if (at > 0 && t[at - 1].isUpper())
                    continue;
                t.replace(at, 2, pattern.replacement);
                ++n;
            }
            if (n > 0)
                lines.append(QStringLiteral("Fixed %1 mojibake: %2 \u2192 %3")
                                 .arg(QString::number(n), pattern.pattern, pattern.replacement));
            continue;
        }
        // The count has to be taken before the replacement, which leaves nothing to count.
        if (const qsizetype n = t.count(pattern.pattern)) {
            t.replace(pattern.pattern, pattern.replacement);
            lines.append(QStringLiteral("Fixed %1 mojibake: %2 \u2192 %3")
                             .arg(QString::number(n), pattern.pattern, pattern.replacement));
        }
    }
    // The reversals see only what the table left. An apostrophe from the table is already plain by
    // now and is not part of any accident.
    mojibake::Reversed reversed = mojibake::reverse(t);
    t = reversed.text;
    // What the reversals left of them is decoded whole.
    for (qsizetype at = t.indexOf(patterns[2].pattern); at >= 0 && at + 2 < t.size();
         at = t.indexOf(patterns[2].pattern, at + 1)) {
        // The third character decides which punctuation mark the three stand for, and those
        // without a match stay. U+00E2, U+20AC and U+201D are the bytes E2 80 94, the em dash
        // U+2014.
        if (const auto whole = mojibake::windows_1252_punctuation(t[at + 2])) {
            t.replace(at, 3, QChar(*whole));
            ++longer;
        }
    }
    // These places belong on the same line as the Windows-1252 accident whose first is empty, so
    // the report does not name one cause twice.
    if (longer > 0) {
        auto found = std::find_if(
            reversed.accidents.begin(), reversed.accidents.end(), [](const mojibake::Accident &a) {
                return a.encoding == QLatin1String("cp1252") && a.first.isEmpty();
            });
        // When there is no such entry, one with 0 places is put at the front, so its line comes
        // before those of the other accidents. Taking the iterator from insert() is needed, as the
        // old one pointed to the end and the list may have moved.
        if (found == reversed.accidents.end())
            found = reversed.accidents.insert(reversed.accidents.begin(),
                                              {QStringLiteral("cp1252"), QString(), 0});
        found->places += longer;
    }
    for (const mojibake::Accident &accident : std::as_const(reversed.accidents))
        lines.append(QStringLiteral("Fixed %1 mojibake: %2")
                         .arg(QString::number(accident.places), mojibake::accident_name(accident)));
    // Looked up only now, because the indices must fit the text after all earlier steps, and
    // because those steps change which characters stand next to a syllable.
    QList<qsizetype> hangul = encoding_issues::suspicious_units(t);
    // suspicious_units() also reports other scripts, but only units from AC00 to D7AF may be
    // removed.
    hangul.removeIf(
        [&t](qsizetype at) { return t[at].unicode() < 0xAC00 || t[at].unicode() > 0xD7AF; });
    // The limit is lower than the one for reporting: from 50 to 199 scattered syllables are still
    // listed by detect(), but the text keeps them.
    if (!hangul.isEmpty() && hangul.size() < 50) {
        // Working from the back keeps the smaller indices valid; a removal at the front would
        // shift all that follow.
        for (qsizetype k = hangul.size() - 1; k >= 0; --k)
            t.remove(hangul[k], 1);
        lines.append(QStringLiteral("Removed %1 suspicious characters (likely encoding artifacts)")
                         .arg(hangul.size()));
    }
    return {t, lines};
}

QString random_text(QRandomGenerator &random, const QList<char16_t> &alphabet, int max_length)
{
    QString text;
    // The bound is exclusive: a max_length of 40 gives at most 39 units.
    const int length = int(random.bounded(max_length));
    for (int i = 0; i < length; ++i)
        text.append(QChar(alphabet[random.bounded(int(alphabet.size()))]));
    return text;
}

QString hex(const QString &text)
{
    // Writes the units as bytes, two for each, with a space between the bytes, so that NULs and
    // lone surrogates in a failing input can be read.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex(' '));
}

} // namespace

// The slots with a _data partner run once for each row of its table. The rows of repair() fix the
// exact result and wording, while the random texts look for inputs on which the repair and
// reference() part ways.
class TestEncodingRepair : public QObject
{
    Q_OBJECT

private slots:
    void repair_data();
    void repair();
    void repair_matches_step_by_step_data();
    void repair_matches_step_by_step();
    void misread_text_data();
    void misread_text();
    void families_data();
    void families();
    void clean_text_stays_data();
    void clean_text_stays();
    void lengths_count_code_points();
    void shared_input_stays_as_it_was();
    void summary_text();
    void edits_between_data();
    void edits_between();
};

void TestEncodingRepair::repair_data()
{
    // A row gives the input, the full repaired text and all report lines in order; an empty list
    // means that nothing may be reported.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("clean text needs nothing")
        << QStringLiteral("caf\u00E9\n\u00A0x") << QStringLiteral("caf\u00E9\n\u00A0x")
        << QStringList();
    QTest::newRow("marker pairs") << QStringLiteral("a\u0A0D\u0D00b\u0A0D\u0D00")
                                  << QStringLiteral("ab")
                                  << QStringList{QStringLiteral(
                                         "Removed 2 UTF-16 CRLF artifacts (\u0A0D\u0D00)")};
    // The middle two units form the only pair. Once they are gone the outer two form another,
    // which a loop that runs until nothing is found would also remove.
    QTest::newRow("a pair that removal brings together stays, as one replace-all leaves it")
        << QStringLiteral("\u0A0D\u0A0D\u0D00\u0D00") << QStringLiteral("\u0A0D\u0D00")
        << QStringList{QStringLiteral("Removed 1 UTF-16 CRLF artifacts (\u0A0D\u0D00)")};
    QTest::newRow("only the first of two marks")
        << QStringLiteral("\uFEFFa\uFEFFb") << QStringLiteral("a\uFEFFb")
        << QStringList{QStringLiteral("Removed UTF-8 BOM")};
    // Removing both pairs leaves the mark at position 0, so the second step finds it.
    QTest::newRow("a mark behind leading marker pairs is leading too")
        << QStringLiteral("\u0A0D\u0D00\u0A0D\u0D00\uFEFFx") << QStringLiteral("x")
        << QStringList{QStringLiteral("Removed 2 UTF-16 CRLF artifacts (\u0A0D\u0D00)"),
                       QStringLiteral("Removed UTF-8 BOM")};
    // The mark is looked for before the NUL is removed, and at that moment it is at position 1.
    QTest::newRow("a mark behind a NUL is not leading yet")
        << with_nuls(QStringLiteral("~\uFEFFx")) << QStringLiteral("\uFEFFx")
        << QStringList{QStringLiteral("Removed 1 null bytes")};
    QTest::newRow("NULs") << with_nuls(QStringLiteral("~a~~b")) << QStringLiteral("ab")
                          << QStringList{QStringLiteral("Removed 3 null bytes")};
    // Four line ends come from two pairs and two lone CRs, yet there is a single line without a
    // number.
    QTest::newRow("CR LF and lone CR")
        << QStringLiteral("a\r\nb\rc\r\r\n") << QStringLiteral("a\nb\nc\n\n")
        << QStringList{QStringLiteral("Normalized line endings to LF (Unix style)")};
    QTest::newRow("a NUL between CR and LF goes first, so they pair")
        << with_nuls(QStringLiteral("a\r~\nb")) << QStringLiteral("a\nb")
        << QStringList{QStringLiteral("Removed 1 null bytes"),
                       QStringLiteral("Normalized line endings to LF (Unix style)")};
    // Unlike detect(), which counts the first two characters of each apostrophe as a close quote
    // as well, the repair has already replaced them when it reaches that pattern.
    QTest::newRow("three apostrophes: one line, the close quote finds nothing left")
        << QStringLiteral("it\u00E2\u20AC\u2122s, they\u00E2\u20AC\u2122re, we\u00E2\u20AC\u2122d")
        << QStringLiteral("it's, they're, we'd")
        << QStringList{QStringLiteral("Fixed 3 mojibake: \u00E2\u20AC\u2122 \u2192 '")};
    // The text holds the patterns in the reverse of the table's order, so the lines can only come
    // out right if they follow the table and not the place in the text. The close quote is
    // followed by U+00E2, which does not continue it.
    QTest::newRow("every pattern, in table order")
        << QStringLiteral(
               "\u00C3 \u00C3\u00A8\u00C3\u00A9\u00E2\u20AC\u00E2\u20AC\u0153\u00E2\u20AC\u2122")
        << QStringLiteral("\u00E0\u00E8\u00E9\"\"'")
        << QStringList{QStringLiteral("Fixed 1 mojibake: \u00E2\u20AC\u2122 \u2192 '"),
                       QStringLiteral("Fixed 1 mojibake: \u00E2\u20AC\u0153 \u2192 \""),
                       QStringLiteral("Fixed 1 mojibake: \u00E2\u20AC \u2192 \""),
                       QStringLiteral("Fixed 1 mojibake: \u00C3\u00A9 \u2192 \u00E9"),
                       QStringLiteral("Fixed 1 mojibake: \u00C3\u00A8 \u2192 \u00E8"),
                       QStringLiteral("Fixed 1 mojibake: \u00C3  \u2192 \u00E0")};
    QTest::newRow("a NUL inside a sequence is gone before mojibake is looked for")
        << with_nuls(QStringLiteral("\u00E2~\u20AC\u2122")) << QStringLiteral("'")
        << QStringList{QStringLiteral("Removed 1 null bytes"),
                       QStringLiteral("Fixed 1 mojibake: \u00E2\u20AC\u2122 \u2192 '")};
    // The syllable splits the sequence, so no pattern matches, and it is not removed either.
    // Removing it would join the parts into an apostrophe that no step would then repair.
    QTest::newRow("a Hangul syllable next to a sequence stays: it is no UTF-16 remnant")
        << QStringLiteral("\u00E2\uAC00\u20AC\u2122") << QStringLiteral("\u00E2\uAC00\u20AC\u2122")
        << QStringList();
    // Thirty syllables between 31 letters: none has another syllable beside it, and all go while
    // the letters stay.
    QTest::newRow("30 Hangul syllables scattered among Latin letters go")
        << QStringLiteral("x") + QStringLiteral("\uAC00x").repeated(30) << QString(31, u'x')
        << QStringList{
               QStringLiteral("Removed 30 suspicious characters (likely encoding artifacts)")};
    // This row and the next stand on both sides of the limit: 49 are removed, 50 leave the text as
    // it was, with no line.
    QTest::newRow("49 scattered Hangul syllables go")
        << QStringLiteral("a\uD7AF").repeated(49) + QLatin1Char('a') << QString(50, u'a')
        << QStringList{
               QStringLiteral("Removed 49 suspicious characters (likely encoding artifacts)")};
    QTest::newRow("50 scattered Hangul syllables stay")
        << QStringLiteral("a\uAC00").repeated(50) + QLatin1Char('a')
        << QStringLiteral("a\uAC00").repeated(50) + QLatin1Char('a') << QStringList();
    QTest::newRow("a short Korean note stays whole")
        << QStringLiteral("\uD68C\uC758\uB294 3\uC2DC\uC5D0 \uC2DC\uC791\uD569\uB2C8\uB2E4. "
                          "Python\uC744 \uC124\uCE58\uD560 \uC218 \uC788\uC2B5\uB2C8\uB2E4.")
        << QStringLiteral("\uD68C\uC758\uB294 3\uC2DC\uC5D0 \uC2DC\uC791\uD569\uB2C8\uB2E4. "
                          "Python\uC744 \uC124\uCE58\uD560 \uC218 \uC788\uC2B5\uB2C8\uB2E4.")
        << QStringList();
    QTest::newRow("Malayalam text stays whole")
        << QStringLiteral("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 \u0D12\u0D30\u0D41 "
                          "\u0D2D\u0D3E\u0D37\u0D2F\u0D3E\u0D23\u0D4D")
        << QStringLiteral("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 \u0D12\u0D30\u0D41 "
                          "\u0D2D\u0D3E\u0D37\u0D2F\u0D3E\u0D23\u0D4D")
        << QStringList();
    QTest::newRow("Gurmukhi text stays whole")
        << QStringLiteral("\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40 \u0A07\u0A71\u0A15 "
                          "\u0A2D\u0A3E\u0A36\u0A3E \u0A39\u0A48")
        << QStringLiteral("\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40 \u0A07\u0A71\u0A15 "
                          "\u0A2D\u0A3E\u0A36\u0A3E \u0A39\u0A48")
        << QStringList();
    // detect() does report U+0A05 between Latin letters, but for these two scripts a report is all
    // that happens.
    QTest::newRow("Gurmukhi and Malayalam are never removed, even scattered")
        << QStringLiteral("x\u0A05x\u0D05x\u0A0D") << QStringLiteral("x\u0A05x\u0D05x\u0A0D")
        << QStringList();
    // The third characters are the Windows-1252 readings of the bytes 94, 93, A6 and A2, which
    // complete E2 80 to the dash, the shorter dash, the ellipsis and the bullet. All four share
    // one line with a count of 4.
    QTest::newRow("em dash, en dash, ellipsis and bullet are repaired whole")
        << QStringLiteral("a \u00E2\u20AC\u201D b \u00E2\u20AC\u201C c\u00E2\u20AC\u00A6 "
                          "\u00E2\u20AC\u00A2 d")
        << QStringLiteral("a \u2014 b \u2013 c\u2026 \u2022 d")
        << QStringList{QStringLiteral("Fixed 4 mojibake: UTF-8 read as Windows-1252")};
    // The first pair is followed by U+00E2 and the second by a space. Neither continues the
    // sequence, so the table replaces both.
    QTest::newRow("the close quote alone keeps its old result")
        << QStringLiteral("\u00E2\u20AC\u00E2\u20AC end") << QStringLiteral("\"\" end")
        << QStringList{QStringLiteral("Fixed 2 mojibake: \u00E2\u20AC \u2192 \"")};
}

void TestEncodingRepair::repair()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QFETCH(QStringList, lines);
    const encoding_repair::Repaired result = encoding_repair::repair(text);
    QCOMPARE(result.text, repaired);
    QCOMPARE(result.lines, lines);
    // changed() has to agree with the text itself, so a caller can rely on it to tell whether
    // there is anything to apply.
    QCOMPARE(result.changed(), result.text != text);
}

void TestEncodingRepair::repair_matches_step_by_step_data()
{
    // The alphabets are made of the parts of the sequences, so whole, broken and nested ones come
    // up by chance, together with the NULs whose removal joins them.
    QTest::addColumn<QList<char16_t>>("alphabet");
    QTest::addColumn<int>("max_length");
    QTest::newRow("removals next to line endings")
        << QList<char16_t>{u'a', u'\r', u'\n', 0, 0x0A0D, 0x0D00, 0xFEFF} << 40;
    QTest::newRow("mojibake halves with NULs and Hangul between them")
        << QList<char16_t>{u'a', u' ', 0, 0xE2, 0x20AC, 0x2122, 0x0153, 0xC3, 0xA9, 0xA8, 0xAC00}
        << 40;
    // Up to 299 units instead of 39, so that sequences also fall across the blocks far from the
    // start and the end.
    QTest::newRow("long texts cross the eight-unit blocks")
        << QList<char16_t>{u'a',   u'b', u'c',   u'd',   u'e', u'\r', u'\n', 0,      0x0A0D, 0x0D00,
                           0xFEFF, 0xE2, 0x20AC, 0x2122, 0xC3, 0xA9,  u' ',  0xAC00, 0xD83D, 0xDE00}
        << 300;
}

void TestEncodingRepair::repair_matches_step_by_step()
{
    QFETCH(QList<char16_t>, alphabet);
    QFETCH(int, max_length);
    // The fixed seed gives each row the same 500 texts on each run, so a printed input can be
    // found again.
    QRandomGenerator random(77);
    for (int round = 0; round < 500; ++round) {
        const QString text = random_text(random, alphabet, max_length);
        const Reference expected = reference(text);
        const encoding_repair::Repaired found = encoding_repair::repair(text);
        // Printed before the comparisons, since the first one that fails leaves the function.
        if (found.text != expected.text || found.lines != expected.lines)
            qWarning("input: %s", qPrintable(hex(text)));
        QCOMPARE(found.text, expected.text);
        QCOMPARE(found.lines, expected.lines);
        QCOMPARE(found.changed(), expected.text != text);
    }
}

void TestEncodingRepair::misread_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    // Uses CR LF, so the line endings are repaired in the same run as the quotes and accents.
    const QString quoted = QStringLiteral("It\u2019s \u201Cdone\u201D\r\ncaf\u00E9 p\u00E8re\r\n");
    // The closing quote is E2 80 9D, and 9D has no character in Windows-1252. It was read as
    // U+FFFD, so the first two characters become a plain quote and the U+FFFD stays, as its byte
    // is lost.
    QTest::newRow("UTF-8 decoded as Windows-1252: quotes turn plain, accents come back")
        << decoded_as(quoted, "utf-8", "cp1252")
        << QStringLiteral("It's \"done\"\uFFFD\ncaf\u00E9 p\u00E8re\n");
    // In UTF-16 a zero byte stands between CR and LF. Only because the NULs go first do the two
    // meet and become one line end.
    QTest::newRow("ASCII in UTF-16 decoded as UTF-8: the NULs go")
        << decoded_as(QStringLiteral("one\r\ntwo"), "utf-16-le", "utf-8")
        << QStringLiteral("one\ntwo");
    // None of these letters is in the pattern table. The euro sign is E2 82 AC, which shares only
    // its first byte with the quotes, so the reversal has to bring it back.
    QTest::newRow("the rest of Windows-1252: ï ç ° ö ß €") << decoded_as(
        QStringLiteral("na\u00EFve fa\u00E7ade 25\u00B0C \u00D6l Stra\u00DFe 5\u20AC"),
        "utf-8",
        "cp1252") << QStringLiteral("na\u00EFve fa\u00E7ade 25\u00B0C \u00D6l Stra\u00DFe 5\u20AC");
    QTest::newRow("UTF-8 with mark decoded as UTF-8 keeps no mark")
        << decoded_as(QStringLiteral("x\ny"), "utf-8-sig", "utf-8") << QStringLiteral("x\ny");
}

// Text garbled the way it happens: encoded with one codec and decoded with another.
void TestEncodingRepair::misread_text()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QCOMPARE(encoding_repair::repair(text).text, repaired);
}

// `original` encoded as UTF-8 and decoded as the legacy encoding named, `rounds` times over.
QString misread(QString original, const char *icu_name, int rounds)
{
    // Each round encodes the text that the round before has damaged. With Windows-1252, U+00E9
    // becomes two characters after one round and four after two.
    for (int round = 0; round < rounds; ++round) {
        // A fresh decoder for each round, so no state is carried from one text to the next.
        QStringDecoder decoder(icu_name);
        original = decoder.decode(original.toUtf8());
    }
    return original;
}

void TestEncodingRepair::families_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("icu_name");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("accident");
    const QString french = QStringLiteral("Le syst\u00E8me a d\u00E9j\u00E0 \u00E9t\u00E9 "
                                          "mis \u00E0 jour : \u00AB r\u00E9ussi \u00BB.");
    const QString german = QStringLiteral("Die Datei konnte nicht ge\u00F6ffnet werden: "
                                          "\u00DCberpr\u00FCfen Sie die Gr\u00F6\u00DFe.");
    const QString polish = QStringLiteral("Nie uda\u0142o si\u0119 utworzy\u0107 pliku "
                                          "\u017C\u00F3\u0142tego.");
    const QString russian = QStringLiteral("\u041D\u0435 \u0443\u0434\u0430\u043B\u043E\u0441"
                                           "\u044C \u043E\u0442\u043A\u0440\u044B\u0442\u044C "
                                           "\u0444\u0430\u0439\u043B.");
    const QString greek = QStringLiteral("\u0394\u03B5\u03BD \u03B2\u03C1\u03AD\u03B8\u03B7"
                                         "\u03BA\u03B5 \u03C4\u03BF \u03B1\u03C1\u03C7\u03B5"
                                         "\u03AF\u03BF.");
    const QString turkish = QStringLiteral("Dosya a\u00E7\u0131lamad\u0131: "
                                           "\u015Fifre yanl\u0131\u015F.");
    const struct
    {
        // The first three fields describe the damage: the row's label, the sentence and the
        // encoding it is misread in.
        const char *name;
        QString text;
        const char *icu;
        // The name the repair must report. It is kept apart from icu because the two can differ,
        // as in the Turkish row.
        const char *id;
        int rounds = 2; // how many rounds over come back exactly
    } rows[] = {
        {"French as Windows-1252", french, "windows-1252", "Windows-1252"},
        {"German as Windows-1252", german, "windows-1252", "Windows-1252"},
        {"Polish as Windows-1250", polish, "windows-1250", "Windows-1250"},
        {"Russian as Windows-1251", russian, "windows-1251", "Windows-1251"},
        {"Russian as Windows-1252", russian, "windows-1252", "Windows-1252"},
        {"Greek as Windows-1253", greek, "windows-1253", "Windows-1253"},
        // Turkish letters are C3, C4 and C5 and a continuation byte, where Windows-1254 and
        // Windows-1252 agree: the bytes cannot tell them apart, and the earlier one is named.
        {"Turkish as Windows-1254", turkish, "windows-1254", "Windows-1252"},
        // Twice over, MacRoman's "é" is "‚àö¬©": its three-byte "√" leaves "¬©" with no
        // reading of its own in the first round. The benchmark counts such partial repairs.
        {"French as MacRoman", french, "macintosh", "MacRoman", 1},
        {"German as CP437", german, "IBM437", "CP437"},
        {"Russian as KOI8-R", russian, "KOI8-R", "KOI8-R"},
    };
    for (const auto &row : rows) {
        // One row for each number of rounds up to the limit of the entry: nine entries give two
        // rows and MacRoman gives one, 19 in all.
        for (int rounds = 1; rounds <= row.rounds; ++rounds) {
            const QString accident = QStringLiteral("UTF-8 read as ") + QLatin1String(row.id)
                                     + (rounds == 2 ? QStringLiteral(" twice") : QString());
            QTest::addRow("%s, %s", row.name, rounds == 1 ? "once" : "twice")
                << row.text << QString::fromLatin1(row.icu) << rounds << accident;
        }
    }
}

// Each family of accident, once and twice over, comes back exactly and is named.
void TestEncodingRepair::families()
{
    QFETCH(QString, original);
    QFETCH(QString, icu_name);
    QFETCH(int, rounds);
    QFETCH(QString, accident);
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // for the whole call.
    const QString damaged = misread(original, icu_name.toLatin1().constData(), rounds);
    // If the misreading changed nothing, the test would pass without any repair taking place.
    QVERIFY(damaged != original);
    const encoding_repair::Repaired result = encoding_repair::repair(damaged);
    QCOMPARE(result.text, original);
    // last() must not be called on an empty list, and a failed QVERIFY returns before it is
    // reached.
    QVERIFY(!result.accidents.isEmpty());
    // Only the last accident is checked, and the last report line has to name the same one, so no
    // other change may be reported after it.
    QCOMPARE(mojibake::accident_name(result.accidents.last()), accident);
    QVERIFY(result.lines.last().endsWith(accident));
}

void TestEncodingRepair::clean_text_stays_data()
{
    QTest::addColumn<QString>("text");
    // In each row the characters, written in a legacy encoding, contain bytes that are also valid
    // UTF-8. A repair that asked only whether the bytes decode would damage the text.
    QTest::newRow("Ukrainian: \"\u0414\u0456\" is C4 B3 in Windows-1251, valid UTF-8")
        << QStringLiteral("\u0414\u0456\u044F \u0406\u0442\u0430\u043B\u0456\u0457");
    // The capital and the guillemet after it are C9 BB in Windows-1252, and the Cyrillic letter
    // with its guillemet is D4 BB in Windows-1251. Both are well-formed two-byte sequences.
    QTest::newRow("French capitals before a guillemet")
        << QStringLiteral("\u00AB\u00C9T\u00C9\u00BB et \u00AB\u0424\u00BB");
    // The sharp s and the quote after it are DF 93 or DF 94 in Windows-1252, again a lead byte
    // with a continuation byte.
    QTest::newRow("German closing quotes")
        << QStringLiteral("\u201EFu\u00DF\u201C und \u201EFu\u00DF\u201D");
    QTest::newRow("Thai with stacked marks") << QStringLiteral(
        "\u0E2E\u0E31\u0E48\u0E19 (\u0E2E\u0E31\u0E48\u0E19\u0E08\u0E37\u0E49\u0E2D)");
    // The last capital and the quote are CD 93 in Windows-1251.
    QTest::newRow("Bulgarian quote after capitals")
        << QStringLiteral("list \u0428\u0410\u0411\u041B\u041E\u041D\u201C");
    QTest::newRow("Arabic comma after a letter") << QStringLiteral(
        "\u0627\u0644\u0631\u0633\u063A\u060C \u0639\u0627\u0644\u0645\u064A\u0629");
    // Here the table pattern itself occurs, twice, and only the capital before it keeps it from
    // becoming an accented small letter.
    QTest::newRow("Vietnamese in capitals: \"\u00C3 \" after a capital is a letter")
        << QStringLiteral("TOC \u0110\u00C3 T\u00CCM, --to-code=M\u00C3  b\u1ED9");
    QTest::newRow("Hebrew maqaf and quotes") << QStringLiteral("\u05DC\u05BE\u201EA\u201D");
}

// Real text whose characters happen to spell valid UTF-8 in some legacy encoding stays.
void TestEncodingRepair::clean_text_stays()
{
    QFETCH(QString, text);
    const encoding_repair::Repaired result = encoding_repair::repair(text);
    QCOMPARE(result.text, text);
    // The text being equal is not enough: changed() must say so too, or an unharmed file would
    // count as repaired.
    QVERIFY(!result.changed());
}

void TestEncodingRepair::lengths_count_code_points()
{
    // Seven units but five code points: two emoji, the NUL and the two characters of the misread
    // letter. The NUL goes and the two become one, which leaves three.
    const QString text = with_nuls(QStringLiteral("\U0001F600\U0001F600~\u00C3\u00A9"));
    const encoding_repair::Repaired result = encoding_repair::repair(text);
    QCOMPARE(result.old_length, qsizetype(5));
    QCOMPARE(result.new_length, qsizetype(3));
    QCOMPARE(result.text, QStringLiteral("\U0001F600\U0001F600\u00E9"));
}

void TestEncodingRepair::shared_input_stays_as_it_was()
{
    const QString text = with_nuls(QStringLiteral("a~b\r\n"));
    // The two strings share one buffer until one of them is written to. The repair has to work on
    // data of its own, or the caller's text would change along with it.
    const QString copy = text;
    const encoding_repair::Repaired result = encoding_repair::repair(copy);
    QCOMPARE(result.text, QStringLiteral("ab\n"));
    QCOMPARE(copy, text);
    // Five units are a, NUL, b, CR and LF, so neither the NUL nor the CR was taken out of the
    // input.
    QCOMPARE(copy.size(), qsizetype(5));
}

void TestEncodingRepair::summary_text()
{
    // The fields are filled in by hand, so the wording is tested apart from any repair; the
    // lengths need not fit the lines.
    encoding_repair::Repaired repaired;
    repaired.lines = {QStringLiteral("Removed 2 null bytes"),
                      QStringLiteral("Normalized line endings to LF (Unix style)")};
    repaired.old_length = 12;
    repaired.new_length = 9;
    QCOMPARE(encoding_repair::summary(repaired),
             QStringLiteral("\u2713 Repairs Applied Successfully\n\n"
                            "  \u2022 Removed 2 null bytes\n"
                            "  \u2022 Normalized line endings to LF (Unix style)\n\n"
                            "Original: 12 chars\nRepaired: 9 chars"));
}

void TestEncodingRepair::edits_between_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("edits");
    // The second and the fourth line differ and the third between them is the same, so they must
    // not be merged into one edit.
    QTest::newRow("two lines of four changed: two edits")
        << QStringLiteral("a\ncaf\u00C3\u00A9\nb\nx\u0000y\n")
        << QStringLiteral("a\ncaf\u00E9\nb\nxy\n") << 2;
    QTest::newRow("the last line, without a line break")
        << QStringLiteral("a\nb\u0000") << QStringLiteral("a\nb") << 1;
    // The numbers of lines differ, so lines cannot be matched one to one. The change is then a
    // single range between what both texts have in common at the start and at the end.
    QTest::newRow("a line removed: one edit between the common ends")
        << QStringLiteral("a\nb\nc\nd") << QStringLiteral("a\nc\nd") << 1;
    // U+1F601 and U+1F602 share their high surrogate D83D and differ only in the low one.
    // Comparing unit by unit would end the common start in the middle of the pair.
    QTest::newRow("a surrogate pair at the edge of the change")
        << QStringLiteral("\U0001F600\U0001F601x\n\n") << QStringLiteral("\U0001F600\U0001F602\n")
        << 1;
    QTest::newRow("everything") << QStringLiteral("abc") << QStringLiteral("xyz") << 1;
    QTest::newRow("nothing") << QStringLiteral("a\nb") << QStringLiteral("a\nb") << 0;
}

// The edits, made from the last to the first, turn the one text into the other, and there is one
// for each line that changed.
void TestEncodingRepair::edits_between()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, edits);
    const encoding_repair::Edits found = encoding_repair::edits_between(before, after);
    // The two lists run in parallel: texts[i] replaces ranges[i]. Sizes are checked before either
    // is indexed.
    QCOMPARE(found.ranges.size(), found.texts.size());
    QCOMPARE(int(found.ranges.size()), edits);
    QString made = before;
    // The offsets refer to the text before any edit. Going from the last to the first leaves all
    // that lies in front of an edit unmoved, so the remaining offsets still fit.
    for (qsizetype i = found.ranges.size() - 1; i >= 0; --i) {
        const auto [offset, length] = found.ranges.at(i);
        // The ranges must be in rising order and may touch but not overlap, otherwise an edit
        // would work on text that another has already replaced.
        if (i > 0)
            QVERIFY(found.ranges.at(i - 1).first + found.ranges.at(i - 1).second <= offset);
        // An edit that starts right after a high surrogate would cut a pair in two. The character
        // is read from the partly edited text, which is still the original in front of this
        // offset.
        QVERIFY(!(offset > 0 && made.at(offset - 1).isHighSurrogate()));
        made.replace(offset, length, found.texts.at(i));
    }
    QCOMPARE(made, after);
}

// The generated code needs the complete class, so the .moc include has to stay below it.
VEXLIN_TEST_MAIN_CORE(TestEncodingRepair)
#include "tst_encodingrepair.moc"
