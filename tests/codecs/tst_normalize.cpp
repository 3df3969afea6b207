// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "normalizereference.h"

#include "testenv.h"
#include "texts.h"

#include <random>

using test_texts::code_units;
using test_texts::units;

namespace {

using normalize_reference::aggressive_by_definition;
using normalize_reference::nine_steps;

// Random texts over the characters either cleaning treats specially, with long plain runs now
// and then so that both the vector and the per-character paths are taken.
QList<QString> random_texts()
{
    // Next to the characters that are removed or replaced stand their neighbours that stay, such
    // as U+200A, U+200E and U+FEFE, so a range that is off by one shows up. The two surrogates are
    // drawn separately, which gives lone ones as well as pairs. U+0645 and U+0301 are a letter and
    // a mark that a joiner may stand between; U+00AB is punctuation, which it may not.
    const QList<char16_t> alphabet
        = {u'a',   u' ',   u'\t',  u'\n',  u'\r',  0x00,   0x01,   0x08,   0x0B,
           0x0C,   0x0E,   0x1F,   0x7E,   0x7F,   0x80,   0x85,   0x9F,   0xA0,
           0xA1,   0xE9,   0x200A, 0x200B, 0x200C, 0x200D, 0x200E, 0x2028, 0xFEFF,
           0xFEFE, 0xD83D, 0xDE00, 0xFFFD, 0x0645, 0x0301, 0x00AB};
    // The seed is fixed and the output of mt19937 is laid down by the C++ standard, so the texts
    // are the same on every run. Plain remainders keep that true, where the library's
    // distributions may differ between implementations.
    std::mt19937 random(99);
    QList<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int length = int(random() % 48);
        for (int j = 0; j < length; ++j) {
            // About one step in eight adds a run of 0 to 19 plain letters instead of one
            // character, so a text can grow well past the 47 steps.
            if (random() % 8 == 0)
                text += QString(int(random() % 20), u'x');
            else
                text += QChar(alphabet[qsizetype(random() % alphabet.size())]);
        }
        texts << text;
    }
    return texts;
}

} // namespace

// Holds two cleanings to fixed rows and to slow reference versions: normalize_line_endings against
// nine_steps, clean_text_aggressive against aggressive_by_definition. Further slots check what
// happens to the buffer: unchanged text comes back shared, a shared input is not written to, and a
// text handed over by its only owner is cleaned where it lies. The last slots check the ASCII
// shortcut, which must give the same result as detecting, decoding and normalising.
class TestNormalize : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void normalize_equals_nine_steps();
    void aggressive_data();
    void aggressive();
    void aggressive_equals_definition();
    void unchanged_text_is_shared_data();
    void unchanged_text_is_shared();
    void shared_input_is_left_alone_data();
    void shared_input_is_left_alone();
    void unshared_text_is_cleaned_in_its_own_buffer();
    void normalised_ascii_data();
    void normalised_ascii();
    void normalised_ascii_needs_no_detection_or_normalisation();
};

