// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/memorybudget.h"
#include "documents/textloader.h"

#include "testenv.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using test_texts::units;

// Checks load_text_file from bytes on disk to the text, encoding and error it returns, and the
// memory_budget functions that count line breaks and estimate the memory a file needs. Qt Test
// runs a slot once for each row of the slot with the same name plus _data, so a new case is
// normally a new row, with columns fetched by name and type. Apart from the tests on /proc, the
// loading tests put their file in a temporary directory made afresh for each row. Refusals are
// checked as closely as successes: the text must be empty and the error must say why.
class TestTextLoader : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void file_without_a_size_is_read_whole();
    void unreadable_file_data();
    void unreadable_file();
    void line_too_long_for_the_layout_data();
    void line_too_long_for_the_layout();
    void too_large_for_memory_data();
    void too_large_for_memory();
    void line_breaks_counted_data();
    void line_breaks_counted();
    void available_memory_is_plausible();
};

void TestTextLoader::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in some rows
    // only group the bytes.
    const auto hex = [](const char *digits) {
        return QByteArray::fromHex(digits);
    };
    // With no bytes to judge by, the answer is still utf-8 and not the "ascii" that load() passes
    // in.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("utf-8") << QString();
    QTest::newRow("UTF-8 with CR LF lines")
        << QByteArrayLiteral("one\r\ntwo\r\n") << QStringLiteral("utf-8")
        << QStringLiteral("one\ntwo\n");
    QTest::newRow("UTF-8 mark dropped")
        << hex("efbbbf41c3a9") << QStringLiteral("utf-8-sig") << units({u'A', 0xE9});
    // The bytes are the mark FF FE, then A, CR, LF and B in two bytes each. Neither the mark nor
    // the CR may reach the text.
    QTest::newRow("UTF-16 mark read as U+FEFF, then normalised away")
        << hex("fffe41000d000a004200") << QStringLiteral("utf-16-le") << QStringLiteral("A\nB");
    QTest::newRow("UTF-16 without a mark of ASCII characters: its byte order, no NULs lost")
        << hex("410042000a00") << QStringLiteral("utf-16-le") << QStringLiteral("AB\n");
    QTest::newRow("UTF-16 BE without a mark of ASCII characters")
        << hex("00410042000a") << QStringLiteral("utf-16-be") << QStringLiteral("AB\n");
    // The last unit is A0 00, a no-break space (U+00A0), which is expected to come out as an
    // ordinary space.
    QTest::newRow("UTF-16 without a mark, accented")
        << hex("6300e900a000") << QStringLiteral("utf-16-le") << units({u'c', 0xE9, u' '});
    // All bytes are below 0x80, so a test for plain ASCII alone would accept them as UTF-8. Only
    // the escape sequences 1B 24 42 and 1B 28 42 show that the four bytes between them are two
    // Japanese characters.
    QTest::newRow("ISO-2022-JP, ASCII bytes with escapes")
        << hex("1b2442467c4b5c1b28420a") << QStringLiteral("iso-2022-jp")
        << QString::fromUtf8("日本\n");
    // Bytes 93 and 94 are curly quotes in Windows-1252 but control characters in Latin-1, so a
    // wrong choice between the two would lose them.
    QTest::newRow("Windows-1252 quotes kept") << hex("93416294 21") << QStringLiteral("cp1252")
                                              << units({0x201C, u'A', u'b', 0x201D, u'!'});
    // The row has 16 bytes, so the length alone does not rule out two-byte units. Byte 80 has to
    // become the euro sign.
    QTest::newRow("Windows-1252 of even length is not read as UTF-16")
        << hex("436166e92063 72e86d653a2035 20800a") << QStringLiteral("cp1252")
        << QStringLiteral("Caf\u00e9 cr\u00e8me: 5 \u20ac\n");
    QTest::newRow("ASCII Python with form feeds: page breaks kept")
        << QByteArrayLiteral("import os\n\f\ndef f():\n    pass\n") << QStringLiteral("utf-8")
        << QStringLiteral("import os\n\f\ndef f():\n    pass\n");
    // The form feed stands alone between two CR LF pairs and stays, while the control byte 01 at
    // the end is dropped.
    QTest::newRow("ASCII with form feeds and CR LF, cleaned on the bytes: page breaks kept")
        << QByteArrayLiteral("a\r\n\f\r\nb\x01") << QStringLiteral("utf-8")
        << QStringLiteral("a\n\f\nb");
    // The bytes E2 80 8C are U+200C, an invisible character that affects how the letters around it
    // join. Removing it along with other invisible characters would change the word.
    QTest::newRow("Persian UTF-8 with ZWNJ inside a word: kept")
        << hex("d985db8ce2808cd8aed988d8a7d987d985 0a") << QStringLiteral("utf-8")
        << units({0x0645, 0x06CC, 0x200C, 0x062E, 0x0648, 0x0627, 0x0647, 0x0645, u'\n'});
    // Windows-1252 assigns no character to byte 81. Read as Latin-1, 81 and 93 become U+0081 and
    // U+0093, both C1 controls, which leaves only "A!!" of the five bytes.
    QTest::newRow("Latin-1 because of byte 81: C1 controls removed")
        << hex("8193412121") << QStringLiteral("latin-1") << QStringLiteral("A!!");
    // C3 opens a two-byte UTF-8 sequence, but the CR after it cannot continue one. The single bad
    // byte comes after 1000 good ones, so a check of the beginning alone would miss it.
    QTest::newRow("broken UTF-8 in a long file read as Latin-1")
        << QByteArray(1000, 'a') + "\xc3\r\n"
        << QStringLiteral("latin-1") << QString(1000, u'a') + QChar(0xC3) + QLatin1Char('\n');
}

