// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/lineindex.h"
#include "testenv.h"

#include <QTest>

// The line starts a plain split finds: after every break unit, from `start` on.
static QList<qint64> reference_starts(const QByteArray &bytes, const LineFormat &f)
{
    // The list begins with f.start itself, so an empty file still has one line. A text that ends
    // in a break has an empty last line: "a\n" with units of 1 byte gives 0 and 2.
    QList<qint64> starts{f.start};
    // Only whole units are looked at, counted from the start, so a byte 0A that belongs to parts
    // of two units is never taken for a break, and a cut unit at the end is passed over.
    for (qint64 i = f.start; i + f.unit <= bytes.size(); i += f.unit) {
        bool lf = true;
        for (int k = 0; k < f.unit; ++k) {
            // A big-endian unit holds the 0A in its last byte (00 0A), a little-endian one in its
            // first (0A 00); the other bytes must be zero. With units of 1 byte both cases pick k
            // = 0.
            const char want = k == (f.big_endian ? f.unit - 1 : 0) ? '\n' : '\0';
            lf = lf && bytes[i + k] == want;
        }
        if (lf)
            starts.append(i + f.unit);
    }
    return starts;
}

// Checks LineIndex against the plain split above: every point must lie on a line start, whatever
// pieces the bytes arrive in, and finish() must settle the last line before the counts are
// compared.
class TestLineIndex : public QObject
{
    Q_OBJECT

private slots:
    void points_are_line_starts_data();
    void points_are_line_starts();
    void format_follows_the_byte_order_mark_data();
    void format_follows_the_byte_order_mark();
    void a_long_line_gets_points_by_bytes();
    void growth_continues_the_last_line();
    void index_stays_small();
};

void TestLineIndex::points_are_line_starts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("piece");

    QByteArray many;
    // Every seventh number ends in CR LF. The CR stays part of its line, as the reference looks
    // for 0A only.
    for (int i = 0; i < 1000; ++i)
        many += QByteArray::number(i) + (i % 7 ? "\n" : "\r\n");
    QTest::newRow("utf-8, pieces of 7 bytes") << many << QStringLiteral("utf-8") << 7;
    QTest::newRow("utf-8, ends without a break") << many + "tail" << QStringLiteral("utf-8") << 64;
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("utf-8") << 1;
    QTest::newRow("only breaks") << QByteArray(500, '\n') << QStringLiteral("latin-1") << 3;
    // In little-endian order the first three units are the bytes 0A 0A 00 0A 0A 00. A search that
    // ignored the bounds of units would find 0A 00 at byte 1 too, not just the real break at byte
    // 4.
    const QString text
        = QString::fromLatin1(many) + QStringLiteral("\u0A0A\u0A00\u000A\U0001F600\n");
    // utf16() gives the units in the byte order of the machine, so the rows below count on a
    // little-endian one.
    QByteArray le(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray be = le;
    for (int i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    // Bytes 0A inside other units, and units cut by the pieces, are no breaks.
    QTest::newRow("utf-16-le, odd pieces") << le << QStringLiteral("utf-16-le") << 3;
    QTest::newRow("utf-16 with a big-endian mark")
        << QByteArray("\xFE\xFF", 2) + be << QStringLiteral("utf-16") << 5;
    QByteArray le32;
    for (char32_t c : text.toUcs4())
        le32 += QByteArray(reinterpret_cast<const char *>(&c), 4);
    // The length is given because the mark holds zero bytes, at which a plain string constructor
    // would stop.
    QTest::newRow("utf-32 with a little-endian mark")
        << QByteArray("\xFF\xFE\0\0", 4) + le32 << QStringLiteral("utf-32") << 6;
}

void TestLineIndex::points_are_line_starts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(int, piece);
    // Four bytes are enough for the longest mark, that of UTF-32.
    const LineFormat format = LineFormat::of(encoding, bytes.left(4));
    // The data is far smaller than 1 << 20 bytes, so here points come from the limit of 16 lines
    // alone.
    LineIndex index(format, 16, 1 << 20);
    // Adding begins behind the mark, yet the offsets compared below count from the start of the
    // file. An empty file never reaches add().
    for (qint64 at = format.start; at < bytes.size(); at += piece)
        index.add(bytes.mid(at, piece));
    index.finish();
    const QList<qint64> starts = reference_starts(bytes, format);
    QCOMPARE(index.line_count(), starts.size());
    QVERIFY(index.point_count() >= starts.size() / 16);
    for (qint64 line = 0; line < starts.size(); ++line) {
        const LineIndex::Point p = index.point_for_line(line);
        QVERIFY(p.line <= line && line - p.line < 16);
        QCOMPARE(p.offset, starts[p.line]);
        QCOMPARE(index.point_for_offset(starts[line]).line, p.line);
    }
}

