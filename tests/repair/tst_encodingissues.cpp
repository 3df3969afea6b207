// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "testenv.h"
#include "texts.h"

#include <QRandomGenerator>
#include <QTest>

using encoding_issues::EncodingIssue;

using test_texts::decoded_as;
using test_texts::with_nuls;

namespace {

// "kind | description | count", one line per issue, so that a failure shows the whole list.
QStringList describe(const QList<EncodingIssue> &issues)
{
    QStringList lines;
    // The three-argument arg() fills the places in one pass, so a percent sign that came in with a
    // description is not taken for another place.
    for (const EncodingIssue &issue : issues)
        lines.append(QStringLiteral("%1 | %2 | %3")
                         .arg(issue.kind, issue.description, QString::number(issue.count)));
    return lines;
}

QString repeat(const QString &piece, int times)
{
    return piece.repeated(times);
}

// The two units count only as a pair in this order. Each of them also lies in a script range that
// detect() looks at, so a marker must not show up a second time as suspicious characters.
const QString marker = QStringLiteral("\u0A0D\u0D00");
// U+2019 is E2 80 99 in UTF-8, and Windows-1252 reads those three bytes as U+00E2, U+20AC and
// U+2122.
const QString apostrophe = QStringLiteral("\u00E2\u20AC\u2122");
// U+201C is E2 80 9C, so only the third character differs from the apostrophe above. The first two
// are also the close-quote pattern, which is why that pattern is found inside both.
const QString open_quote = QStringLiteral("\u00E2\u20AC\u0153");

// The checks written the slow, obvious way, one whole-text count per check.
QStringList reference(const QString &text)
{
    // Lines are added in the order in which detect() lists its issues. The lists are compared
    // whole, so moving a check here makes the comparison fail even if all counts are right.
    QStringList lines;
    // Writes a line exactly as describe() does, so the two lists can be compared as they are.
    const auto add = [&](const QString &kind, const QString &description, qsizetype count) {
        lines.append(QStringLiteral("%1 | %2 | %3").arg(kind, description, QString::number(count)));
    };
    if (const qsizetype n = text.count(marker))
        add(QStringLiteral("UTF-16 CRLF Artifact"),
            QStringLiteral("Found %1 instances of %2 (UTF-16 line endings read as UTF-8)")
                .arg(QString::number(n), marker),
            n);
    if (const qsizetype n = text.count(QChar(0)))
        add(QStringLiteral("Null Bytes"),
            QStringLiteral("Found %1 null bytes (possible binary data)").arg(n),
            n);
    // Each CR LF pair holds one LF and one CR, so the pairs are taken off both totals to leave the
    // lone ones. For "a\r\r\n" that is c = 1, l = 1 - 1 = 0 and r = 2 - 1 = 1.
    const qsizetype c = text.count(QStringLiteral("\r\n"));
    const qsizetype l = text.count(QLatin1Char('\n')) - c;
    const qsizetype r = text.count(QLatin1Char('\r')) - c;
    // Each comparison adds 0 or 1, so the sum is the number of kinds present, and one kind alone
    // is no issue. The count reported is c + r, the line ends that hold a CR: two CR LF and three
    // LF give 2, not 5.
    if ((c > 0) + (l > 0) + (r > 0) >= 2)
        add(QStringLiteral("Mixed Line Endings"),
            QStringLiteral("CRLF: %1, LF: %2, CR: %3")
                .arg(QString::number(c), QString::number(l), QString::number(r)),
            c + r);
    // Which characters are suspicious is tested on its own; here only how they are listed.
    const QList<qsizetype> units = encoding_issues::suspicious_units(text);
    // The limit below is on the whole text: 199 such characters are listed, 200 give no issue at
    // all.
    const qsizetype suspicious = units.size();
    // The reported position is in code points while the list holds UTF-16 indices, so the text
    // before the first hit is converted and measured. After two emoji and "xy" the index is 6 and
    // the position 4. The -1 for an empty list is not shown, because the issue is added only for a
    // count above 0.
    const qsizetype first = units.isEmpty() ? -1 : text.first(units.first()).toUcs4().size();
    if (suspicious > 0 && suspicious < 200)
        add(QStringLiteral("Suspicious Characters"),
            QStringLiteral(
                "Found %1 characters that may be encoding artifacts at positions like %2")
                .arg(QString::number(suspicious), QString::number(first)),
            suspicious);
    // Only a mark at the very start matters, and the count is 1 however many more follow in the
    // text.
    if (text.startsWith(QChar(0xFEFF)))
        add(QStringLiteral("UTF-8 BOM"), QStringLiteral("File starts with byte order mark"), 1);
    // Each pattern is counted on its own over the unchanged text, so a pattern that begins a
    // longer one is counted there too: one misread apostrophe gives one hit for itself and one for
    // the close quote.
    for (const auto &pattern : encoding_issues::mojibake_patterns()) {
        qsizetype n = text.count(pattern.pattern);
        if (pattern.pattern == QStringLiteral("\u00C3 ")) {
            // Not after a capital: "ĐÃ " is Vietnamese in capitals.
            n = 0;
            // The test for position 0 comes first, because there is no character before it to look
            // at. At the start of the text the pattern counts.
            for (qsizetype at = text.indexOf(pattern.pattern); at >= 0;
                 at = text.indexOf(pattern.pattern, at + 1))
                n += at == 0 || !text[at - 1].isUpper();
        }
        // Patterns that do not occur leave no line, so an unharmed text ends with an empty list.
        if (n > 0)
            add(QStringLiteral("Mojibake"),
                QStringLiteral("%1: %2 instances of \"%3\"")
                    .arg(pattern.description, QString::number(n), pattern.pattern),
                n);
    }
    // The wrong decodings named are those the repair reverses.
    for (const mojibake::Accident &accident : encoding_repair::repair(text).accidents)
        add(QStringLiteral("Mojibake"),
            QStringLiteral("%1: %2 %3")
                .arg(mojibake::accident_name(accident),
                     QString::number(accident.places),
                     accident.places == 1 ? QStringLiteral("place") : QStringLiteral("places")),
            accident.places);
    return lines;
}

QString random_text(QRandomGenerator &random, const QList<char16_t> &alphabet)
{
    QString text;
    // The bound is exclusive, so lengths run from 0 to 119 and the empty text can come up as well.
    const int length = int(random.bounded(120));
    // Units are drawn one by one, without regard to what stands next to them. An alphabet with
    // both surrogate halves therefore gives whole pairs as well as lone halves.
    for (int i = 0; i < length; ++i)
        text.append(QChar(alphabet[random.bounded(int(alphabet.size()))]));
    return text;
}

// The same after the normalisation that every opened file goes through.
QString loaded_as(const QString &original, const char *written_as, const char *read_as)
{
    return normalize_line_endings(decoded_as(original, written_as, read_as));
}

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once for each row; the last three have
// no table and run once.
class TestEncodingIssues : public QObject
{
    Q_OBJECT

private slots:
    void severity_data();
    void severity();
    void detect_data();
    void detect();
    void detect_matches_whole_text_counts_data();
    void detect_matches_whole_text_counts();
    void patterns_across_block_boundaries_data();
    void patterns_across_block_boundaries();
    void misread_text_data();
    void misread_text();
    void row_and_details_text();
    void report_of_one_issue();
    void report_of_several_issues();
};

void TestEncodingIssues::severity_data()
{
    // The type of a streamed value must be that of its column, hence the qsizetype(...) casts in
    // the rows: a plain 1 is an int and would stop the run.
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("word");
    // This mark is two code points, the sign and the variation selector U+FE0F, and the comparison
    // needs both.
    const QString info = QStringLiteral("\u26A0\uFE0F");
    const QString warning = QStringLiteral("\U0001F7E1");
    const QString critical = QStringLiteral("\U0001F534");
    // The rows stand on both sides of each border: 10 and 11 for info and warning, 50 and 51 for
    // warning and critical.
    QTest::newRow("1 is info") << qsizetype(1) << info << "INFO";
    QTest::newRow("10 is still info") << qsizetype(10) << info << "INFO";
    QTest::newRow("11 starts warning") << qsizetype(11) << warning << "WARNING";
    QTest::newRow("50 is still warning") << qsizetype(50) << warning << "WARNING";
    QTest::newRow("51 starts critical") << qsizetype(51) << critical << "CRITICAL";
    QTest::newRow("a million is critical") << qsizetype(1000000) << critical << "CRITICAL";
}

void TestEncodingIssues::severity()
{
    QFETCH(qsizetype, count);
    QFETCH(QString, mark);
    QFETCH(QString, word);
    // One severity value gives both the mark and the word, so the list and the report cannot
    // disagree about the same count.
    const auto severity = encoding_issues::severity_of(count);
    QCOMPARE(encoding_issues::list_mark(severity), mark);
    QCOMPARE(encoding_issues::report_word(severity), word);
}

void TestEncodingIssues::detect_data()
{
    QTest::addColumn<QString>("text");
    // The whole list is expected, in order and in the format of describe(), so one issue too many
    // fails a row just as a missing one does.
    QTest::addColumn<QStringList>("issues");

    QTest::newRow("plain text has no issue")
        << QStringLiteral("Hello,\nworld\u00A0\u2019\n") << QStringList();
    // The six halves give three markers and no suspicious characters, although each half lies in
    // one of the watched ranges.
    QTest::newRow("three marker pairs")
        << QStringLiteral("a\u0A0D\u0D00b\u0A0D\u0D00c\u0A0D\u0D00")
        << QStringList{QStringLiteral(
               "UTF-16 CRLF Artifact | Found 3 instances of \u0A0D\u0D00 (UTF-16 line endings read "
               "as UTF-8) | 3")};
    QTest::newRow("lone halves of the pair are neither markers nor suspicious")
        << QStringLiteral("\u0A0Da\u0D00 \u0D00\u0A0D") << QStringList();
    // Each tilde stands for a NUL that with_nuls() puts in, here three.
    QTest::newRow("NUL characters")
        << with_nuls(QStringLiteral("a~b~~"))
        << QStringList{
               QStringLiteral("Null Bytes | Found 3 null bytes (possible binary data) | 3")};
    QTest::newRow("only CR LF is not mixed") << QStringLiteral("a\r\nb\r\n") << QStringList();
    QTest::newRow("only lone CR is not mixed") << QStringLiteral("a\rb\r") << QStringList();
    // The final 2 counts the CR LF pairs only; the three LFs appear in the description but not in
    // the count.
    QTest::newRow("CR LF and LF") << QStringLiteral("a\r\nb\nc\r\nd\n\n")
                                  << QStringList{QStringLiteral(
                                         "Mixed Line Endings | CRLF: 2, LF: 3, CR: 0 | 2")};
    QTest::newRow("LF and lone CR count the CRs")
        << QStringLiteral("a\rb\nc\r\r")
        << QStringList{QStringLiteral("Mixed Line Endings | CRLF: 0, LF: 1, CR: 3 | 3")};
    QTest::newRow("CR CR LF is one pair and one lone CR")
        << QStringLiteral("a\r\r\n")
        << QStringList{QStringLiteral("Mixed Line Endings | CRLF: 1, LF: 0, CR: 1 | 2")};
    // The two emoji take four units, so U+0A05 is at unit 6 but is the fifth code point, position
    // 4 counted from 0. The three characters stand side by side, yet come from three different
    // scripts, so they form no word.
    QTest::newRow("suspicious position counts code points, not units")
        << QStringLiteral("\U0001F600\U0001F600xy\u0A05\uAC00\u0D05z")
        << QStringList{QStringLiteral("Suspicious Characters | Found 3 characters that may be "
                                      "encoding artifacts at positions like 4 | 3")};
    // U+D7AF is the last code unit of the Hangul range, so this row checks the upper edge of the
    // range together with the limit of 200.
    QTest::newRow("199 scattered Hangul syllables are still listed")
        << repeat(QStringLiteral("a\uD7AF"), 199) + QLatin1Char('a')
        << QStringList{QStringLiteral("Suspicious Characters | Found 199 characters that may be "
                                      "encoding artifacts at positions like 1 | 199")};
    QTest::newRow("200 scattered Hangul syllables are no issue")
        << repeat(QStringLiteral("a\uAC00"), 200) + QLatin1Char('a') << QStringList();
    // The position is that of the first hit only: U+AC00 comes after "Hel", at 3.
    QTest::newRow("a UTF-16 misread among Latin text is still found")
        << QStringLiteral("Hel\uAC00lo wo\u0D0Arld 1\u0A2A2")
        << QStringList{QStringLiteral("Suspicious Characters | Found 3 characters that may be "
                                      "encoding artifacts at positions like 3 | 3")};
    QTest::newRow("Korean words are letters")
        << QStringLiteral("\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8\uC785\uB2C8\uB2E4.")
        << QStringList();
    // The first syllable stands alone between the start and a space. The two-syllable word after
    // it shows that the text is Korean.
    QTest::newRow("a one-syllable Korean word is a letter")
        << QStringLiteral("\uC218 \uC788\uB2E4") << QStringList();
    QTest::newRow("a Korean particle after a Latin word is a letter")
        << QStringLiteral("Python\uC744 \uC124\uCE58") << QStringList();
    // The start of this text is like the scattered syllables above, which are listed. Here the
    // word at the end makes the difference, so a syllable cannot be judged by its neighbours
    // alone.
    QTest::newRow("a text in Korean holds its letters, even between Latin letters")
        << QStringLiteral("a\uAC00b \uD55C\uAD6D\uC5B4") << QStringList();
    QTest::newRow("Malayalam words are letters")
        << QStringLiteral("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 \u0D2D\u0D3E\u0D37")
        << QStringList();
    QTest::newRow("Gurmukhi words are letters")
        << QStringLiteral("\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40 \u0A2D\u0A3E\u0A36\u0A3E")
        << QStringList();
    QTest::newRow("200 Hangul syllables are no issue")
        << repeat(QStringLiteral("\uAC00"), 200) << QStringList();
    QTest::newRow("250 Hangul syllables are no issue")
        << repeat(QStringLiteral("\uAC01"), 250) << QStringList();
    // Each character is one step outside a range: 0A00 to 0A7F, 0D00 to 0D7F and AC00 to D7AF.
    // Widening a range by one at either end breaks this row.
    QTest::newRow("just outside the ranges is not suspicious")
        << QStringLiteral("\u09FF\u0A80\u0CFF\u0D80\uABFF\uD7B0") << QStringList();
    QTest::newRow("leading mark counted once, however many follow")
        << QStringLiteral("\uFEFFa\uFEFFb")
        << QStringList{QStringLiteral("UTF-8 BOM | File starts with byte order mark | 1")};
    QTest::newRow("a mark further in is no issue") << QStringLiteral("a\uFEFF") << QStringList();
    // The close-quote pattern is the first two characters of the apostrophe, so each apostrophe
    // counts for both. No wrong decoding is named, because the repair replaces these by the
    // pattern table before it tries the reversals.
    QTest::newRow("three apostrophes give the close-quote issue too")
        << repeat(QStringLiteral("it\u00E2\u20AC\u2122s "), 3)
        << QStringList{QStringLiteral("Mojibake | Smart apostrophe misencoded: 3 instances of "
                                      "\"\u00E2\u20AC\u2122\" | 3"),
                       QStringLiteral("Mojibake | Smart quote (close) misencoded: 3 instances of "
                                      "\"\u00E2\u20AC\" | 3")};
    // U+009D continues the close-quote sequence, so the repair leaves it to the reversals, and
    // that is the one place of the last line. The close-quote pattern counts 2 because it also
    // begins the open quote.
    QTest::newRow("open quote and its close quote")
        << QStringLiteral("\u00E2\u20AC\u0153Hi\u00E2\u20AC\u009D")
        << QStringList{QStringLiteral("Mojibake | Smart quote (open) misencoded: 1 instances of "
                                      "\"\u00E2\u20AC\u0153\" | 1"),
                       QStringLiteral("Mojibake | Smart quote (close) misencoded: 2 instances of "
                                      "\"\u00E2\u20AC\" | 2"),
                       QStringLiteral("Mojibake | UTF-8 read as Windows-1252: 1 place | 1")};
    // Each Cyrillic letter is two bytes in UTF-8 and was read as two characters. Six letters
    // before the comma and three after it make 9 places.
    QTest::newRow("Cyrillic read as Windows-1251")
        << QStringLiteral("\u0420\u045F\u0421\u0402\u0420\u0451\u0420\u0406\u0420\u00B5"
                          "\u0421\u201A, \u0420\u0458\u0420\u0451\u0421\u0402!")
        << QStringList{QStringLiteral("Mojibake | UTF-8 read as Windows-1251: 9 places | 9")};
    // Four characters stand for one accented letter: the first reversal turns C3 83 C2 A9 into
    // U+00C3 U+00A9, the second turns that into U+00E9. This counts as one place, not two. The
    // table patterns find nothing, since their two characters are not next to each other yet.
    QTest::newRow("Windows-1252 twice over")
        << QStringLiteral("caf\u00C3\u0192\u00C2\u00A9 cr\u00C3\u0192\u00C2\u00A8me")
        << QStringList{QStringLiteral("Mojibake | UTF-8 read as Windows-1252 twice: 2 places | 2")};
    QTest::newRow("the three accents")
        << QStringLiteral("caf\u00C3\u00A9 p\u00C3\u00A8re \u00C3 la")
        << QStringList{
               QStringLiteral("Mojibake | Accented \u00E9 misencoded: 1 instances of "
                              "\"\u00C3\u00A9\" | 1"),
               QStringLiteral("Mojibake | Accented \u00E8 misencoded: 1 instances of "
                              "\"\u00C3\u00A8\" | 1"),
               QStringLiteral(
                   "Mojibake | Accented \u00E0 misencoded: 1 instances of \"\u00C3 \" | 1")};
    // U+0A05 is at position 7 because the leading mark is counted as position 0. The pattern with
    // the space comes right after the mark, which is no capital, so it counts.
    QTest::newRow("every check, listed in check order")
        << with_nuls(QStringLiteral("\uFEFF\u00C3 \u00E2\u20AC\u2122x\u0A05y\r\n\n\u0A0D\u0D00~"))
        << QStringList{
               QStringLiteral("UTF-16 CRLF Artifact | Found 1 instances of \u0A0D\u0D00 (UTF-16 "
                              "line endings read as UTF-8) | 1"),
               QStringLiteral("Null Bytes | Found 1 null bytes (possible binary data) | 1"),
               QStringLiteral("Mixed Line Endings | CRLF: 1, LF: 1, CR: 0 | 1"),
               QStringLiteral("Suspicious Characters | Found 1 characters that may be encoding "
                              "artifacts at positions like 7 | 1"),
               QStringLiteral("UTF-8 BOM | File starts with byte order mark | 1"),
               QStringLiteral("Mojibake | Smart apostrophe misencoded: 1 instances of "
                              "\"\u00E2\u20AC\u2122\" | 1"),
               QStringLiteral("Mojibake | Smart quote (close) misencoded: 1 instances of "
                              "\"\u00E2\u20AC\" | 1"),
               QStringLiteral(
                   "Mojibake | Accented \u00E0 misencoded: 1 instances of \"\u00C3 \" | 1")};
}

void TestEncodingIssues::detect()
{
    QFETCH(QString, text);
    QFETCH(QStringList, issues);
    QCOMPARE(describe(encoding_issues::detect(text)), issues);
}

void TestEncodingIssues::detect_matches_whole_text_counts_data()
{
    // Small alphabets make the sequences come up by chance many times in a few hundred short
    // texts, both whole and cut off.
    QTest::addColumn<QList<char16_t>>("alphabet");
    QTest::newRow("line endings, NULs and marker halves")
        << QList<char16_t>{u'a', u'\r', u'\n', 0, 0x0A0D, 0x0D00, 0xFEFF};
    QTest::newRow("halves of the mojibake sequences")
        << QList<char16_t>{u'a', u' ', 0xE2, 0x20AC, 0x2122, 0x0153, 0xC3, 0xA9, 0xA8};
    // U+0A7F, U+0D7F and U+D7AF are the last units of their ranges, and U+D7B0 is the first one
    // outside. The surrogates make code point positions differ from unit positions.
    QTest::newRow("script ranges, their edges and surrogates") << QList<char16_t>{
        u'a', 0x0A00, 0x0A7F, 0x0A0D, 0x0D00, 0x0D7F, 0xAC00, 0xD7AF, 0xD7B0, 0xD83D, 0xDE00};
    QTest::newRow("everything at once") << QList<char16_t>{u'a',
                                                           u'\r',
                                                           u'\n',
                                                           0,
                                                           0x0A0D,
                                                           0x0D00,
                                                           0xFEFF,
                                                           0xE2,
                                                           0x20AC,
                                                           0x2122,
                                                           0xC3,
                                                           0xA9,
                                                           u' ',
                                                           0xAC00,
                                                           0xD83D,
                                                           0xDE00};
}

void TestEncodingIssues::detect_matches_whole_text_counts()
{
    QFETCH(QList<char16_t>, alphabet);
    // With a fixed seed each run sees the same texts, so a failure can be repeated. The generator
    // starts anew for each row.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 400; ++round) {
        const QString text = random_text(random, alphabet);
        const QStringList found = describe(encoding_issues::detect(text));
        const QStringList expected = reference(text);
        // The units are printed as hex, two bytes each in the byte order of the machine, because
        // NULs and lone surrogates would not survive as text. This must come before the
        // comparison, which leaves the function when it fails.
        if (found != expected)
            qWarning("text: %s",
                     qPrintable(QString::fromLatin1(
                         QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                             .toHex())));
        QCOMPARE(found, expected);
    }
}

