// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"
#include "codecs/textcodec.h"

#include "testenv.h"
#include "texts.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

using test_texts::code_units;
using test_texts::units;

namespace {

// A dash stands for no bytes, so a request line keeps its three fields separated by spaces even
// for empty input.
QByteArray hex_or_dash(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArrayLiteral("-") : bytes.toHex();
}

// Writes the units low byte first whatever the machine's own order, U+20AC as AC 20. Lone
// surrogates pass through unchanged, which an encoder would replace, so Python gets exactly the
// text that our encoder gets.
QByteArray utf16le_units(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The reverse of utf16le_units: AC 20 gives 20 shifted up, joined with AC, hence U+20AC. The casts
// to uchar keep bytes from 80 up from being extended with their sign. An odd byte at the end is
// ignored.
QString from_utf16le_units(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)));
    return text;
}

// Whether the UTF-16 payload of `bytes` (after the mark that "utf-16" drops) ends in a high
// surrogate followed by a single odd byte: the one case where Python's answer is not ours.
bool ends_in_cut_off_high_surrogate(const QByteArray &bytes, const QString &id)
{
    // For "utf-16" the mark decides the byte order and is cut off; without a mark the bytes are
    // read as little-endian, so big_endian stays false.
    QByteArray payload = bytes;
    bool big_endian = id == QLatin1String("utf-16-be");
    if (id == QLatin1String("utf-16")) {
        big_endian = bytes.startsWith("\xFE\xFF");
        if (big_endian || bytes.startsWith("\xFF\xFE"))
            payload = bytes.mid(2);
    } else if (id != QLatin1String("utf-16-le") && !big_endian) {
        // At this point big_endian is true only for "utf-16-be", so identifiers outside the UTF-16
        // family end here.
        return false;
    }
    // At least one whole unit and one odd byte are needed, so the length must be odd and no less
    // than three.
    const qsizetype n = payload.size();
    if (n < 3 || n % 2 == 0)
        return false;
    // The byte at n - 1 is the odd one, so the last whole unit is at n - 3 and n - 2. For 00 D8 41
    // in little-endian order that is D800, a high surrogate.
    const uchar first = uchar(payload[n - 3]);
    const uchar second = uchar(payload[n - 2]);
    return QChar::isHighSurrogate(char16_t(big_endian ? first << 8 | second : second << 8 | first));
}

// A named group of inputs that makes one test row per encoding. Rows pass the family by its index,
// so decode_families must return the same families in the same order on each call.
struct Family
{
    QString name;
    QList<QByteArray> cases;
};

// Byte strings where codecs tend to disagree, generated the same way on every run.
QList<Family> decode_families()
{
    // Called once per encoding while the requests are gathered and again by the tests. The answers
    // are found by the bytes themselves, so a case that came out differently on a later call would
    // have none.
    QList<Family> families;

    Family lone{QStringLiteral("every lone byte"), {}};
    for (int b = 0; b < 256; ++b)
        lone.cases << QByteArray(1, char(b));
    families << lone;

    std::mt19937 random(20240611);
    const QByteArray interesting = QByteArray::fromHex(
        "00410d0a7f80818f909d9fa0bfc0c1c2dfe0e1ecedeef0f1f4f5fffebbd8dbdcdf3d");
    Family noise{QStringLiteral("random bytes"), {}};
    // The list above supplies about half of the bytes and all 256 values the rest. The length runs
    // from 0 to 40, so empty input can occur too.
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes;
        const int length = int(random() % 41);
        for (int j = 0; j < length; ++j) {
            bytes.append(random() % 2 ? char(random() % 256)
                                      : interesting[qsizetype(random() % interesting.size())]);
        }
        noise.cases << bytes;
    }
    families << noise;

    Family cut{QStringLiteral("truncated sequences"), {}};
    const QList<QByteArray> whole = {QByteArray::fromHex("c3a9"),
                                     QByteArray::fromHex("e282ac"),
                                     QByteArray::fromHex("f09f9880"),
                                     QByteArray::fromHex("f48fbfbf"),
                                     QByteArray::fromHex("3dd800de"),
                                     QByteArray::fromHex("d83dde00"),
                                     QByteArray::fromHex("00f60100"),
                                     QByteArray::fromHex("0001f600")};
    for (const QByteArray &sequence : whole) {
        // Takes each proper prefix of a sequence and sets it alone, before ASCII, before a whole
        // sequence, after ASCII and before a new lead byte. E2 82 AC has the prefixes E2 and E2 82
        // and so gives ten cases. They show how many bytes one replacement covers and whether
        // decoding resumes at the right place.
        for (qsizetype n = 1; n < sequence.size(); ++n) {
            const QByteArray prefix = sequence.left(n);
            cut.cases << prefix << prefix + "A" << prefix + sequence << "AB" + prefix
                      << prefix + QByteArray::fromHex("c3");
        }
    }
    families << cut;

    Family surrogates{QStringLiteral("surrogates"), {}};
    const QList<quint16> unit_values = {0x0041, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD};
    for (const quint16 a : unit_values) {
        for (const quint16 b : unit_values) {
            const QByteArray le
                = QByteArray(1, char(a & 0xFF)) + char(a >> 8) + char(b & 0xFF) + char(b >> 8);
            const QByteArray be
                = QByteArray(1, char(a >> 8)) + char(a & 0xFF) + char(b >> 8) + char(b & 0xFF);
            // Besides both byte orders, the pair is cut to three bytes or lengthened to five,
            // which leaves an odd byte at the end. With D800 as the first unit, the three
            // little-endian bytes are 00 D8 and one more: the case that
            // ends_in_cut_off_high_surrogate looks for.
            surrogates.cases << le << be << le.left(3) << be.left(3) << le + "A";
        }
    }
    // Four-byte units at the edges of what UTF-32 allows, in either byte order: 00 11 00 00 read
    // big-endian is 110000, just past the last code point, while 00 10 FF FF is the last one. The
    // copy with "AB" ends in half a unit.
    for (const char *unit : {"00d80000",
                             "ffdf0000",
                             "00001100",
                             "ffffffff",
                             "ffff1000",
                             "0000d800",
                             "0000dfff",
                             "00110000",
                             "0010ffff"}) {
        surrogates.cases << QByteArray::fromHex(unit) << QByteArray::fromHex(unit) + "AB";
    }
    families << surrogates;

    Family marks{QStringLiteral("byte-order marks"), {}};
    const QList<QByteArray> prefixes = {QByteArray(),
                                        QByteArray::fromHex("efbbbf"),
                                        QByteArray::fromHex("fffe"),
                                        QByteArray::fromHex("feff"),
                                        QByteArray::fromHex("fffe0000"),
                                        QByteArray::fromHex("0000feff")};
    const QList<QByteArray> payloads = {QByteArray(),
                                        QByteArray::fromHex("41"),
                                        QByteArray::fromHex("4100"),
                                        QByteArray::fromHex("0041"),
                                        QByteArray::fromHex("41000000"),
                                        QByteArray::fromHex("00000041"),
                                        QByteArray::fromHex("efbbbf41"),
                                        QByteArray::fromHex("fffe4100")};
    // Crosses each mark with each payload, 48 cases for every encoding. FF FE before 00 41 or
    // before a second mark shows whether just one mark is dropped, and FF FE 00 00 begins with the
    // UTF-16 mark but is the one of UTF-32.
    for (const QByteArray &prefix : prefixes) {
        for (const QByteArray &payload : payloads)
            marks.cases << prefix + payload;
    }
    families << marks;
    return families;
}