void TestTextLoader::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("sample.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // QFile buffers its writes. Closing it puts the bytes on disk before the loader opens the same
    // path.
    file.close();

    // No row expects "ascii", so a loader that merely handed back the encoding it was given would
    // fail on every one.
    const LoadedText loaded = load_text_file(file.fileName(), QStringLiteral("ascii"));
    QVERIFY(loaded.ok);
    QVERIFY(loaded.error.isEmpty());
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.text, text);
}

void TestTextLoader::file_without_a_size_is_read_whole()
{
    const QString path = QStringLiteral("/proc/self/status");
    // QFile::size() is also 0 for a missing file, hence the separate test that the path exists.
    if (!QFile::exists(path) || QFile(path).size() != 0)
        QSKIP("needs a file that reports size 0 but has content, as /proc files do on Linux");
    const LoadedText loaded = load_text_file(path, QStringLiteral("ascii"));
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.encoding, QStringLiteral("utf-8"));
    // The start of the first line and a field from a later line together show that reading went on
    // although the reported size was 0.
    QVERIFY(loaded.text.startsWith(QStringLiteral("Name:")));
    QVERIFY(loaded.text.contains(QStringLiteral("\nPid:")));
}

void TestTextLoader::unreadable_file_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QStringLiteral("missing.txt")
                                  << QStringLiteral("No such file or directory");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("a symbolic link to itself")
        << QStringLiteral("loop") << QStringLiteral("Too many levels of symbolic links");
    // Opening it the ordinary way would wait for a writer for ever.
    QTest::newRow("a named pipe without a writer")
        << QStringLiteral("fifo")
        << QStringLiteral("It is a named pipe (FIFO), not a regular file: it is not read.");
}

// Each row gets a directory holding a folder, a looping link and a pipe, and picks one by name.
// "missing.txt" is deliberately not created. A new row needs its object made here, or it will only
// test the missing file again.
void TestTextLoader::unreadable_file()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The link's target is its own path, so following it never reaches a file and the system gives
    // up with an error.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop"))));
    // mkfifo is a system call wrapper that takes bytes, so the name goes through
    // QFile::encodeName, the conversion QFile itself uses for file names.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);

    const QString path = dir.filePath(name);
    const LoadedText loaded = load_text_file(path, QStringLiteral("cp1252"));
    QVERIFY(!loaded.ok);
    QVERIFY(loaded.text.isEmpty());
    // On a refusal the encoding passed in comes back unchanged.
    QCOMPARE(loaded.encoding, QStringLiteral("cp1252"));
    // The file named, and why: the system's own words where it refused.
    QCOMPARE(loaded.error, QStringLiteral("%1: %2").arg(path, reason));
    // The check that runs before reading has to give the same message as the full load, word for
    // word.
    QCOMPARE(refusal_before_reading(path, std::nullopt), loaded.error);
}