// Each row is run through both the fast function and the reference, so an expected value has to
// hold for both.
void TestNormalize::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("nothing to change") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
    QTest::newRow("CR LF becomes LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("lone CR between letters") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("CR CR LF gives two LFs")
        << QStringLiteral("a\r\r\nb") << QStringLiteral("a\n\nb");
    // Only CR followed by LF is a pair. Here the LF stays and the CR after it becomes a second LF.
    QTest::newRow("LF CR gives two LFs") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("CR at the end") << QStringLiteral("a\r") << QStringLiteral("a\n");
    // The CR is followed by U+200B when breaks are paired, so it turns into an LF of its own; the
    // zero-width space then goes and the original LF remains, which makes two.
    QTest::newRow("CR, zero-width space, LF: the removal comes too late to pair them")
        << units({u'a', u'\r', 0x200B, u'\n'}) << QStringLiteral("a\n\n");
    QTest::newRow("no-break space between letters becomes a space")
        << units({u'a', 0xA0, u'b'}) << QStringLiteral("a b");
    QTest::newRow("zero-width characters between ASCII letters and U+FEFF vanish")
        << units({0xFEFF, u'a', 0x200B, u'b', 0x200C, u'c', 0x200D, 0xFEFF})
        << QStringLiteral("abc");
    QTest::newRow("UTF-16 read as UTF-8 leaves NULs, which go")
        << units({u'A', 0, u'B', 0, u'\n', 0}) << QStringLiteral("AB\n");
    QTest::newRow("controls 01-08, 0B, 0E-1F removed; TAB, LF and form feed kept")
        << units({1, 8, u'\t', u'\n', 0x0B, 0x0C, 0x0E, 0x1B, 0x1F, u'z'})
        << units({u'\t', u'\n', 0x0C, u'z'});
    QTest::newRow("form feeds between Python functions stay as page breaks")
        << QStringLiteral("def a():\n    pass\n\f\ndef b():\n    pass\n")
        << QStringLiteral("def a():\n    pass\n\f\ndef b():\n    pass\n");
    // Eight units repeated 20 times put a form feed into each group of eight, so a vector path
    // that takes it for a removable control fails at once.
    QTest::newRow("form feeds in every vector of a long text")
        << QStringLiteral("abcdefg\f").repeated(20) << QStringLiteral("abcdefg\f").repeated(20);
    QTest::newRow("DEL and C1 controls U+007F-U+009F removed")
        << units({0x7E, 0x7F, 0x80, 0x85, 0x9F, 0xA1}) << units({0x7E, 0xA1});
    QTest::newRow("neighbours of removed characters kept")
        << units({0x200A, 0x200E, 0x2028, 0xFEFE, 0xFFFD})
        << units({0x200A, 0x200E, 0x2028, 0xFEFE, 0xFFFD});
    // Joiners: kept between two letters, marks, numbers or symbols above U+007F, else removed.
    const QString persian = units({0x0645, 0x06CC, 0x200C, 0x062E, 0x0648, 0x0627, 0x0647, 0x0645});
    QTest::newRow("ZWNJ inside a Persian word stays") << persian << persian;
    // The units next to each joiner are halves of surrogate pairs. They have to be read as whole
    // code points, because a lone surrogate does not hold a joiner.
    const QString family = units({0xD83D, 0xDC68, 0x200D, 0xD83D, 0xDC69, 0x200D, 0xD83D, 0xDC67});
    QTest::newRow("ZWJ between emoji, surrogate pairs on both sides, stays") << family << family;
    const QString heart_on_fire = units({0x2764, 0xFE0F, 0x200D, 0xD83D, 0xDD25});
    QTest::newRow("ZWJ after a variation selector (a mark) stays")
        << heart_on_fire << heart_on_fire;
    const QString devanagari = units({0x0915, 0x094D, 0x200D, 0x0937});
    QTest::newRow("ZWJ after a Devanagari virama stays") << devanagari << devanagari;
    QTest::newRow("ZWNJ and ZWJ between ASCII letters removed")
        << units({u'a', 0x200C, u'b', 0x200D, u'c'}) << QStringLiteral("abc");
    QTest::newRow("joiners at the start and at the end removed")
        << units({0x200C, 0x0645, 0x200D}) << units({0x0645});
    QTest::newRow("joiners next to white space removed")
        << units({0x0645, u' ', 0x200C, 0x062E, 0x200D, u'\n', 0x0645, 0x200C, u'\t'})
        << units({0x0645, u' ', 0x062E, u'\n', 0x0645, u'\t'});
    QTest::newRow("joiner next to a no-break space removed, the space stays")
        << units({0x0645, 0x200C, 0xA0, 0x062E}) << units({0x0645, u' ', 0x062E});
    // Being above U+007F is not enough: both neighbours are quotation marks, so the joiner goes.
    QTest::newRow("joiner between punctuation above U+007F removed")
        << units({0xAB, 0x200D, 0xBB}) << units({0xAB, 0xBB});
    QTest::newRow("joiner next to a lone surrogate removed")
        << units({0x0645, 0x200C, 0xD800}) << units({0x0645, 0xD800});
    // U+200B and U+FEFF are gone when the joiner is judged, so its neighbours are the letters 0645
    // and 062E and it stays.
    QTest::newRow("ZWNJ judged past a zero-width space removed before it")
        << units({0x0645, 0x200B, 0x200C, 0xFEFF, 0x062E}) << units({0x0645, 0x200C, 0x062E});
    // Unlike a zero-width space, a control still counts as the neighbour when the joiner is
    // judged, although it is removed as well.
    QTest::newRow("ZWNJ next to a removed control stays removed")
        << units({0x0645, 0x01, 0x200C, 0x062E}) << units({0x0645, 0x062E});
    // Both are judged on the text as it stood, so each has a joiner beside it. Judging the second
    // after dropping the first would wrongly keep it.
    QTest::newRow("two ZWNJ in a row both removed")
        << units({0x0645, 0x200C, 0x200C, 0x062E}) << units({0x0645, 0x062E});
    // ZWNJ is settled before ZWJ is judged: 200C sees 200D next to it and goes, then 200D sees
    // 0645 and 062E and stays.
    QTest::newRow("ZWNJ beside a ZWJ removed, the ZWJ then joins")
        << units({0x0645, 0x200C, 0x200D, 0x062E}) << units({0x0645, 0x200D, 0x062E});
    // Word and space make nine units, so the ZWNJ stands one place further in each block of eight
    // or sixteen, and 20 repeats bring it to every place in them.
    QTest::newRow("Persian words with ZWNJ in every vector of a long text")
        << (persian + QLatin1Char(' ')).repeated(20) << (persian + QLatin1Char(' ')).repeated(20);
    QTest::newRow("surrogate pair kept")
        << units({0xD83D, 0xDE00, 0xA0}) << units({0xD83D, 0xDE00, u' '});
    QTest::newRow("change after a long plain run")
        << QString(40, u'x') + QStringLiteral("\r\n") + QString(40, u'y')
        << QString(40, u'x') + QStringLiteral("\n") + QString(40, u'y');
    // Each block shrinks from eight units to seven, 160 to 140 in all, so the place written to
    // falls further behind the place read from with every block.
    QTest::newRow("removals in every vector of a long text")
        << QStringLiteral("abcdefg\x01").repeated(20) << QStringLiteral("abcdefg").repeated(20);
}