// Texts mixing what every encoding can and cannot represent, lone surrogates included.
QList<QString> encode_texts()
{
    // High and low surrogates are drawn as separate units, so they come out paired, lone and in
    // the wrong order. The values around 80, 9F and FF are where the single-byte encodings part
    // ways.
    const QList<char16_t> alphabet
        = {u'A',  u'?',  0x00,   0x0D,   0x7F,   0x80,   0x81,   0x9F,   0xA0,   0xE9,  0xFF,
           0x100, 0x152, 0x20AC, 0x2122, 0xFEFF, 0xFFFD, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF};
    std::mt19937 random(7);
    // The list starts with the empty text, for which the encodings with a mark still write that
    // mark.
    QList<QString> texts = {QString()};
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int length = int(random() % 17);
        for (int j = 0; j < length; ++j)
            text.append(QChar(alphabet[qsizetype(random() % alphabet.size())]));
        texts << text;
    }
    return texts;
}

// The legacy encodings that ICU's converters read. Their undecodable pieces are not always cut
// where Python cuts them, so they are compared with Python on text of their own languages.
bool is_multi_byte(const QString &id)
{
    // The lookup gives null for identifiers that are not legacy encodings, such as the Unicode
    // ones, and these count as not multi-byte. The group name decides for the rest, so a further
    // group of multi-byte encodings must be added to this list or its members are compared byte by
    // byte.
    const LegacyEncoding *legacy = find_legacy_encoding(id);
    static const QStringList groups = {QStringLiteral("Japanese"),
                                       QStringLiteral("Chinese Simplified"),
                                       QStringLiteral("Chinese Traditional"),
                                       QStringLiteral("Korean")};
    return legacy && groups.contains(legacy->group);
}

// Every identifier whose readings are compared with Python byte string by byte string.
QStringList byte_compared_ids()
{
    // Both sides of the comparison rely on the same split: initTestCase sends byte requests for
    // exactly these identifiers, and the rows of the byte tests are built from them.
    QStringList ids;
    for (const QString &id : known_encoding_ids()) {
        if (!is_multi_byte(id))
            ids << id;
    }
    return ids;
}

// Text in the scripts of the multi-byte encodings, and in others they partly hold, line by line.
QList<QString> native_texts()
{
    // Each line is tried in each multi-byte encoding, whatever its script, so an encoding also
    // meets characters it lacks and has to write "?" for them.
    return {QStringLiteral("ASCII only, with a tab\tand a line break\n"),
            QString::fromUtf8("日本語のテキスト、ひらがなとカタカナ。\n漢字かな交じり文です。"),
            QString::fromUtf8("ｶﾀｶﾅだけの半角カナ、全角英数ＡＢＣ１２３"),
            QString::fromUtf8("中文简体字的测试，北京欢迎你。"),
            QString::fromUtf8("繁體中文測試，臺灣與香港。"),
            QString::fromUtf8("한국어 텍스트입니다. 안녕하세요!"),
            QString::fromUtf8("Привет, мир! Ελληνικά"),
            QString::fromUtf8("mixed: café € 😀 Ω")};
}

// Characters that ICU's converter maps otherwise than Python's codec, kept as ICU has them: the
// euro sign, which ICU's GBK (Windows-936) writes as 80 and its Big5 and Big5-HKSCS as A3 E1 while
// Python's codecs lack it, and which Python's EUC-KR writes as A2 E6 (KS X 1001:1998) where ICU
// lacks it; the kana and Cyrillic letters of Big5's ETEN extension (C6 A1-C7 FC), which ICU
// reads into the private use area and cannot write.
bool differs_on_purpose(const QString &id, QChar c)
{
    // The euro sign is decided first, because the range test below is about other characters and
    // other encodings.
    if (c == QChar(0x20AC))
        return id == QLatin1String("gbk") || id == QLatin1String("big5")
               || id == QLatin1String("big5hkscs") || id == QLatin1String("euc-kr");
    // The ranges are the kana and the Cyrillic block. Big5-HKSCS is not concerned, so it is still
    // compared with Python on these letters.
    const bool eten = (c.unicode() >= 0x3041 && c.unicode() <= 0x30FF)
                      || (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
    return eten && (id == QLatin1String("big5") || id == QLatin1String("cp950"));
}

// Both the request and the later test must take their text through here, otherwise the line built
// by the test is not among the stored answers. Going unit by unit is enough, since no character
// taken out needs a surrogate pair.
QString without_differences(const QString &text, const QString &id)
{
    QString kept;
    for (const QChar c : text) {
        if (!differs_on_purpose(id, c))
            kept += c;
    }
    return kept;
}

} // namespace

