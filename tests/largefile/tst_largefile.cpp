// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefile.h"
#include "testenv.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Lines are numbered from 0, so numbered_lines(2, "x") gives "0 x" and "1 x". The number makes
// each line different from its neighbours, so a read that is off by one line fails the comparison
// instead of matching by chance.
QStringList numbered_lines(int count, const QString &word)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1 %2").arg(i).arg(word));
    return lines;
}

QByteArray encoded(const QString &text, const char *codec)
{
    // No byte-order mark is written, since the WriteBom flag is not given. A row that needs a mark
    // has to put it in front of the result itself.
    QStringEncoder encoder(codec, QStringConverter::Flag::Stateless);
    return encoder(text);
}

bool append_to(const QString &path, const QByteArray &bytes)
{
    // The file object closes on return, which flushes its buffer, so the new bytes are on disk
    // before the caller goes on. A short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Waits until the worker has read the whole file.
bool wait_indexed(const LargeFile &file)
{
    // qWaitFor runs the event loop while it polls, so queued signals still arrive. It returns
    // false once 5 seconds have passed, and callers must check that.
    return QTest::qWaitFor([&file] { return file.indexed(); }, 5000);
}

} // namespace

// Exercises LargeFile directly, without a window. A typical test writes a file into its own
// temporary directory, sets piece size and watch interval before start(), waits for the index, and
// then compares what it reads. The directory is declared before the LargeFile, so it is destroyed
// after it and the file is closed before its directory goes.
class TestLargeFile : public QObject
{
    Q_OBJECT

private slots:
    void lines_decode_across_index_points_data();
    void lines_decode_across_index_points();
    void appended_lines_are_indexed();
    void a_file_cut_short_is_read_again();
    void a_replaced_file_is_read_again();
    void a_deleted_file_stays_readable();
    void find_counts_every_occurrence_data();
    void find_counts_every_occurrence();
    void stream_text_is_the_text_joined_by_lf();
    void a_missing_file_says_why();
};

void TestLargeFile::lines_decode_across_index_points_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("expected");

    const QStringList ascii = numbered_lines(300, QStringLiteral("line"));
    QTest::newRow("utf-8 with CR LF")
        << ascii.join(QLatin1String("\r\n")).toUtf8() << QStringLiteral("utf-8") << ascii;
    // U+0A0A is the bytes 0A 0A in UTF-16, so a search for line breaks by single bytes would split
    // these lines. U+1F600 takes two UTF-16 units, which must not be parted either.
    const QStringList wide
        = numbered_lines(300, QStringLiteral("\u65e5\u672c\u8a9e \u0a0a \U0001F600"));
    const QString text = wide.join(QLatin1Char('\n'));
    // The encoding name gives no byte order here, so the mark FF FE has to settle it. The expected
    // lines do not hold the mark, so it must not show up as a character of the first line.
    QTest::newRow("utf-16 little-endian with its mark")
        << encoded(text, "UTF-16LE").prepend("\xFF\xFE") << QStringLiteral("utf-16") << wide;
    QTest::newRow("utf-16-be") << encoded(text, "UTF-16BE") << QStringLiteral("utf-16-be") << wide;
    QTest::newRow("utf-32-le") << encoded(text, "UTF-32LE") << QStringLiteral("utf-32-le") << wide;
    // Shift_JIS mixes widths: the last character, the half-width U+FF71, takes one byte and the
    // ones before it take two. A position in bytes therefore can't be worked out from a count of
    // characters.
    const QStringList japanese = numbered_lines(
        300, QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\uff71"));
    QTest::newRow("shift_jis") << encoded(japanese.join(QLatin1Char('\n')), "Shift_JIS")
                               << QStringLiteral("shift_jis") << japanese;
    // Two breaks make three lines, the last one empty.
    QTest::newRow("ends in a break: an empty last line")
        << QByteArray("a\nb\n") << QStringLiteral("utf-8")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("")};
}

