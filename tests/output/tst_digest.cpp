// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/digest.h"
#include "referencedigest.h"
#include "testenv.h"

#include <QtTest>

// Checks the streaming Digest against fixed lengths and against the coreutils programs. Each test
// makes its digest with Digest::create(), which gives nothing for an unknown identifier, then
// feeds bytes with add_data() and reads the result. The expected text comes from reference_digest,
// which runs the program on the same bytes, so the tests that compare contents need that program
// installed. Reading a result must not close the stream, and a moved digest must carry on where
// the old one stood.
class TestDigest : public QObject
{
    Q_OBJECT

private slots:
    void identifiers_data();
    void identifiers();
    void pieces_data();
    void pieces();
    void result_leaves_stream_open_data();
    void result_leaves_stream_open();
};

void TestDigest::identifiers_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("raw_length");

    QTest::newRow("md5: 16 bytes") << QStringLiteral("md5") << true << 16;
    QTest::newRow("sha1: 20 bytes") << QStringLiteral("sha1") << true << 20;
    QTest::newRow("sha256: 32 bytes") << QStringLiteral("sha256") << true << 32;
    QTest::newRow("sha512: 64 bytes") << QStringLiteral("sha512") << true << 64;
    QTest::newRow("menu text with hyphen is no identifier")
        << QStringLiteral("sha-256") << false << 0;
    QTest::newRow("upper-case title is no identifier") << QStringLiteral("SHA256") << false << 0;
    QTest::newRow("algorithm outside the four") << QStringLiteral("sha384") << false << 0;
    QTest::newRow("empty identifier") << QString() << false << 0;
}

void TestDigest::identifiers()
{
    QFETCH(QString, algorithm);
    QFETCH(bool, known);
    QFETCH(int, raw_length);

    QCOMPARE(Digest::is_known(algorithm), known);
    QCOMPARE(Digest::algorithms().contains(algorithm), known);
    std::optional<Digest> digest = Digest::create(algorithm);
    QCOMPARE(digest.has_value(), known);
    if (!digest)
        return;
    QCOMPARE(digest->result().size(), raw_length);
    const QString hex = digest->hex_result();
    QCOMPARE(hex.size(), 2 * raw_length);
    // The programs print lower-case digits, and the other tests compare the text exactly.
    QCOMPARE(hex, hex.toLower());
}

void TestDigest::pieces_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("step");

    struct Pattern
    {
        const char *name;
        int size;
        int step;
    };
    // Pieces of 127 bytes drift against blocks of 64 and 128 bytes, so data has to be kept over
    // from one call to the next. A size of 0 leaves the digest without any add_data() call.
    const Pattern patterns[] = {
        {"nothing added", 0, 1},
        {"whole input in one piece", 200000, 200000},
        {"one byte at a time", 300, 1},
        {"odd pieces splitting every block", 5000, 127},
        {"pieces of 65535 bytes across three chunk lengths", 200000, 65535},
    };
    for (const QString &algorithm : Digest::algorithms()) {
        for (const Pattern &p : patterns) {
            QTest::addRow("%s: %s", qPrintable(algorithm), p.name) << algorithm << p.size << p.step;
        }
    }
}

void TestDigest::pieces()
{
    QFETCH(QString, algorithm);
    QFETCH(int, size);
    QFETCH(int, step);
    if (reference_digest::tool(algorithm).isEmpty())
        VEXLIN_NEEDS("the coreutils program for this algorithm is not installed");

    const QByteArray input = reference_digest::noise(size);
    std::optional<Digest> digest = Digest::create(algorithm);
    QVERIFY(digest);
    // The last piece is cut to what is left, as sliced() must stay within the data: 5000 bytes in
    // steps of 127 end with a piece of 47.
    for (qsizetype at = 0; at < input.size(); at += step)
        digest->add_data(QByteArrayView(input).sliced(at, qMin<qsizetype>(step, size - at)));
    QCOMPARE(digest->hex_result(), reference_digest::of_bytes(algorithm, input));
}

void TestDigest::result_leaves_stream_open_data()
{
    QTest::addColumn<QString>("algorithm");
    for (const QString &algorithm : Digest::algorithms())
        QTest::newRow(qPrintable(algorithm)) << algorithm;
}

void TestDigest::result_leaves_stream_open()
{
    QFETCH(QString, algorithm);
    if (reference_digest::tool(algorithm).isEmpty())
        VEXLIN_NEEDS("the coreutils program for this algorithm is not installed");

    std::optional<Digest> digest = Digest::create(algorithm);
    QVERIFY(digest);
    digest->add_data("abc");
    const QString first = digest->hex_result();
    QCOMPARE(first, reference_digest::of_bytes(algorithm, "abc"));
    // A second reading without new data must give the same text, so the first one may not have
    // changed the state.
    QCOMPARE(digest->hex_result(), first);

    // The move comes after a result was read: the bytes "abc" must go along, or adding "def" would
    // not give the digest of "abcdef". The old object is not used again.
    Digest moved = std::move(*digest);
    moved.add_data("def");
    QCOMPARE(moved.hex_result(), reference_digest::of_bytes(algorithm, "abcdef"));
}

VEXLIN_TEST_MAIN_CORE(TestDigest)
#include "tst_digest.moc"