// Compares the codec with fixed rows and with Python's own codecs. initTestCase gathers all
// requests, runs one Python process over them and stores its answers under the request line; the
// tests named matches_python build the same line again and look it up. The other tests need no
// Python. They cover invalid input, byte-order marks, round trips, unknown identifiers, characters
// an encoding cannot hold and the table of upper bytes that single-byte encodings hand out.
class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void round_trip_data();
    void round_trip();
    void large_text_round_trip_data();
    void large_text_round_trip();
    void unknown_identifier_data();
    void unknown_identifier();
    void decode_matches_python_data();
    void decode_matches_python();
    void encode_matches_python_data();
    void encode_matches_python();
    void multi_byte_matches_python_data();
    void multi_byte_matches_python();
    void lost_characters_data();
    void lost_characters();
    void iso_8859_16_table();
    void single_byte_high_half_data();
    void single_byte_high_half();

private:
    // Stays false until the last answer is stored; the tests that need Python look at it first and
    // otherwise give m_python_problem as the reason.
    bool m_have_python = false;
    QString m_python_problem;
    QHash<QString, QString> m_python_answers; // request line -> answer line
};

// Qt Test calls this before the first test function. If a check in it fails, none of the tests
// run, so a missing Python is noted and returned from, while a script that fails or answers too
// little stops everything.
void TestTextCodec::initTestCase()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString source_dir = qEnvironmentVariable("VEXLIN_SOURCE_DIR");
    if (python.isEmpty() || source_dir.isEmpty()) {
        m_python_problem = QStringLiteral("python3 or VEXLIN_SOURCE_DIR is missing");
        return;
    }
    QStringList requests;
    for (const QString &id : known_encoding_ids()) {
        if (is_multi_byte(id)) {
            for (const QString &text : native_texts()) {
                // Multi-byte encodings are asked only to encode native text. Their undecodable
                // bytes may be cut differently from Python, so no decode requests are sent for
                // them.
                requests << QStringLiteral("E %1 %2").arg(
                    id, QLatin1String(hex_or_dash(utf16le_units(without_differences(text, id)))));
            }
            continue;
        }
        for (const Family &family : decode_families()) {
            for (const QByteArray &bytes : family.cases) {
                requests << QStringLiteral("D %1 %2").arg(id, QLatin1String(hex_or_dash(bytes)));
            }
        }
        for (const QString &text : encode_texts()) {
            requests << QStringLiteral("E %1 %2").arg(
                id, QLatin1String(hex_or_dash(utf16le_units(text))));
        }
    }
    // Random cases repeat, the empty one for instance. The first of each is kept in its place, and
    // after this the order must not change, because answers are matched to requests by position.
    requests.removeDuplicates();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("requests.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Requests consist of identifiers, hex digits, spaces and dashes, so Latin-1 writes them
    // without loss.
    file.write(requests.join(QLatin1Char('\n')).toLatin1());
    // Closing flushes the buffered lines to disk before the other process opens the file.
    file.close();

    QProcess process;
    process.start(
        python, {source_dir + QStringLiteral("/tests/codecs/codec_reference.py"), file.fileName()});
    // Gives false after two minutes and also when the process did not start, so a hanging script
    // cannot block the test run.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    // Trimming takes off the last line break, which would otherwise split into an extra empty
    // answer.
    const QList<QByteArray> answers = process.readAllStandardOutput().trimmed().split('\n');
    // One answer per request, or the loop below would pair them wrongly or read past the end.
    QCOMPARE(answers.size(), requests.size());
    for (qsizetype i = 0; i < requests.size(); ++i)
        m_python_answers.insert(requests[i], QString::fromLatin1(answers[i]));
    m_have_python = true;
}