void TestNormalize::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(code_units(normalize_line_endings(text)), code_units(expected));
    // Holding the reference to the same rows keeps it from drifting unnoticed, since the random
    // comparison trusts its answers.
    QCOMPARE(code_units(nine_steps(text)), code_units(expected));
}

void TestNormalize::normalize_equals_nine_steps()
{
    for (const QString &text : random_texts()) {
        const QString expected = code_units(nine_steps(text));
        QVERIFY2(code_units(normalize_line_endings(text)) == expected,
                 qPrintable(code_units(text)));
        // The second call gets a text with a buffer of its own, handed over by std::move, so the
        // in-place path is compared as well as the copying one.
        QString unshared = text;
        unshared.detach();
        QVERIFY2(code_units(normalize_line_endings(std::move(unshared))) == expected,
                 qPrintable(QStringLiteral("in place: ") + code_units(text)));
    }
}

void TestNormalize::aggressive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    // This cleaning drops CR like other controls and does not turn it into LF, so the lines join;
    // normalize_line_endings makes "a\rb" into two lines instead.
    QTest::newRow("lone CR joins two lines")
        << QStringLiteral("one\rtwo") << QStringLiteral("onetwo");
    QTest::newRow("CR LF keeps its LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("TAB and LF kept, other controls removed")
        << units({0, u'\t', 7, u'\n', 7, 0x1B, 0x0B, u'a'}) << QStringLiteral("\t\na");
    QTest::newRow("DEL removed") << units({u'a', 0x7F, u'b'}) << QStringLiteral("ab");
    // Only controls below U+0020 and DEL are removed here. The C1 controls and zero-width
    // characters that the other cleaning takes out must stay.
    QTest::newRow("U+0085 and U+200B stay") << units({0x85, 0x200B}) << units({0x85, 0x200B});
    QTest::newRow("C1 controls, no-break space, U+200C, U+200D and U+FEFF stay")
        << units({0x80, 0x9F, 0xA0, 0x200C, 0x200D, 0xFEFF})
        << units({0x80, 0x9F, 0xA0, 0x200C, 0x200D, 0xFEFF});
    QTest::newRow("control after a long plain run")
        << QString(40, u'x') + QChar(7) + QString(40, u'y')
        << QString(40, u'x') + QString(40, u'y');
}

