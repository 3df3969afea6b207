// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The detect rows pin one exact answer per byte sequence, while likely_encodings ties the ranked
// list to that same answer. The file tests go through the disk and add the fallback that is
// returned when nothing can be read.
class TestEncodingDetect : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void likely_encodings_data();
    void likely_encodings();
    void binary_data();
    void binary();
    void file_is_read_whole_data();
    void file_is_read_whole();
    void unreadable_file_gives_fallback_data();
    void unreadable_file_gives_fallback();
};

void TestEncodingDetect::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");

    const auto row = [](const char *name, const QByteArray &bytes, const char *encoding) {
        QTest::newRow(name) << bytes << QString::fromLatin1(encoding);
    };
    // fromHex() skips characters that are not hex digits, so the spaces in some rows only group
    // the bytes.
    const auto hex = [](const char *digits) {
        return QByteArray::fromHex(digits);
    };

    row("empty file", QByteArray(), "utf-8");
    row("FF FE alone", hex("fffe"), "utf-16-le");
    row("FF FE before text", hex("fffe4100"), "utf-16-le");
    // These bytes also begin with the UTF-16 LE mark FF FE, so the longer mark has to be tried
    // first.
    row("UTF-16 mark before U+0000 starts FF FE 00 00: UTF-32", hex("fffe00004100"), "utf-32-le");
    row("00 00 FE FF", hex("0000feff00000041"), "utf-32-be");
    row("FE FF", hex("feff0041"), "utf-16-be");
    row("EF BB BF", hex("efbbbf41"), "utf-8-sig");
    row("EF BB BF alone", hex("efbbbf"), "utf-8-sig");
    row("ASCII", QByteArrayLiteral("print('hello')\n"), "utf-8");
    row("UTF-8 multi-byte", hex("47727cc3bc c39f65 e282ac f09f9880"), "utf-8");
    // Valid UTF-8 too, but reading it so would lose every other byte as a NUL on saving.
    row("UTF-16 LE without a mark, ASCII characters only: its byte order, not UTF-8",
        hex("410042000a00"),
        "utf-16-le");
    row("UTF-16 BE without a mark, ASCII characters only", hex("00410042000a"), "utf-16-be");
    // The units are U+0063, U+00E9 and U+20AC. Two of the three have a zero high byte in second
    // place, which points to little-endian although the last unit has none.
    row("UTF-16 without a mark, accented characters", hex("6300e900ac20"), "utf-16-le");
    // The units are U+4E2D, U+6587 and U+000A. The single zero byte, second in its pair, is the
    // only sign of the byte order; the row further down without the line break reads as 8-bit.
    row("UTF-16 without a mark, CJK whose only unit below U+0100 is the line break",
        hex("2d4e87650a00"),
        "utf-16-le");
    // Only the space, 00 20, has a zero byte, and it comes first in its pair: big-endian.
    row("UTF-16 BE without a mark, Cyrillic and a space",
        hex("041f044004380432043504420020043c04380440"),
        "utf-16-be");
    // Read as UTF-16 LE this would be valid too, but with a NUL after each character, so the wider
    // form must win.
    row("UTF-32 LE without a mark", hex("41000000e90000000a000000"), "utf-32-le");
    row("UTF-32 BE without a mark", hex("000000410001f6000000000a"), "utf-32-be");
    // QByteArrayLiteral takes its length from the literal, so the text after the NUL is kept: 25
    // bytes with one NUL among them.
    row("UTF-8 with a stray NUL stays UTF-8",
        QByteArrayLiteral("a line of text\0 and more\n"),
        "utf-8");
    row("only NULs: UTF-8", QByteArray(8, '\0'), "utf-8");
    // ESC $ B switches to JIS X 0208 and ESC ( B back to ASCII. All bytes are below 80, so this is
    // valid UTF-8 as well and the escapes have to be recognised before that reading is accepted.
    row("ISO-2022-JP by its escape sequences", hex("1b2442467c4b5c386c1b28420a"), "iso-2022-jp");
    row("ISO-2022-JP with JIS X 0201 Roman", hex("1b284a5c7e1b2842"), "iso-2022-jp");
    // ESC [ starts a terminal control sequence and selects no character set, so an ESC byte alone
    // is not enough for ISO-2022-JP.
    row("ASCII with a terminal colour escape: UTF-8",
        QByteArrayLiteral("\x1b[31mred\x1b[0m"),
        "utf-8");
    // 7F lies outside the range 21-7E that both bytes of a JIS X 0208 character must keep to.
    row("ISO-2022-JP escape into a missing character: not ISO-2022-JP",
        hex("1b24427f7f1b2842"),
        "utf-8");
    // FF never occurs in UTF-8, but nine valid two-byte sequences outweigh it. In the next row one
    // valid pair, C3 A9, stands against three invalid bytes, and UTF-8 loses.
    row("UTF-8 with one invalid byte among many valid sequences",
        QByteArray("caf\xc3\xa9 \xc3\xa0 la cr\xc3\xa8me \xc3\xa9t\xc3\xa9 "
                   "\xc3\xa0 \xc3\xa9\xc3\xa9\xc3\xa9\xff\n"),
        "utf-8");
    // Not damaged UTF-8: the legacy guess decides.
    row("Latin-1 text with one pair that happens to be valid UTF-8",
        hex("636166e92063c3a920e0e8"),
        "legacy");
    row("UTF-16 without a mark and without any unit below U+0100 reads as 8-bit",
        hex("2d4e8765"),
        "cp1252");
    row("Windows-1252, even byte count, no unit below U+0100: Latin-1, not UTF-16",
        hex("636166e9"),
        "latin-1");
    // 93 and 94 are curly quotes in Windows-1252 but control characters in Latin-1, so bytes in
    // 80-9F tip the choice to CP1252.
    row("Windows-1252 quotes, even byte count: CP1252, not UTF-16", hex("93416294"), "cp1252");
    row("Windows-1252 French line with a euro sign, 16 bytes: CP1252, not UTF-16",
        hex("436166e92063 72e86d653a2035 20800a"),
        "cp1252");
    // Read as little-endian, 41 D8 is the high surrogate D841, and the next unit, 4342, is no low
    // surrogate.
    row("even byte count whose pair makes an unpaired surrogate: Latin-1",
        hex("41d84243"),
        "latin-1");
    // ED A0 80 would encode U+D800, which UTF-8 forbids. The 8-bit reading is left, and byte 80
    // makes it CP1252.
    row("UTF-8-encoded surrogate, even byte count: CP1252, not UTF-16", hex("eda08041"), "cp1252");
    row("odd byte count, only bytes A0-FF: Latin-1", hex("636166e921"), "latin-1");
    row("odd byte count with Windows-1252 quotes: CP1252", hex("93416294 21"), "cp1252");
    row("odd byte count with a euro sign: CP1252", hex("803130"), "cp1252");
    // Windows-1252 assigns no character to 81, nor to the 9D and 8F of the rows below. Latin-1
    // maps each byte to a character, so it wins in spite of the quote.
    row("byte 81 among Windows-1252 quotes stays Latin-1", hex("819341"), "latin-1");
    row("byte 9D with a euro sign stays Latin-1", hex("80319d"), "latin-1");
    row("quote after a long ASCII run: CP1252", QByteArray(100, 'x') + '\x93', "cp1252");
    row("lone byte 8F after a long ASCII run: Latin-1", QByteArray(100, 'x') + '\x8f', "latin-1");
    // C3 needs a continuation byte in 80-BF, but a 'b' follows, and no valid sequence elsewhere
    // speaks for UTF-8.
    row("ASCII with one broken UTF-8 byte deep inside, odd count",
        QByteArray(64, 'a') + '\xc3' + QByteArray(64, 'b'),
        "latin-1");
}