void TestTextCodec::decode_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strict_valid");

    // Bytes are written as hex so that invalid sequences stay visible. The last argument says
    // whether a strict reading accepts them; it is false wherever U+FFFD stands in for bad bytes.
    const auto row
        = [](const char *name, const char *id, const char *hex, const QString &text, bool strict) {
              QTest::newRow(name) << QString::fromLatin1(id) << QByteArray::fromHex(hex) << text
                                  << strict;
          };
    const QString ffd = units({0xFFFD});

    row("utf-8: empty", "utf-8", "", QString(), true);
    row("utf-8: two-, three- and four-byte sequences",
        "utf-8",
        "c3a9e282acf09f9880",
        units({0xE9, 0x20AC, 0xD83D, 0xDE00}),
        true);
    row("utf-8: leading EF BB BF read as U+FEFF, not dropped as by Qt's default decoder",
        "utf-8",
        "efbbbf41",
        units({0xFEFF, u'A'}),
        true);
    // E2 82 is a proper beginning of a three-byte sequence, so both bytes together give a single
    // U+FFFD.
    row("utf-8: sequence cut off at the end gives U+FFFD, not left pending as by Qt",
        "utf-8",
        "41e282",
        units({u'A', 0xFFFD}),
        false);
    row("utf-8: four-byte sequence cut off before ASCII gives one U+FFFD",
        "utf-8",
        "f09f9841",
        units({0xFFFD, u'A'}),
        false);
    // E0 must be followed by A0-BF, so 80 cannot continue it and each of the three bytes is
    // replaced by itself. F0 9F 98 above is a valid beginning and therefore gives only one.
    row("utf-8: overlong E0 80 80 gives three U+FFFD", "utf-8", "e08080", ffd + ffd + ffd, false);
    row("utf-8: encoded surrogate ED A0 80 gives three U+FFFD",
        "utf-8",
        "eda080",
        ffd + ffd + ffd,
        false);
    // After F4 only 80-8F may follow, so 90 already breaks the sequence at its first byte.
    row("utf-8: F4 90 80 80 above U+10FFFF gives four U+FFFD",
        "utf-8",
        "f4908080",
        ffd + ffd + ffd + ffd,
        false);
    row("utf-8: C0 AF gives two U+FFFD", "utf-8", "c0af", ffd + ffd, false);
    row("utf-8: lone continuation byte", "utf-8", "8041", units({0xFFFD, u'A'}), false);
    // The first mark is the signature; the second is text and comes out as U+FEFF.
    row("utf-8-sig: one leading EF BB BF dropped",
        "utf-8-sig",
        "efbbbfefbbbf41",
        units({0xFEFF, u'A'}),
        true);
    row("utf-8-sig: without a mark reads as UTF-8", "utf-8-sig", "c3a9", units({0xE9}), true);
    row("utf-8-sig: the mark alone is empty", "utf-8-sig", "efbbbf", QString(), true);
    row("utf-16: FF FE sets little-endian and is dropped",
        "utf-16",
        "fffe4100",
        units({u'A'}),
        true);
    row("utf-16: FE FF sets big-endian and is dropped", "utf-16", "feff0041", units({u'A'}), true);
    row("utf-16: no mark reads little-endian", "utf-16", "4100ac20", units({u'A', 0x20AC}), true);
    row("utf-16: only the first mark is dropped", "utf-16", "fffefffe", units({0xFEFF}), true);
    row("utf-16: the mark alone is empty", "utf-16", "fffe", QString(), true);
    row("utf-16: surrogate pair", "utf-16", "fffe3dd800de", units({0xD83D, 0xDE00}), true);
    // The unit after D800 is 0041 and not a low surrogate. It must not be swallowed with the
    // broken half but read as "A".
    row("utf-16: lone high surrogate gives U+FFFD, not passed through as by Qt",
        "utf-16",
        "00d84100",
        units({0xFFFD, u'A'}),
        false);
    row("utf-16: lone low surrogate gives U+FFFD", "utf-16", "00dc", ffd, false);
    row("utf-16: odd trailing byte gives U+FFFD, not dropped as by Qt",
        "utf-16",
        "410042",
        units({u'A', 0xFFFD}),
        false);
    // After 41 00 the unit 00 D8 is a high surrogate without a partner, and the last 00 is half a
    // unit: two separate errors.
    row("utf-16: high surrogate and an odd byte at the end give two U+FFFD, not one as by Python",
        "utf-16",
        "410000d800",
        units({u'A', 0xFFFD, 0xFFFD}),
        false);
    row("utf-16-le: 00 D8 41, unpaired high surrogate then an odd byte: two U+FFFD",
        "utf-16-le",
        "00d841",
        ffd + ffd,
        false);
    row("utf-16-be: D8 00 41, unpaired high surrogate then an odd byte: two U+FFFD",
        "utf-16-be",
        "d80041",
        ffd + ffd,
        false);
    row("utf-16-le: low surrogate then an odd byte: two U+FFFD",
        "utf-16-le",
        "00dc41",
        ffd + ffd,
        false);
    // An identifier that names its byte order takes no mark, so FF FE is ordinary text here,
    // unlike in "utf-16".
    row("utf-16-le: leading FF FE kept as U+FEFF",
        "utf-16-le",
        "fffe4100",
        units({0xFEFF, u'A'}),
        true);
    row("utf-16-be: leading FE FF kept as U+FEFF",
        "utf-16-be",
        "feff0041",
        units({0xFEFF, u'A'}),
        true);
    row("utf-16-be: surrogate pair", "utf-16-be", "d83dde00", units({0xD83D, 0xDE00}), true);
    row("utf-16-be: odd trailing byte", "utf-16-be", "004100", units({u'A', 0xFFFD}), false);
    row("utf-32: FF FE 00 00 sets little-endian and is dropped",
        "utf-32",
        "fffe000041000000",
        units({u'A'}),
        true);
    row("utf-32: 00 00 FE FF sets big-endian and is dropped",
        "utf-32",
        "0000feff00000041",
        units({u'A'}),
        true);
    // 00 F6 01 00 is 0001F600 in little-endian order, which QString holds as the pair D83D DE00.
    row("utf-32: no mark reads little-endian",
        "utf-32",
        "4100000000f60100",
        units({u'A', 0xD83D, 0xDE00}),
        true);
    row("utf-32: the mark alone is empty", "utf-32", "fffe0000", QString(), true);
    row("utf-32: unit above U+10FFFF gives U+FFFD, not garbled as by Qt",
        "utf-32",
        "0000110041000000",
        units({0xFFFD, u'A'}),
        false);
    row("utf-32: surrogate unit gives U+FFFD", "utf-32", "00d80000", ffd, false);
    // The two bytes left after the first unit are replaced together, by one U+FFFD and not one
    // each.
    row("utf-32: trailing partial unit gives U+FFFD, not dropped as by Qt",
        "utf-32",
        "410000004200",
        units({u'A', 0xFFFD}),
        false);
    row("utf-32-le: leading mark kept as U+FEFF",
        "utf-32-le",
        "fffe000041000000",
        units({0xFEFF, u'A'}),
        true);
    row("utf-32-be: leading mark kept as U+FEFF",
        "utf-32-be",
        "0000feff00000041",
        units({0xFEFF, u'A'}),
        true);
    row("utf-32-be: FF FF FF FF gives U+FFFD", "utf-32-be", "ffffffff", ffd, false);
    row("ascii: bytes 00-7F as themselves", "ascii", "007f41", units({0, 0x7F, u'A'}), true);
    // C3 A9 would be one character in UTF-8; as ASCII each byte is replaced separately.
    row("ascii: every byte 80-FF gives U+FFFD", "ascii", "80ffc3a9", ffd + ffd + ffd + ffd, false);
    row("latin-1: each byte its own code point",
        "latin-1",
        "00809fa0ff",
        units({0, 0x80, 0x9F, 0xA0, 0xFF}),
        true);
    row("cp1252: bytes 80-9F as Windows-1252 characters",
        "cp1252",
        "808a9f",
        units({0x20AC, 0x160, 0x178}),
        true);
    row("cp1252: unassigned 81 8D 8F 90 9D give U+FFFD, not C1 controls as by ICU",
        "cp1252",
        "818d8f909d",
        ffd + ffd + ffd + ffd + ffd,
        false);
    row("cp1252: A0-FF as Latin-1", "cp1252", "a0e9ff", units({0xA0, 0xE9, 0xFF}), true);

    // Runs longer than a vector, with the exceptional byte in the middle.
    const QString long_ascii = QString(20, u'a') + ffd + QString(20, u'b');
    // The bad byte is at index 20 of 41, inside the second block of sixteen, so the decoder has to
    // leave its fast path, replace one byte and go on correctly.
    QTest::newRow("utf-8: invalid byte inside long ASCII runs")
        << QStringLiteral("utf-8") << QByteArray(20, 'a') + '\xff' + QByteArray(20, 'b')
        << long_ascii << false;
    QTest::newRow("ascii: high byte inside long ASCII runs")
        << QStringLiteral("ascii") << QByteArray(20, 'a') + '\xe9' + QByteArray(20, 'b')
        << long_ascii << false;
    QTest::newRow("cp1252: euro sign inside long runs")
        << QStringLiteral("cp1252") << QByteArray(20, 'a') + '\x80' + QByteArray(20, '\xe9')
        << QString(20, u'a') + QChar(0x20AC) + QString(20, QChar(0xE9)) << true;
    QByteArray long_le;
    for (int i = 0; i < 20; ++i)
        long_le += QByteArray::fromHex("e900");
    // Sixteen bytes are eight units and leave no tail, the edge where a loop may stop one block
    // early or read beyond the end.
    QTest::newRow("utf-16-le: exactly one vector of units")
        << QStringLiteral("utf-16-le") << long_le.left(16) << QString(8, QChar(0xE9)) << true;
    QTest::newRow("utf-16-le: lone surrogate inside long runs")
        << QStringLiteral("utf-16-le") << long_le + QByteArray::fromHex("00dc") + long_le
        << QString(20, QChar(0xE9)) + ffd + QString(20, QChar(0xE9)) << false;
}