void TestLargeFile::lines_decode_across_index_points()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    LargeFile file(vexlin_write_file(dir, QStringLiteral("f.txt"), bytes), encoding);
    // 13 is no multiple of 2 or 4, the unit widths of UTF-16 and UTF-32, and it is far smaller
    // than the 300-line texts, so lines and characters run across piece borders.
    file.set_piece_size(13);
    file.set_watch_interval(0);
    file.start();
    QVERIFY2(wait_indexed(file), "the index to be complete");
    QCOMPARE(file.line_count(), expected.size());
    // The windows below also cover the short tail: with 300 lines the last one starts at 8 * 37 =
    // 296, asks for 5 lines and gets 4, just as mid() clips its result.
    QCOMPARE(file.lines(0, expected.size()), expected);
    // Every window of lines, from any place, reads the same as the whole.
    for (int first = 0; first < expected.size(); first += 37)
        QCOMPARE(file.lines(first, 5), expected.mid(first, 5));
    // A start just past the last line gives an empty list, not an error.
    QCOMPARE(file.lines(expected.size(), 3), QStringList());
}

void TestLargeFile::appended_lines_are_indexed()
{
    QTemporaryDir dir;
    // The last line has no break yet, so it is indexed as "tw" and must grow when more bytes
    // arrive.
    const QString path = vexlin_write_file(dir, QStringLiteral("log.txt"), "one\ntw");
    LargeFile file(path, QStringLiteral("utf-8"));
    file.set_watch_interval(10);
    file.start();
    QVERIFY(wait_indexed(file));
    QCOMPARE(file.lines(0, 5), (QStringList{QStringLiteral("one"), QStringLiteral("tw")}));
    // "o" completes "tw" to "two", and the closing break opens an empty fourth line.
    QVERIFY(append_to(path, "o\nthree\n"));
    // Wait for the count first: indexed() is still true from the first read until the change is
    // noticed, so testing it first could pass too early.
    QTRY_COMPARE_WITH_TIMEOUT(file.line_count(), 4, 5000);
    QTRY_VERIFY(file.indexed());
    QCOMPARE(file.lines(0, 5),
             (QStringList{QStringLiteral("one"),
                          QStringLiteral("two"),
                          QStringLiteral("three"),
                          QStringLiteral("")}));
}

void TestLargeFile::a_file_cut_short_is_read_again()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(
        dir,
        QStringLiteral("log.txt"),
        numbered_lines(500, QStringLiteral("x")).join(QLatin1Char('\n')).toUtf8());
    LargeFile file(path, QStringLiteral("utf-8"));
    file.set_watch_interval(10);
    file.start();
    QVERIFY(wait_indexed(file));
    QCOMPARE(file.line_count(), 500);
    // The spy is attached before the file is cut, so the signal can't be missed.
    QSignalSpy reset(&file, &LargeFile::reset);
    {
        // The inner block closes the file before the reads that follow.
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        QVERIFY(cut.resize(4));
    }
    // Read before the watcher has seen it: short reads, no crash.
    QVERIFY(file.lines(400, 10).size() <= 10);
    QVERIFY2(reset.wait(5000), "the file to be read again");
    QTRY_VERIFY(file.indexed());
    // The 4 bytes left are "0 x" and its break, hence one line of text and an empty one.
    QCOMPARE(file.lines(0, 10), (QStringList{QStringLiteral("0 x"), QStringLiteral("")}));
}

void TestLargeFile::a_replaced_file_is_read_again()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "old\nold\nold\n");
    LargeFile file(path, QStringLiteral("utf-8"));
    file.set_watch_interval(10);
    file.start();
    QVERIFY(wait_indexed(file));
    const QString other = vexlin_write_file(dir, QStringLiteral("g.txt"), "new\n");
    // std::rename puts the new file over the old path in one step on Unix, while QFile::rename
    // refuses when the target exists. The path then names a different file, not a changed one.
    QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(
        file.lines(0, 5), (QStringList{QStringLiteral("new"), QStringLiteral("")}), 5000);
}

void TestLargeFile::a_deleted_file_stays_readable()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "kept\ntext");
    LargeFile file(path, QStringLiteral("utf-8"));
    file.set_watch_interval(10);
    file.start();
    QVERIFY(wait_indexed(file));
    // On Unix, removing a path leaves the data readable for whoever still has the file open, which
    // is what the last comparison relies on.
    QSignalSpy deleted(&file, &LargeFile::deleted_changed);
    QVERIFY(QFile::remove(path));
    QVERIFY2(deleted.wait(5000), "the deletion to be noticed");
    QCOMPARE(deleted.first().first().toBool(), true);
    QVERIFY(file.deleted());
    QCOMPARE(file.lines(0, 5), (QStringList{QStringLiteral("kept"), QStringLiteral("text")}));
}