void TestEncodingIssues::patterns_across_block_boundaries_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("marker pair") << marker;
    // A CR LF alone would be no issue; the LF before it makes the endings mixed.
    QTest::newRow("CR LF between LFs") << QStringLiteral("\n\r\n");
    QTest::newRow("apostrophe") << apostrophe;
    QTest::newRow("open quote") << open_quote;
    QTest::newRow("accented a") << QStringLiteral("\u00C3 ");
    // The pair makes the reported position differ from the unit index: with no padding U+AC00 is
    // at unit 3 and position 2.
    QTest::newRow("surrogate pair before a scattered Hangul syllable")
        << QStringLiteral("\U0001F600x\uAC00y");
}

// The scan looks at eight units at a time; wherever a sequence falls, it must count the same.
void TestEncodingIssues::patterns_across_block_boundaries()
{
    QFETCH(QString, piece);
    for (int offset = 0; offset < 20; ++offset) {
        // The front padding moves the piece through all eight places in a block, more than twice
        // over. The tail is 0 to 6 units long, so at offsets 0, 7 and 14 the piece ends the text.
        // The padding is in small letters, since a capital before the accented a would rule it
        // out.
        const QString text = QString(offset, QLatin1Char('x')) + piece + QString(offset % 7, u'y');
        QCOMPARE(describe(encoding_issues::detect(text)), reference(text));
        // Two empty lists would be equal too, so this makes sure that the piece was found.
        QVERIFY(!encoding_issues::detect(text).isEmpty());
    }
}