// decode, is_valid and decode_strict must agree on each row: the strict reading gives text exactly
// when the lenient one found nothing to replace, and then the same text.
void TestTextCodec::decode()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, strict_valid);

    const auto decoded = text_codec::decode(bytes, id);
    QVERIFY(decoded);
    QCOMPARE(code_units(decoded->text), code_units(text));
    QCOMPARE(decoded->strict_valid, strict_valid);
    QCOMPARE(text_codec::is_valid(bytes, id), strict_valid);
    const auto strict = text_codec::decode_strict(bytes, id);
    QCOMPARE(strict.has_value(), strict_valid);
    if (strict)
        QCOMPARE(code_units(*strict), code_units(decoded->text));
}

void TestTextCodec::encode_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The expected bytes are given as hex; an empty string means that nothing is written, not even
    // a mark.
    const auto row = [](const char *name, const char *id, const QString &text, const char *hex) {
        QTest::newRow(name) << QString::fromLatin1(id) << text << QByteArray::fromHex(hex);
    };
    const QString mixed = units({u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00});

    row("utf-8: empty text writes nothing", "utf-8", QString(), "");
    row("utf-8: no mark, multi-byte sequences", "utf-8", mixed, "41c3a9e282acf09f9880");
    row("utf-8: lone high surrogate written as ?", "utf-8", units({0xD800, u'A'}), "3f41");
    row("utf-8: lone low surrogate at the end written as ?",
        "utf-8",
        units({u'A', 0xDC00}),
        "413f");
    row("utf-8-sig: mark written for empty text", "utf-8-sig", QString(), "efbbbf");
    row("utf-8-sig: mark then UTF-8", "utf-8-sig", units({0xE9}), "efbbbfc3a9");
    row("utf-16: empty text is FF FE", "utf-16", QString(), "fffe");
    // No byte order is asked for, so little-endian is written after its mark: U+1F600 is the pair
    // D83D DE00 and becomes 3D D8 00 DE.
    row("utf-16: mark then little-endian", "utf-16", mixed, "fffe4100e900ac203dd800de");
    row("utf-16: lone surrogate written as ?", "utf-16", units({0xD800}), "fffe3f00");
    row("utf-16-le: empty text writes nothing", "utf-16-le", QString(), "");
    row("utf-16-le: no mark", "utf-16-le", mixed, "4100e900ac203dd800de");
    row("utf-16-be: no mark, big-endian", "utf-16-be", mixed, "004100e920acd83dde00");
    row("utf-16-be: lone low surrogate written as ?", "utf-16-be", units({0xDC00}), "003f");
    row("utf-32: empty text is FF FE 00 00", "utf-32", QString(), "fffe0000");
    row("utf-32: mark then little-endian",
        "utf-32",
        units({u'A', 0xD83D, 0xDE00}),
        "fffe00004100000000f60100");
    row("utf-32: lone surrogate written as ?", "utf-32", units({0xDBFF}), "fffe00003f000000");
    row("utf-32-le: no mark", "utf-32-le", units({u'A'}), "41000000");
    row("utf-32-be: no mark, big-endian",
        "utf-32-be",
        units({u'A', 0xD83D, 0xDE00}),
        "000000410001f600");
    row("ascii: above U+007F becomes ?", "ascii", units({u'A', 0x7F, 0xE9, 0x20AC}), "417f3f3f");
    // A pair is one character and costs one "?", not one for each unit.
    row("ascii: a surrogate pair becomes one ?", "ascii", units({0xD83D, 0xDE00}), "3f");
    row("latin-1: up to U+00FF kept, above becomes ?",
        "latin-1",
        units({0x80, 0xE9, 0xFF, 0x100, 0x20AC}),
        "80e9ff3f3f");
    row("cp1252: Windows-1252 characters",
        "cp1252",
        units({0x20AC, 0x160, 0x153, 0x178, 0xE9}),
        "808a9c9fe9");
    // U+0080 and U+0081 are controls, not the bytes of the same number, so they cannot be written.
    // With U+0100, the pair and the lone DC00 that makes five "?" for six units.
    row("cp1252: characters outside it become ?, not 0x1A as ICU writes",
        "cp1252",
        units({0x100, 0x81, 0x80, 0xD83D, 0xDE00, 0xDC00}),
        "3f3f3f3f3f");
}