void TestTextLoader::line_too_long_for_the_layout_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qsizetype>("refused_line"); // 0: it opens
    const QByteArray longest(max_line_characters, 'x');
    // The longest line has no line break after it, so the limit must also hold for a line ended by
    // the end of the file.
    QTest::newRow("the longest line that fits, last")
        << QByteArray("short\n" + longest) << qsizetype(0);
    QTest::newRow("one character more, on line 3 after CR LF endings")
        << QByteArray("a\r\nb\r\n" + longest + "y\r\nc") << qsizetype(3);
    // Two bytes a character: the limit counts characters, not bytes.
    QTest::newRow("UTF-8 letters of two bytes, one too many")
        << QByteArray("\xc3\xa9").repeated(max_line_characters + 1) << qsizetype(1);
}

void TestTextLoader::line_too_long_for_the_layout()
{
    QFETCH(QByteArray, content);
    QFETCH(qsizetype, refused_line);
    QTemporaryDir dir;
    const LoadedText loaded = load_text_file(
        vexlin_write_file(dir, QStringLiteral("f.txt"), content), QStringLiteral("utf-8"));
    QCOMPARE(loaded.ok, refused_line == 0);
    // An absent overlong_line becomes 0, so rows that open also prove that no line was reported.
    QCOMPARE(loaded.overlong_line.value_or(0), refused_line);
    if (refused_line != 0) {
        QVERIFY(loaded.text.isEmpty());
        QCOMPARE(loaded.error,
                 QStringLiteral("The file cannot be shown: line %1 holds more than 1,000,000 "
                                "characters, more than the editor can lay out in one line.")
                     .arg(refused_line));
    }
}

void TestTextLoader::too_large_for_memory_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("sparse_size"); // 0: the file is `content`
    QTest::addColumn<std::optional<qint64>>("memory_free");
    QTest::addColumn<bool>("opens");

    constexpr qint64 mib = 1024 * 1024;
    // Every byte is a line break, which gives the most lines for the size. The estimate of about
    // 500 MB lies between the 100 MiB and the 1 GiB of the rows below, so the first refuses and
    // the second opens.
    const QByteArray empty_lines(1000000, '\n');
    // Refused from its size alone: the test would otherwise read and decode a whole GiB.
    QTest::newRow("1 GiB file, 1 GiB free: refused before reading")
        << QByteArray() << 1024 * mib << std::optional<qint64>(1024 * mib) << false;
    // A million lines need about 500 MB in the editor although the file has 1 MB.
    QTest::newRow("a million empty lines, 100 MiB free: refused")
        << empty_lines << qint64(0) << std::optional<qint64>(100 * mib) << false;
    QTest::newRow("a million empty lines, 1 GiB free: opens")
        << empty_lines << qint64(0) << std::optional<qint64>(1024 * mib) << true;
    QTest::newRow("a million empty lines, nothing known about memory: opens")
        << empty_lines << qint64(0) << std::optional<qint64>() << true;
}