void TestLineIndex::format_follows_the_byte_order_mark_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("big_endian");
    QTest::addColumn<int>("start");

    QTest::newRow("utf-8-sig skips its mark")
        << QStringLiteral("utf-8-sig") << QByteArray("\xEF\xBB\xBFx") << 1 << false << 3;
    QTest::newRow("utf-16 without a mark is little-endian")
        << QStringLiteral("utf-16") << QByteArray("a\0", 2) << 2 << false << 0;
    QTest::newRow("utf-16 FE FF") << QStringLiteral("utf-16") << QByteArray("\xFE\xFF\0a", 4) << 2
                                  << true << 2;
    QTest::newRow("utf-16-le skips its mark, as loading drops U+FEFF")
        << QStringLiteral("utf-16-le") << QByteArray("\xFF\xFE", 2) << 2 << false << 2;
    QTest::newRow("utf-16-le without a mark")
        << QStringLiteral("utf-16-le") << QByteArray("a\0", 2) << 2 << false << 0;
    QTest::newRow("utf-8 skips a mark too")
        << QStringLiteral("utf-8") << QByteArray("\xEF\xBB\xBFx") << 1 << false << 3;
    QTest::newRow("utf-32 00 00 FE FF")
        << QStringLiteral("utf-32") << QByteArray("\0\0\xFE\xFF", 4) << 4 << true << 4;
    QTest::newRow("cp1252") << QStringLiteral("cp1252") << QByteArray("ab") << 1 << false << 0;
}

void TestLineIndex::format_follows_the_byte_order_mark()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, head);
    const LineFormat f = LineFormat::of(encoding, head);
    QTEST(f.unit, "unit");
    QTEST(f.big_endian, "big_endian");
    // QTEST looks the column up by the type of the value, so the 64-bit start is cast to the
    // column's int.
    QTEST(int(f.start), "start");
}

void TestLineIndex::a_long_line_gets_points_by_bytes()
{
    // Short lines, a line of 1000 bytes, short lines: reaching a line past the long one never
    // needs to read through it.
    const QByteArray bytes = QByteArray("a\nb\n") + QByteArray(1000, 'x') + "\nc\nd\n";
    // Six lines never reach the limit of 1000 lines, so a point behind the long line can only come
    // from the limit of 100 bytes.
    LineIndex index({}, 1000, 100);
    index.add(bytes);
    index.finish();
    // The five written lines and the empty one after the last break.
    QCOMPARE(index.line_count(), 6);
    QCOMPARE(index.longest_line(), 1000);
    QCOMPARE(index.point_for_line(3).offset, 4 + 1000 + 1);
}

void TestLineIndex::growth_continues_the_last_line()
{
    LineIndex index;
    index.add("one\ntw");
    index.finish();
    QCOMPARE(index.line_count(), 2);
    // Adding after finish() opens the index again and completes "tw" to "two". The count stays 2,
    // as "three" is counted only by the next finish().
    index.add("o\nthree");
    QVERIFY(!index.finished());
    QCOMPARE(index.line_count(), 2);
    index.finish();
    QCOMPARE(index.line_count(), 3);
    QCOMPARE(index.point_for_line(0).offset, 0);
    QCOMPARE(index.longest_line(), 5);
}

void TestLineIndex::index_stays_small()
{
    // The worst case for the index is a file of empty lines.
    QByteArray bytes(1 << 20, '\n');
    LineIndex index;
    index.add(bytes);
    index.finish();
    QCOMPARE(index.line_count(), bytes.size() + 1);
    // The bound is 104857 bytes for 1048577 lines; one 8-byte offset per line would need about 8
    // MiB.
    QVERIFY2(index.memory_bytes() < bytes.size() / 10,
             QByteArray::number(index.memory_bytes()).constData());
}

VEXLIN_TEST_MAIN_CORE(TestLineIndex)
#include "tst_lineindex.moc"