void TestTextCodec::encode()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const auto encoded = text_codec::encode(text, id);
    QVERIFY(encoded);
    // Compared as spaced hex, so a failure shows the bytes in readable form.
    QCOMPARE(encoded->toHex(' '), bytes.toHex(' '));
}

void TestTextCodec::round_trip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");

    // U+FFFD is here as a character of its own: a strict reading must accept it when it was really
    // encoded and not put in for bad bytes.
    const QString full = units({u'L', u'F', u'\n', 0xE9, 0x20AC, 0xFEFF, 0xD83D, 0xDE00, 0xFFFD});
    const QString cp1252 = units({u'A', u'\t', 0xE9, 0x20AC, 0x201C, 0x201D, 0xFF});
    const QString latin1 = units({u'A', 0x85, 0xA0, 0xE9, 0xFF});
    const QString ascii = QStringLiteral("plain\tASCII\r\n");
    // Identifiers without a branch below get the full text, so an encoding added to the list must
    // either hold all of Unicode or get its own sample here.
    for (const QString &id : all_encoding_ids()) {
        QString text = full;
        if (id == QLatin1String("cp1252"))
            text = cp1252;
        else if (id == QLatin1String("latin-1"))
            text = latin1;
        else if (id == QLatin1String("ascii"))
            text = ascii;
        QTest::addRow("%s: representable text survives encode then decode", qPrintable(id))
            << id << text;
    }
}

void TestTextCodec::round_trip()
{
    QFETCH(QString, id);
    QFETCH(QString, text);

    const auto encoded = text_codec::encode(text, id);
    QVERIFY(encoded);
    // Reading back strictly also proves that the encoder wrote nothing invalid.
    const auto decoded = text_codec::decode_strict(*encoded, id);
    QVERIFY(decoded);
    QCOMPARE(code_units(*decoded), code_units(text));
}

void TestTextCodec::large_text_round_trip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sample");
    const QString multilingual = units({u'G', 0xFC, u' ', 0x416, 0x3042, u'\n', 0xD83D, 0xDE00});
    QTest::newRow("utf-8: 10 MB of mixed scripts, buffer shrunk after decoding")
        << QStringLiteral("utf-8") << multilingual;
    QTest::newRow("utf-16-le: 10 MB of mixed scripts")
        << QStringLiteral("utf-16-le") << multilingual;
    QTest::newRow("utf-32-be: 10 MB of mixed scripts")
        << QStringLiteral("utf-32-be") << multilingual;
    QTest::newRow("cp1252: 10 MB of Windows-1252 text")
        << QStringLiteral("cp1252") << units({u'a', 0x201C, 0xE9, 0x20AC, 0x201D, u'\n'});
}

void TestTextCodec::large_text_round_trip()
{
    QFETCH(QString, id);
    QFETCH(QString, sample);
    // The 10 MB are counted in UTF-16 at two bytes a unit: a sample of 8 units is repeated 625,000
    // times, 5,000,000 units in all. Whole samples are repeated, so no surrogate pair is cut.
    const QString text = sample.repeated(10'000'000 / sample.size() / 2);
    const auto encoded = text_codec::encode(text, id);
    QVERIFY(encoded);
    QVERIFY(text_codec::is_valid(*encoded, id));
    const auto decoded = text_codec::decode(*encoded, id);
    QVERIFY(decoded);
    QVERIFY(decoded->strict_valid);
    QVERIFY(decoded->text == text);
}

void TestTextCodec::unknown_identifier_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("upper case") << QStringLiteral("UTF-8");
    QTest::newRow("Python alias without dash") << QStringLiteral("utf8");
    QTest::newRow("a code page outside the catalogue") << QStringLiteral("cp875");
}

// Each entry point has to refuse an identifier it does not know, without falling back to another
// encoding. Matching is exact, letter case and dash included.
void TestTextCodec::unknown_identifier()
{
    QFETCH(QString, id);
    QVERIFY(!text_codec::is_known(id));
    QVERIFY(!text_codec::decode(QByteArrayLiteral("A"), id));
    QVERIFY(!text_codec::decode_strict(QByteArrayLiteral("A"), id));
    QVERIFY(!text_codec::is_valid(QByteArrayLiteral("A"), id));
    QVERIFY(!text_codec::encode(QStringLiteral("A"), id));
    // Without a known identifier as a counter-check, a function that refuses everything would
    // pass.
    QVERIFY(text_codec::is_known(QStringLiteral("utf-8")));
}