void TestTextLoader::too_large_for_memory()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparse_size);
    QFETCH(std::optional<qint64>, memory_free);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("large.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // Growing the file after an empty write gives it its full size without storing a GiB of data.
    if (sparse_size > 0)
        QVERIFY(file.resize(sparse_size)); // a hole: no disk space, reads as NULs
    file.close();

    // The row supplies the free memory, so where it names an amount the result does not depend on
    // the machine running the test.
    const LoadedText loaded
        = load_text_file(file.fileName(), QStringLiteral("cp1252"), memory_free);
    QCOMPARE(loaded.ok, opens);
    if (opens) {
        // Comparing sizes is enough because each LF byte becomes one character. A row that opens
        // with CR LF in its content would need another check.
        QCOMPARE(loaded.text.size(), content.size());
        return;
    }
    QVERIFY(loaded.text.isEmpty());
    QCOMPARE(loaded.encoding, QStringLiteral("cp1252"));
    // Only the two ends of the message are fixed, since the amounts between them follow from the
    // estimate and the row.
    QVERIFY2(
        loaded.error.startsWith(QStringLiteral("The file is too large to open: it needs about ")),
        qPrintable(loaded.error));
    QVERIFY(loaded.error.endsWith(QStringLiteral(" are free.")));
}

void TestTextLoader::line_breaks_counted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("breaks");
    QTest::newRow("none") << QByteArray("abc") << qint64(0);
    QTest::newRow("LF") << QByteArray("a\nb\nc\n") << qint64(3);
    QTest::newRow("CR LF counted once") << QByteArray("a\r\nb\r\n") << qint64(2);
    QTest::newRow("lone CR, as old Mac files have") << QByteArray("a\rb\rc\rd") << qint64(3);
    // The length is given explicitly because the constructor would otherwise stop at the first
    // NUL. The LF bytes stand at offsets 2 and 6.
    QTest::newRow("UTF-16 LF units") << QByteArray("a\0\n\0b\0\n\0", 8) << qint64(2);
    // Long enough for the sixteen-byte steps and for the counters' fold every 4080 bytes; the
    // odd length leaves a tail for the byte-by-byte end.
    QTest::newRow("100,000 CR LF lines")
        << QByteArray("ab\r\n").repeated(100000) + "x" << qint64(100000);
    QTest::newRow("only line feeds, more than 255 per counter lane")
        << QByteArray(70001, '\n') << qint64(70001);
    // Each repeat holds one lone CR and one CR LF pair, so 9000 repeats make 18,000 breaks from
    // 18,000 CRs and 9000 LFs.
    QTest::newRow("lone CR outnumbering LF in a long text")
        << QByteArray("a\rb\r\n").repeated(9000) << qint64(18000);
}

void TestTextLoader::line_breaks_counted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, breaks);
    memory_budget::LineBreakCounter whole;
    whole.add(bytes);
    QCOMPARE(whole.count(), breaks);
    // In pieces, as the loader counts while it reads: the same answer.
    memory_budget::LineBreakCounter counter;
    // The piece size is odd so that cuts fall at awkward places. In the 100,000-line row the first
    // piece ends with the CR at offset 4098 and the next begins with its LF, so the counter must
    // remember the CR between calls or count that break twice.
    for (qsizetype at = 0; at < bytes.size(); at += 4099)
        counter.add(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(4099, bytes.size() - at)));
    QCOMPARE(counter.count(), breaks);
    // The estimate grows with lines as well as with bytes.
    QVERIFY(memory_budget::needed_to_open(bytes.size(), breaks + 1)
            > memory_budget::needed_to_open(bytes.size(), breaks));
    // The figure from the size alone must not exceed the one that also knows the lines. Otherwise
    // a file could be refused early that the fuller estimate would let through.
    QVERIFY(memory_budget::needed_to_open(bytes.size(), breaks)
            >= memory_budget::needed_at_least(bytes.size()));
}

void TestTextLoader::available_memory_is_plausible()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        QSKIP("needs /proc/meminfo");
    const QByteArray total_line = meminfo.readAll().split('\n').value(0); // "MemTotal: N kB"
    // "MemTotal:" is nine characters long. After the padding is trimmed, the number up to the next
    // space is in kB, so 16000 becomes 16,384,000 bytes.
    const qint64 total = total_line.mid(9).trimmed().split(' ').value(0).toLongLong() * 1024;
    const auto free = memory_budget::available();
    QVERIFY(free.has_value());
    QVERIFY(*free > 0);
    QVERIFY(*free <= total);
}

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it. Without that the meta-object code would be missing at link time.
VEXLIN_TEST_MAIN_CORE(TestTextLoader)
#include "tst_textloader.moc"