void TestEncodingIssues::misread_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kinds");
    // Holds the source character of each of the six patterns: the apostrophe, both double quotes
    // and the three accented letters.
    const QString quoted = QStringLiteral("It\u2019s \u201Cdone\u201D, caf\u00E9 \u00E0 la "
                                          "m\u00E8re.\n");
    QTest::newRow("UTF-8 opened as Windows-1252: every pattern")
        << loaded_as(quoted, "utf-8", "cp1252") << QStringList(6, QStringLiteral("Mojibake"));
    QTest::newRow("UTF-8 opened as Latin-1: the accents; the quotes lose their C1 bytes")
        << loaded_as(quoted, "utf-8", "latin-1") << QStringList(3, QStringLiteral("Mojibake"));
    QTest::newRow("UTF-8 with mark opened as Windows-1252: the accent, and the mark as \"ï»¿\"")
        << loaded_as(QStringLiteral("caf\u00E9"), "utf-8-sig", "cp1252")
        << QStringList(2, QStringLiteral("Mojibake"));
    // None of the six patterns occurs here, so the one issue comes from the reversal alone.
    QTest::newRow("UTF-8 Cyrillic opened as Windows-1252")
        << loaded_as(QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442"), "utf-8", "cp1252")
        << QStringList{QStringLiteral("Mojibake")};
    QTest::newRow("UTF-16 with mark decoded as UTF-16 little-endian")
        << decoded_as(QStringLiteral("plain\n"), "utf-16", "utf-16-le")
        << QStringList{QStringLiteral("UTF-8 BOM")};
    // Each of the eight ASCII characters is followed by a zero byte, which is valid UTF-8 for a
    // NUL.
    QTest::newRow("ASCII in UTF-16 decoded as UTF-8 is full of NULs")
        << decoded_as(QStringLiteral("one\ntwo\n"), "utf-16-le", "utf-8")
        << QStringList{QStringLiteral("Null Bytes")};
    // The halves are decoded apart and then joined, which gives one LF and two CR LF in one text.
    QTest::newRow("Windows lines decoded after Unix lines")
        << decoded_as(QStringLiteral("unix\n"), "utf-8", "utf-8")
               + decoded_as(QStringLiteral("dos\r\nlines\r\n"), "cp1252", "cp1252")
        << QStringList{QStringLiteral("Mixed Line Endings")};
    // The bytes 61 00 read the other way round are U+6100, an ordinary Chinese character outside
    // the watched ranges.
    QTest::newRow("UTF-16 little-endian decoded big-endian: CJK, no issue")
        << decoded_as(QStringLiteral("abc"), "utf-16-le", "utf-16-be") << QStringList();
}