void TestTextCodec::decode_matches_python_data()
{
    QTest::addColumn<QString>("id");
    // The table carries only the index of the family; the test builds the families again and picks
    // the same one.
    QTest::addColumn<int>("family");
    const QList<Family> families = decode_families();
    for (const QString &id : byte_compared_ids()) {
        for (int i = 0; i < families.size(); ++i)
            QTest::addRow("%s: %s", qPrintable(id), qPrintable(families[i].name)) << id << i;
    }
}

// Python's codecs agree with every rule of ours, including the ones Qt gets wrong: maximal
// subparts in UTF-8, "utf-16-le" and "utf-32-le" keeping a leading mark as U+FEFF, and U+FFFD for
// the five unassigned Windows-1252 bytes (which Python's strict decoder refuses, as the strict
// trial must). One rule differs on purpose: a high surrogate cut off by an odd byte at the end
// is two undecodable pieces, where Python (3.11 at least) replaces both with one U+FFFD.
void TestTextCodec::decode_matches_python()
{
    if (!m_have_python)
        VEXLIN_NEEDS(m_python_problem);
    QFETCH(QString, id);
    QFETCH(int, family);

    const QList<Family> families = decode_families();
    for (const QByteArray &bytes : families[family].cases) {
        // Must be spelled exactly as in initTestCase, because the line is the key under which the
        // answer is stored.
        const QString request
            = QStringLiteral("D %1 %2").arg(id, QLatin1String(hex_or_dash(bytes)));
        const QStringList answer = m_python_answers.value(request).split(QLatin1Char(' '));
        // An answer is the text as hex and the strict flag. A line that was never asked gives an
        // empty string, which splits into one part and fails here.
        QCOMPARE(answer.size(), 2);
        const QString pythons = from_utf16le_units(answer[0] == QLatin1String("-")
                                                       ? QByteArray()
                                                       : QByteArray::fromHex(answer[0].toLatin1()));
        // For 41 00 00 D8 00 Python gives "A" and one U+FFFD. Our reading has a second one for the
        // odd byte, so it is added to Python's text before comparing.
        const QString expected
            = ends_in_cut_off_high_surrogate(bytes, id) ? pythons + QChar(0xFFFD) : pythons;
        const auto decoded = text_codec::decode(bytes, id);
        QVERIFY(decoded);
        const QByteArray context = "bytes " + bytes.toHex(' ');
        QVERIFY2(code_units(decoded->text) == code_units(expected),
                 (context + ": ours " + code_units(decoded->text).toLatin1() + ", Python's "
                  + code_units(pythons).toLatin1() + ", expected "
                  + code_units(expected).toLatin1())
                     .constData());
        // The strict verdict needs no such adjustment, since both sides refuse those bytes.
        const bool strict = answer[1] == QLatin1String("1");
        QVERIFY2(decoded->strict_valid == strict, context.constData());
        QVERIFY2(text_codec::is_valid(bytes, id) == strict, context.constData());
    }
}

void TestTextCodec::encode_matches_python_data()
{
    QTest::addColumn<QString>("id");
    for (const QString &id : byte_compared_ids())
        QTest::addRow("%s: random text with lone surrogates", qPrintable(id)) << id;
}

void TestTextCodec::encode_matches_python()
{
    if (!m_have_python)
        VEXLIN_NEEDS(m_python_problem);
    QFETCH(QString, id);

    for (const QString &text : encode_texts()) {
        const QString request
            = QStringLiteral("E %1 %2").arg(id, QLatin1String(hex_or_dash(utf16le_units(text))));
        const QString answer = m_python_answers.value(request);
        // Python's answer for no bytes is a dash, so an empty string can only mean that the
        // request was not among those sent.
        QVERIFY(!answer.isEmpty());
        const QByteArray expected
            = answer == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(answer.toLatin1());
        const auto encoded = text_codec::encode(text, id);
        QVERIFY(encoded);
        QVERIFY2(*encoded == expected,
                 qPrintable(code_units(text) + QStringLiteral(": ours ")
                            + QLatin1String(encoded->toHex(' ')) + QStringLiteral(", Python's ")
                            + QLatin1String(expected.toHex(' '))));
    }
}

void TestTextCodec::multi_byte_matches_python_data()
{
    QTest::addColumn<QString>("id");
    for (const QString &id : known_encoding_ids()) {
        if (is_multi_byte(id))
            QTest::addRow("%s: text of its languages", qPrintable(id)) << id;
    }
}