void TestNormalize::aggressive()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(code_units(clean_text_aggressive(text)), code_units(expected));
}

void TestNormalize::aggressive_equals_definition()
{
    for (const QString &text : random_texts()) {
        QVERIFY2(code_units(clean_text_aggressive(text))
                     == code_units(aggressive_by_definition(text)),
                 qPrintable(code_units(text)));
    }
}

void TestNormalize::unchanged_text_is_shared_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aggressive_too"); // false: the aggressive cleaning removes something
    QTest::newRow("plain ASCII lines")
        << QStringLiteral("def f():\n\treturn 1\n").repeated(10) << true;
    QTest::newRow("non-Latin text") << units({0x3042, 0x0416, 0xD83D, 0xDE00, 0xE9, u'\n'}) << true;
    QTest::newRow("Persian words with ZWNJ")
        << units({0x0645, 0x06CC, 0x200C, 0x062E, 0x0648, 0x0627, 0x0647, 0x0645, u'\n'})
               .repeated(10)
        << true;
    QTest::newRow("Python with form feeds, which the aggressive cleaning removes")
        << QStringLiteral("x = 1\n\f\ny = 2\n").repeated(10) << false;
}

void TestNormalize::unchanged_text_is_shared()
{
    QFETCH(QString, text);
    QFETCH(bool, aggressive_too);
    // isSharedWith compares buffers, not contents, so an equal copy would fail: text that needs no
    // change must not cost an allocation.
    QVERIFY(normalize_line_endings(text).isSharedWith(text));
    QCOMPARE(clean_text_aggressive(text).isSharedWith(text), aggressive_too);
}

// Each row must hold something that both cleanings change, because the test also requires both
// results to differ from the input.
void TestNormalize::shared_input_is_left_alone_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF lines") << QStringLiteral("one\r\ntwo\r\n").repeated(5);
    QTest::newRow("controls") << units({u'a', 7, 0x1B, u'b', 0xA0, 0x200B});
}

void TestNormalize::shared_input_is_left_alone()
{
    QFETCH(QString, text);
    // A plain assignment would share the buffer, and a stray write into it would then change this
    // copy too and go unseen.
    const QString before = QString(text.constData(), text.size()); // a deep copy
    QString shared = text;
    const QString normalized = normalize_line_endings(shared);
    const QString cleaned = clean_text_aggressive(shared);
    QCOMPARE(text, before);
    QCOMPARE(shared, before);
    QVERIFY(normalized != before);
    QVERIFY(cleaned != before);
}

void TestNormalize::unshared_text_is_cleaned_in_its_own_buffer()
{
    QString text = QStringLiteral("a longer line\r\n").repeated(1000);
    // Makes sure that this string is the only owner, which is the condition for working in its
    // buffer.
    text.detach();
    // constData does not detach, so this is the address that the cleaned text must still have. The
    // text shrinks from 15000 to 14000 units and therefore fits.
    const QChar *const buffer = text.constData();
    const QString normalized = normalize_line_endings(std::move(text));
    QCOMPARE(normalized, QStringLiteral("a longer line\n").repeated(1000));
    QCOMPARE(normalized.constData(), buffer);
}