void TestEncodingDetect::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    // "legacy" is a marker, not an encoding: the row expects whatever the ranking puts first, so
    // it holds when the ranking's preference changes.
    if (encoding == QLatin1String("legacy"))
        encoding = rank_legacy_encodings(bytes).constFirst();
    QCOMPARE(detect_encoding(bytes), encoding);
}

void TestEncodingDetect::likely_encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("likely");
    QTest::newRow("UTF-8: detection is sure")
        << QByteArray("caf\xc3\xa9") << QStringList{QStringLiteral("utf-8")};
    QTest::newRow("UTF-16 without a mark: its byte order")
        << QByteArray::fromHex("410042000a00") << QStringList{QStringLiteral("utf-16-le")};
    QTest::newRow("Windows-1252 quotes: the legacy guesses, best first")
        << QByteArray::fromHex("93416294") << QStringList{QStringLiteral("cp1252")};
    QTest::newRow("Russian in Windows-1251: the detector's readings follow")
        << QByteArray::fromHex("cff0e8e2e5f22c20ece8f02120cae0ea20e4e5ebe020f320f2e5e1ff20f1e5e3"
                               "eee4edff3f")
        << QStringList{QStringLiteral("cp1251")};
}

// The best three begin with what opening the file gives, and hold each reading named (the
// first named is the first); a legacy text gets the detector's next readings too.
void TestEncodingDetect::likely_encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, likely);
    // The leading :: is needed because this test method has the same name and hides the free
    // function.
    const QStringList found = ::likely_encodings(bytes);
    QCOMPARE(found.constFirst(), detect_encoding(bytes));
    QCOMPARE(found.constFirst(), likely.constFirst());
    for (const QString &id : std::as_const(likely))
        QVERIFY2(found.contains(id), qPrintable(found.join(QLatin1Char(' '))));
    QVERIFY(found.size() <= 3);
    // A set drops duplicates, so equal sizes mean that no encoding is listed twice.
    QCOMPARE(QSet<QString>(found.cbegin(), found.cend()).size(), found.size());
    // The "cp" prefix picks out the legacy rows, whose list must be filled to three. The UTF rows
    // may give fewer.
    if (likely.constFirst().startsWith(QLatin1String("cp")))
        QCOMPARE(found.size(), 3);
}