void TestLargeFile::find_counts_every_occurrence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("last_line");
    QTest::addColumn<qint64>("last_column");

    QTest::newRow("overlapping, across pieces")
        << QByteArray("xaaa\n") + QByteArray(100, 'b') + "\nzaaa" << QStringLiteral("utf-8")
        << QStringLiteral("aa") << qint64(4) << qint64(2) << qint64(2);
    const QString text = QStringLiteral("\u0a61\u610a\n\u610a x");
    // Bytes 0A 61 occur at an odd offset too; only the aligned occurrence counts.
    QTest::newRow("utf-16-le: units, not bytes")
        << encoded(text, "UTF-16LE") << QStringLiteral("utf-16-le") << QStringLiteral("\u610a")
        << qint64(2) << qint64(1) << qint64(0);
    // The two -1 values are placeholders; places are compared just for rows with a match.
    QTest::newRow("none") << QByteArray("abc") << QStringLiteral("utf-8") << QStringLiteral("abd")
                          << qint64(0) << qint64(-1) << qint64(-1);
}

void TestLargeFile::find_counts_every_occurrence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, needle);
    QFETCH(qint64, count);
    QTemporaryDir dir;
    LargeFile file(vexlin_write_file(dir, QStringLiteral("f.txt"), bytes), encoding);
    file.set_piece_size(8);
    file.set_watch_interval(0);
    file.start();
    QVERIFY(wait_indexed(file));
    // Starts at -1 so that even an expected count of 0 proves that find() stored a total.
    qint64 total = -1;
    // The needle is encoded like the file. 1000 is above the count of each row, so the list and
    // the total must agree.
    const auto found = file.find(file.encode(needle), 1000, &total, {});
    // A search without a match still returns a list, though an empty one; no list at all means
    // cancelled.
    QVERIFY(found);
    QCOMPARE(total, count);
    QCOMPARE(qint64(found->size()), count);
    // back() needs at least one match. The checks then go from offset to place and back, so
    // place_of() and offset_of() must be inverses.
    if (count > 0) {
        const LargeFile::Place last = file.place_of(found->back());
        QTEST(last.line, "last_line");
        QTEST(last.column, "last_column");
        QCOMPARE(file.line(last.line).mid(last.column, needle.size()), needle);
        QCOMPARE(file.offset_of(last.line, last.column), found->back());
    }
    // Cancelled at once: nothing.
    QVERIFY(!file.find(file.encode(needle), 1000, &total, [](qint64, qint64) { return false; }));
}

void TestLargeFile::stream_text_is_the_text_joined_by_lf()
{
    const QStringList lines = numbered_lines(200, QStringLiteral("\u00e9\u65e5\U0001F600"));
    QTemporaryDir dir;
    LargeFile file(
        vexlin_write_file(dir, QStringLiteral("f.txt"), lines.join(QLatin1String("\r\n")).toUtf8()),
        QStringLiteral("utf-8"));
    file.set_piece_size(7);
    file.set_watch_interval(0);
    file.start();
    QVERIFY(wait_indexed(file));
    QString streamed;
    QVERIFY(file.stream_text([&streamed](const QString &piece) { streamed += piece; }, {}));
    // The file has CR LF, but the pieces put together must hold a single LF per break, with no
    // character lost or doubled at a border.
    QCOMPARE(streamed, lines.join(QLatin1Char('\n')));
}

void TestLargeFile::a_missing_file_says_why()
{
    LargeFile file(QStringLiteral("/nonexistent/file.txt"), QStringLiteral("utf-8"));
    // The constructor reports failure through its state: is_open() and error() can be asked before
    // start().
    QVERIFY(!file.is_open());
    QVERIFY(!file.error().isEmpty());
    // start() on a file that did not open must do no harm, and reads then give no lines.
    file.start();
    QCOMPARE(file.lines(0, 1), QStringList());
}

VEXLIN_TEST_MAIN_CORE(TestLargeFile)
#include "tst_largefile.moc"