// The column "ascii" means no byte from 80 up; "plain" means that normalising would change
// nothing. A row that is not ASCII is never plain.
void TestNormalize::normalised_ascii_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<bool>("plain");
    const QByteArray line = "def f(x):\treturn x ~ 1  # ok\n";
    QTest::newRow("empty") << QByteArray() << true << true;
    QTest::newRow("tab, LF, space to tilde") << line << true << true;
    // The long rows put the odd byte past the sixteen-byte steps and into the tail.
    QTest::newRow("long plain text") << line.repeated(50) << true << true;
    QTest::newRow("CR") << line.repeated(3) + "\r\n" << true << false;
    // The NUL is added as a counted byte, because a C string literal would end at it.
    QTest::newRow("NUL") << line + QByteArray(1, '\0') + line << true << false;
    QTest::newRow("vertical tab in a vector") << "\x0b" + line.repeated(2) << true << false;
    // Two lines make 58 bytes, three steps of sixteen cover 48, so the DEL at index 58 lies in the
    // tail.
    QTest::newRow("DEL in the tail") << line.repeated(2) + "\x7f" << true << false;
    QTest::newRow("byte 80, negative when signed") << line + "\x80" + line << false << false;
    QTest::newRow("UTF-8 mark") << "\xef\xbb\xbf" + line << false << false;
    QTest::newRow("byte FF in the tail") << QByteArray("\xff") << false << false;
    QTest::newRow("unit separator 1F") << line.repeated(4) + "\x1f" + line << true << false;
    QTest::newRow("form feed in a vector and in the tail, kept")
        << "\f" + line.repeated(2) + "\f" << true << true;
}

void TestNormalize::normalised_ascii()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ascii);
    QFETCH(bool, plain);
    const AsciiCheck check = check_ascii(bytes);
    QCOMPARE(check.ascii, ascii);
    QCOMPARE(check.normalised, plain);
    // Checked in pieces, as the loader reads: the same answer.
    AsciiCheck pieces;
    // Seventeen bytes make one sixteen-byte step and one tail byte in each full piece. For empty
    // input the loop does not run, so a default AsciiCheck must already say ASCII and normalised,
    // the neutral start for joining with &&.
    for (qsizetype at = 0; at < bytes.size(); at += 17)
        pieces = pieces
                 && check_ascii(
                     QByteArrayView(bytes).sliced(at, std::min<qsizetype>(17, bytes.size() - at)));
    QCOMPARE(pieces.ascii, ascii);
    QCOMPARE(pieces.normalised, plain);
}

// The loader skips detection for ASCII bytes that need no clean-up, and normalises other ASCII
// bytes that detection reads as UTF-8 before widening them: on random bytes over the characters
// that matter, nothing may come out differently from the long way.
void TestNormalize::normalised_ascii_needs_no_detection_or_normalisation()
{
    std::mt19937 random(20261215);
    // The length is given because the literal holds a NUL. The space after \xff is one of the 17
    // bytes and also ends the escape, which would otherwise swallow the "a".
    const QByteArray alphabet("\t\n\r\x00\x01\x1f\x7f\x80\xa0\xc2\xef\xff az~\f", 17);
    int ascii_seen = 0;
    int plain_seen = 0;
    for (int round = 0; round < 6000; ++round) {
        QByteArray bytes;
        // Long enough now and then for the sixteen-byte steps, mostly plain bytes.
        const int length = int(random() % (round % 4 ? 40 : 200));
        for (int i = 0; i < length; ++i)
            bytes += random() % 8 ? "a\tz \n~"[random() % 6]
                                  : alphabet[int(random() % alphabet.size())];
        const AsciiCheck check = check_ascii(bytes);
        if (!check.ascii)
            continue;
        // Plain bytes skip detection in the loader, so detection must have answered UTF-8 for
        // them.
        if (check.normalised)
            QCOMPARE(detect_encoding(bytes), QStringLiteral("utf-8"));
        else if (detect_encoding(bytes) != QLatin1String("utf-8"))
            continue; // NULs in the pattern of UTF-16 or UTF-32
        ++ascii_seen;
        plain_seen += check.normalised;
        // The long way: decode as UTF-8, then normalise. The in-place result is compared with this
        // for plain bytes too, which it must leave as they are.
        const QString expected
            = normalize_line_endings(text_codec::decode(bytes, QStringLiteral("utf-8"))->text);
        if (check.normalised)
            QCOMPARE(expected, QString::fromLatin1(bytes));
        QByteArray in_place = bytes;
        normalize_ascii_in_place(in_place);
        QCOMPARE(QString::fromLatin1(in_place), expected);
    }
    // Rounds that are not ASCII are skipped, so these floors keep the test from passing with
    // hardly anything compared.
    QVERIFY(ascii_seen > 1000);
    QVERIFY(plain_seen > 100);
}

VEXLIN_TEST_MAIN_CORE(TestNormalize)
#include "tst_normalize.moc"