// Python writes the text (with "?" for what the encoding lacks); ours writes the same bytes and
// reads them back as the text Python's bytes stand for.
void TestTextCodec::multi_byte_matches_python()
{
    if (!m_have_python)
        VEXLIN_NEEDS(m_python_problem);
    QFETCH(QString, id);

    for (const QString &native : native_texts()) {
        // The same filter as in initTestCase, applied before the key is built.
        const QString text = without_differences(native, id);
        const QString request
            = QStringLiteral("E %1 %2").arg(id, QLatin1String(hex_or_dash(utf16le_units(text))));
        const QString answer = m_python_answers.value(request);
        QVERIFY(!answer.isEmpty());
        const QByteArray pythons
            = answer == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(answer.toLatin1());
        const auto encoded = text_codec::encode_counted(text, id);
        QVERIFY(encoded);
        QVERIFY2(encoded->bytes == pythons,
                 qPrintable(text + QStringLiteral(": ours ")
                            + QLatin1String(encoded->bytes.toHex(' '))
                            + QStringLiteral(", Python's ") + QLatin1String(pythons.toHex(' '))));
        // Reads Python's bytes and not our own, so an error shared by our encoder and decoder
        // cannot cancel itself out.
        const auto decoded = text_codec::decode(pythons, id);
        QVERIFY(decoded);
        QVERIFY(decoded->strict_valid);
        QCOMPARE(decoded->replaced, 0);
        QVERIFY(text_codec::is_valid(pythons, id));
        // What the encoding lacks comes back as "?", one per character; the rest unchanged.
        QString expected;
        qsizetype lost = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate takes the next unit with it; the native texts hold only whole
            // pairs.
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            const QString character = text.mid(i, length);
            // Encodes the character alone to learn whether the encoding holds it, so the expected
            // text follows the encoder's own count and needs no table here.
            const bool holds = text_codec::encode_counted(character, id)->lost.count == 0;
            expected += holds ? character : QStringLiteral("?");
            lost += holds ? 0 : 1;
            // The loop adds the other step. An emoji takes two units, moves on by two and counts
            // as one lost character.
            i += length - 1;
        }
        QCOMPARE(encoded->lost.count, lost);
        QCOMPARE(code_units(decoded->text), code_units(expected));
    }
}

// "count" is the number of characters lost and "first" the index of the first one in UTF-16 units,
// or -1 when nothing is lost.
void TestTextCodec::lost_characters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");

    const QString privet = QString::fromUtf8("ab\nПривет");
    // "a", "b" and the line break take the indexes 0 to 2, so the first Cyrillic letter is at 3.
    QTest::newRow("latin-1: six Cyrillic letters") << QStringLiteral("latin-1") << privet << 6 << 3;
    QTest::newRow("cp1251: none") << QStringLiteral("cp1251") << privet << 0 << -1;
    QTest::newRow("iso-8859-2: euro sign")
        << QStringLiteral("iso-8859-2") << QString::fromUtf8("šž€") << 1 << 2;
    QTest::newRow("utf-8: only a lone surrogate")
        << QStringLiteral("utf-8") << units({u'A', 0xD800, 0xE9}) << 1 << 1;
    QTest::newRow("shift_jis: a Hangul syllable after kana")
        << QStringLiteral("shift_jis") << QString::fromUtf8("かな한") << 1 << 2;
    // Each emoji counts once although it takes two units, and the first begins at index 1, right
    // after the kanji.
    QTest::newRow("iso-2022-jp: emoji between kanji")
        << QStringLiteral("iso-2022-jp") << QString::fromUtf8("漢😀字😀") << 2 << 1;
    QTest::newRow("gb18030: holds everything")
        << QStringLiteral("gb18030") << QString::fromUtf8("中😀한") << 0 << -1;
}

// Encoding tells how much it had to write as "?" and where the first such character stands.
void TestTextCodec::lost_characters()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, first);

    const auto encoded = text_codec::encode_counted(text, id);
    QVERIFY(encoded);
    QCOMPARE(encoded->lost.count, count);
    QCOMPARE(encoded->lost.first, first);
    // The plain encoder must write the same bytes as the counting one. The result can be
    // dereferenced because the identifier has just proved to be known.
    QCOMPARE(encoded->bytes, *text_codec::encode(text, id));
    if (count > 0)
        QVERIFY(encoded->bytes.contains('?'));
}

void TestTextCodec::iso_8859_16_table()
{
    // ISO-8859-16 has no ICU converter here; its table is ours, read as Python reads it.
    const auto decoded
        = text_codec::decode(QByteArray::fromHex("a1a2a4aaa6bdfd"), QStringLiteral("iso-8859-16"));
    QVERIFY(decoded);
    QCOMPARE(code_units(decoded->text),
             code_units(units({0x0104, 0x0105, 0x20AC, 0x0218, 0x0160, 0x0153, 0x0119})));
    // Encoding the decoded text back checks the other direction of the table with the same seven
    // bytes.
    QCOMPARE(text_codec::encode(decoded->text, QStringLiteral("iso-8859-16"))->toHex(),
             QByteArray("a1a2a4aaa6bdfd"));
}

void TestTextCodec::single_byte_high_half_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("single_byte");
    for (const QString &id : known_encoding_ids())
        QTest::newRow(qPrintable(id)) << id << !is_multi_byte(id);
}

// The high half that the detector and the mojibake repair read through is the decoder's own.
void TestTextCodec::single_byte_high_half()
{
    QFETCH(QString, id);
    QFETCH(bool, single_byte);
    const auto high = text_codec::single_byte_high_half(id);
    // ASCII is a single-byte encoding but has nothing above 7F, and the Unicode encodings do not
    // map single upper bytes to characters, so neither has a table.
    const bool unicode_or_ascii
        = id.startsWith(QLatin1String("utf")) || id == QLatin1String("ascii");
    // A table must exist for exactly the other single-byte encodings; a missing one and a
    // superfluous one both fail.
    QCOMPARE(high.has_value(), single_byte && !unicode_or_ascii);
    if (!high)
        return;
    // The counter is an int because a byte-sized one would wrap after FF and never end the loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const auto decoded = text_codec::decode(QByteArray(1, char(b)), id);
        QVERIFY(decoded);
        // Each byte must decode to exactly one unit, since the table has a single place for it.
        QCOMPARE(decoded->text.size(), qsizetype(1));
        // Byte 80 is entry 0 and FF is entry 127. Unassigned bytes are compared too: cp1252
        // decodes 81 to U+FFFD, so entry 1 has to hold U+FFFD.
        QCOMPARE(code_units(QString(QChar((*high)[size_t(b - 0x80)]))), code_units(decoded->text));
    }
}

VEXLIN_TEST_MAIN_CORE(TestTextCodec)
#include "tst_textcodec.moc"