// Text garbled the way it happens: encoded with one codec, decoded with another.
void TestEncodingIssues::misread_text()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kinds);
    QStringList found;
    // Only the kinds and their number are compared here; descriptions and counts are pinned by
    // detect().
    for (const EncodingIssue &issue : encoding_issues::detect(text))
        found.append(issue.kind);
    QCOMPARE(found, kinds);
}

void TestEncodingIssues::row_and_details_text()
{
    // A count of 12 lies between 11 and 50, so the row must carry the warning mark. The details
    // show the count itself and no mark.
    const EncodingIssue issue{QStringLiteral("Null Bytes"),
                              QStringLiteral("Found 12 null bytes (possible binary data)"),
                              12};
    QCOMPARE(encoding_issues::row_text(issue),
             QStringLiteral("\U0001F7E1 Null Bytes: Found 12 null bytes (possible binary data)"));
    QCOMPARE(encoding_issues::details_text(issue),
             QStringLiteral("Null Bytes\n\nFound 12 null bytes (possible binary data)\n\n"
                            "Occurrences: 12"));
}

void TestEncodingIssues::report_of_one_issue()
{
    const QString text = QStringLiteral("a") + QChar(0) + QChar(0) + QChar(0);
    const QString report
        = encoding_issues::report(QStringLiteral("notes.txt"), encoding_issues::detect(text));
    const QStringList lines = report.split(QLatin1Char('\n'));
    // An extra line break at the end would add an empty tenth line, so the number of lines is
    // checked before their text.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines,
             (QStringList{QStringLiteral("ENCODING DIAGNOSTICS REPORT"),
                          QStringLiteral("File: notes.txt"),
                          QString(60, QLatin1Char('=')),
                          QString(),
                          QStringLiteral("[INFO] Null Bytes"),
                          QStringLiteral("  Found 3 null bytes (possible binary data)"),
                          QString(),
                          QString(60, QLatin1Char('=')),
                          QStringLiteral("Total issues: 1")}));
    QVERIFY(!report.endsWith(QLatin1Char('\n')));
}

