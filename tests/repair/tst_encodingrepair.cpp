// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/textcodec.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// '~' stands for U+0000, which a string literal cannot hold readably.
QString with_nuls(QString text)
{
    return text.replace(QLatin1Char('~'), QChar(0));
}

const QString marker = QStringLiteral("\u0A0D\u0D00");

struct Reference
{
    QString text;
    QStringList lines;
};

// The six steps as six whole-text operations, each on the result of the one before.
Reference reference(QString t)
{
    QStringList lines;
    if (const qsizetype n = t.count(marker)) {
        t.replace(marker, QString());
        lines.append(QStringLiteral("Removed %1 UTF-16 CRLF artifacts (%2)")
                         .arg(QString::number(n), marker));
    }
    if (t.startsWith(QChar(0xFEFF))) {
        t.remove(0, 1);
        lines.append(QStringLiteral("Removed UTF-8 BOM"));
    }
    if (const qsizetype n = t.count(QChar(0))) {
        t.remove(QChar(0));
        lines.append(QStringLiteral("Removed %1 null bytes").arg(n));
    }
    if (t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines.append(QStringLiteral("Normalized line endings to LF (Unix style)"));
    }
    for (const auto &pattern : encoding_issues::mojibake_patterns()) {
        if (const qsizetype n = t.count(pattern.pattern)) {
            t.replace(pattern.pattern, pattern.replacement);
            lines.append(QStringLiteral("Fixed %1 mojibake: %2 \u2192 %3")
                             .arg(QString::number(n), pattern.pattern, pattern.replacement));
        }
    }
    qsizetype hangul = 0;
    for (QChar c : std::as_const(t))
        hangul += c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF;
    if (hangul > 0 && hangul < 50) {
        t.removeIf([](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF; });
        lines.append(QStringLiteral("Removed %1 suspicious characters (likely encoding artifacts)")
                         .arg(hangul));
    }
    return {t, lines};
}

QString random_text(QRandomGenerator &random, const QList<char16_t> &alphabet, int max_length)
{
    QString text;
    const int length = int(random.bounded(max_length));
    for (int i = 0; i < length; ++i)
        text.append(QChar(alphabet[random.bounded(int(alphabet.size()))]));
    return text;
}

QString hex(const QString &text)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex(' '));
}

QString decoded_as(const QString &original, const char *written_as, const char *read_as)
{
    const QByteArray bytes = *text_codec::encode(original, QLatin1String(written_as));
    return text_codec::decode(bytes, QLatin1String(read_as))->text;
}

} // namespace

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
    void lengths_count_code_points();
    void shared_input_stays_as_it_was();
    void summary_text();
    void edits_between_data();
    void edits_between();
};

void TestEncodingRepair::repair_data()
{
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
    QTest::newRow("a pair that removal brings together stays, as one replace-all leaves it")
        << QStringLiteral("\u0A0D\u0A0D\u0D00\u0D00") << QStringLiteral("\u0A0D\u0D00")
        << QStringList{QStringLiteral("Removed 1 UTF-16 CRLF artifacts (\u0A0D\u0D00)")};
    QTest::newRow("only the first of two marks")
        << QStringLiteral("\uFEFFa\uFEFFb") << QStringLiteral("a\uFEFFb")
        << QStringList{QStringLiteral("Removed UTF-8 BOM")};
    QTest::newRow("a mark behind leading marker pairs is leading too")
        << QStringLiteral("\u0A0D\u0D00\u0A0D\u0D00\uFEFFx") << QStringLiteral("x")
        << QStringList{QStringLiteral("Removed 2 UTF-16 CRLF artifacts (\u0A0D\u0D00)"),
                       QStringLiteral("Removed UTF-8 BOM")};
    QTest::newRow("a mark behind a NUL is not leading yet")
        << with_nuls(QStringLiteral("~\uFEFFx")) << QStringLiteral("\uFEFFx")
        << QStringList{QStringLiteral("Removed 1 null bytes")};
    QTest::newRow("NULs") << with_nuls(QStringLiteral("~a~~b")) << QStringLiteral("ab")
                          << QStringList{QStringLiteral("Removed 3 null bytes")};
    QTest::newRow("CR LF and lone CR")
        << QStringLiteral("a\r\nb\rc\r\r\n") << QStringLiteral("a\nb\nc\n\n")
        << QStringList{QStringLiteral("Normalized line endings to LF (Unix style)")};
    QTest::newRow("a NUL between CR and LF goes first, so they pair")
        << with_nuls(QStringLiteral("a\r~\nb")) << QStringLiteral("a\nb")
        << QStringList{QStringLiteral("Removed 1 null bytes"),
                       QStringLiteral("Normalized line endings to LF (Unix style)")};
    QTest::newRow("three apostrophes: one line, the close quote finds nothing left")
        << QStringLiteral("it\u00E2\u20AC\u2122s, they\u00E2\u20AC\u2122re, we\u00E2\u20AC\u2122d")
        << QStringLiteral("it's, they're, we'd")
        << QStringList{QStringLiteral("Fixed 3 mojibake: \u00E2\u20AC\u2122 \u2192 '")};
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
    QTest::newRow("a Hangul syllable inside a sequence goes only after the mojibake step")
        << QStringLiteral("\u00E2\uAC00\u20AC\u2122") << QStringLiteral("\u00E2\u20AC\u2122")
        << QStringList{
               QStringLiteral("Removed 1 suspicious characters (likely encoding artifacts)")};
    QTest::newRow("30 Hangul syllables go")
        << QStringLiteral("x") + QStringLiteral("\uAC00").repeated(30) << QStringLiteral("x")
        << QStringList{
               QStringLiteral("Removed 30 suspicious characters (likely encoding artifacts)")};
    QTest::newRow("49 Hangul syllables go")
        << QStringLiteral("\uD7AF").repeated(49) << QString()
        << QStringList{
               QStringLiteral("Removed 49 suspicious characters (likely encoding artifacts)")};
    QTest::newRow("50 Hangul syllables stay")
        << QStringLiteral("\uAC00").repeated(50) << QStringLiteral("\uAC00").repeated(50)
        << QStringList();
    QTest::newRow("Gurmukhi and Malayalam are never removed")
        << QStringLiteral("\u0A05\u0D05\u0A0D") << QStringLiteral("\u0A05\u0D05\u0A0D")
        << QStringList();
}