void TestEncodingDetect::binary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    // 16 header bytes and 64 rounds of 12 make 784 bytes. Six bytes of each round are NUL, at even
    // and odd offsets alike, unlike the regular alternation of UTF-16 text.
    QByteArray elf = QByteArray::fromHex("7f454c46020101000000000000000000");
    for (int i = 0; i < 64; ++i)
        elf += QByteArray::fromHex("0300010000000000") + "text";
    QTest::newRow("an executable's header and tables") << elf << true;
    QTest::newRow("only NULs") << QByteArray(64, '\0') << true;
    // Half of these bytes are NUL too, but each is the high byte of an ASCII character, so the
    // share of NULs alone cannot decide.
    QTest::newRow("UTF-16 text without a mark") << QByteArray::fromHex("410042000a00") << false;
    QTest::newRow("text with a stray NUL") << QByteArray("a line of text\0 and more\n") << false;
    QTest::newRow("text with controls but no NUL") << QByteArray("\x01\x02\x03\x04") << false;
}

void TestEncodingDetect::binary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    QCOMPARE(looks_binary(bytes), binary);
}

void TestEncodingDetect::file_is_read_whole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("utf-8");
    QTest::newRow("UTF-16 mark") << QByteArray::fromHex("fffe4100") << QStringLiteral("utf-16-le");
    // An invalid byte far beyond the first four decides: the trials see the whole file.
    QTest::newRow("Windows-1252 quote after 100000 ASCII bytes")
        << QByteArray(100000, 'a') + '\x94' << QStringLiteral("cp1252");
}

void TestEncodingDetect::file_is_read_whole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("sample.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out the buffered bytes; the detector opens the file by name and would
    // otherwise find it incomplete.
    file.close();
    // The fallback is "cp1252", so the rows that expect UTF-8 and UTF-16 would fail if the file
    // could not be read.
    QCOMPARE(detect_file_encoding(file.fileName(), QStringLiteral("cp1252")), encoding);
}

void TestEncodingDetect::unreadable_file_gives_fallback_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestEncodingDetect::unreadable_file_gives_fallback()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is made for both rows, while missing.txt is never created. A folder exists but
    // cannot be opened as a file, which is a different failure from a missing name.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(name);
    QCOMPARE(detect_file_encoding(path, QStringLiteral("cp1252")), QStringLiteral("cp1252"));
    // A second fallback shows that the argument itself comes back, and not a fixed default that
    // happens to be "cp1252".
    QCOMPARE(detect_file_encoding(path, QStringLiteral("utf-16")), QStringLiteral("utf-16"));
}

VEXLIN_TEST_MAIN_CORE(TestEncodingDetect)
#include "tst_encodingdetect.moc"