void TestEncodingIssues::report_of_several_issues()
{
    // The counts 51, 1 and 11 give critical, info and warning. The report keeps the order of the
    // list instead of sorting by severity, and its total is the number of issues, 3, not the sum
    // of their counts.
    const QList<EncodingIssue> issues = {
        {QStringLiteral("Mojibake"), QStringLiteral("d1"), 51},
        {QStringLiteral("UTF-8 BOM"), QStringLiteral("d2"), 1},
        {QStringLiteral("Suspicious Characters"), QStringLiteral("d3"), 11},
    };
    QCOMPARE(encoding_issues::report(QStringLiteral("Untitled"), issues),
             QStringLiteral("ENCODING DIAGNOSTICS REPORT\nFile: Untitled\n%1\n\n"
                            "[CRITICAL] Mojibake\n  d1\n\n"
                            "[INFO] UTF-8 BOM\n  d2\n\n"
                            "[WARNING] Suspicious Characters\n  d3\n\n"
                            "%1\nTotal issues: 3")
                 .arg(QString(60, QLatin1Char('='))));
}

// The .moc file has to be included after the class, because a class with Q_OBJECT in a source file
// has its generated code compiled along with it.
VEXLIN_TEST_MAIN_CORE(TestEncodingIssues)
#include "tst_encodingissues.moc"