void TestEncodingRepair::repair()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QFETCH(QStringList, lines);
    const encoding_repair::Repaired result = encoding_repair::repair(text);
    QCOMPARE(result.text, repaired);
    QCOMPARE(result.lines, lines);
    QCOMPARE(result.changed(), result.text != text);
}

void TestEncodingRepair::repair_matches_step_by_step_data()
{
    QTest::addColumn<QList<char16_t>>("alphabet");
    QTest::addColumn<int>("max_length");
    QTest::newRow("removals next to line endings")
        << QList<char16_t>{u'a', u'\r', u'\n', 0, 0x0A0D, 0x0D00, 0xFEFF} << 40;
    QTest::newRow("mojibake halves with NULs and Hangul between them")
        << QList<char16_t>{u'a', u' ', 0, 0xE2, 0x20AC, 0x2122, 0x0153, 0xC3, 0xA9, 0xA8, 0xAC00}
        << 40;
    QTest::newRow("long texts cross the eight-unit blocks")
        << QList<char16_t>{u'a',   u'b', u'c',   u'd',   u'e', u'\r', u'\n', 0,      0x0A0D, 0x0D00,
                           0xFEFF, 0xE2, 0x20AC, 0x2122, 0xC3, 0xA9,  u' ',  0xAC00, 0xD83D, 0xDE00}
        << 300;
}

void TestEncodingRepair::repair_matches_step_by_step()
{
    QFETCH(QList<char16_t>, alphabet);
    QFETCH(int, max_length);
    QRandomGenerator random(77);
    for (int round = 0; round < 500; ++round) {
        const QString text = random_text(random, alphabet, max_length);
        const Reference expected = reference(text);
        const encoding_repair::Repaired found = encoding_repair::repair(text);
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
    const QString quoted = QStringLiteral("It\u2019s \u201Cdone\u201D\r\ncaf\u00E9 p\u00E8re\r\n");
    QTest::newRow("UTF-8 decoded as Windows-1252: quotes turn plain, accents come back")
        << decoded_as(quoted, "utf-8", "cp1252")
        << QStringLiteral("It's \"done\"\uFFFD\ncaf\u00E9 p\u00E8re\n");
    QTest::newRow("ASCII in UTF-16 decoded as UTF-8: the NULs go")
        << decoded_as(QStringLiteral("one\r\ntwo"), "utf-16-le", "utf-8")
        << QStringLiteral("one\ntwo");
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

void TestEncodingRepair::lengths_count_code_points()
{
    const QString text = with_nuls(QStringLiteral("\U0001F600\U0001F600~\u00C3\u00A9"));
    const encoding_repair::Repaired result = encoding_repair::repair(text);
    QCOMPARE(result.old_length, qsizetype(5));
    QCOMPARE(result.new_length, qsizetype(3));
    QCOMPARE(result.text, QStringLiteral("\U0001F600\U0001F600\u00E9"));
}

void TestEncodingRepair::shared_input_stays_as_it_was()
{
    const QString text = with_nuls(QStringLiteral("a~b\r\n"));
    const QString copy = text;
    const encoding_repair::Repaired result = encoding_repair::repair(copy);
    QCOMPARE(result.text, QStringLiteral("ab\n"));
    QCOMPARE(copy, text);
    QCOMPARE(copy.size(), qsizetype(5));
}

void TestEncodingRepair::summary_text()
{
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
    QTest::newRow("two lines of four changed: two edits")
        << QStringLiteral("a\ncaf\u00C3\u00A9\nb\nx\u0000y\n")
        << QStringLiteral("a\ncaf\u00E9\nb\nxy\n") << 2;
    QTest::newRow("the last line, without a line break")
        << QStringLiteral("a\nb\u0000") << QStringLiteral("a\nb") << 1;
    QTest::newRow("a line removed: one edit between the common ends")
        << QStringLiteral("a\nb\nc\nd") << QStringLiteral("a\nc\nd") << 1;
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
    QCOMPARE(found.ranges.size(), found.texts.size());
    QCOMPARE(int(found.ranges.size()), edits);
    QString made = before;
    for (qsizetype i = found.ranges.size() - 1; i >= 0; --i) {
        const auto [offset, length] = found.ranges.at(i);
        if (i > 0)
            QVERIFY(found.ranges.at(i - 1).first + found.ranges.at(i - 1).second <= offset);
        QVERIFY(!(offset > 0 && made.at(offset - 1).isHighSurrogate()));
        made.replace(offset, length, found.texts.at(i));
    }
    QCOMPARE(made, after);
}

VEXLIN_TEST_MAIN_CORE(TestEncodingRepair)
#include "tst_encodingrepair.moc"
