// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/digest.h"
#include "output/hashing.h"
#include "referencedigest.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

// Checks the functions that hash a whole text or file and word the messages about it. Text is
// compared by the bytes it should become in UTF-8, which the coreutils program then digests; files
// are written to one temporary folder that initTestCase() makes and the later tests share.
// Failures must come back as a result without a digest and with an error text, never as a partial
// digest. The message tests need neither files nor programs, as they only compare strings.
class TestHashing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text_data();
    void text();
    void file_data();
    void file();
    void file_failures_data();
    void file_failures();
    void unknown_algorithm();
    void messages_data();
    void messages();

private:
    // Made in initTestCase(), where a failure can be reported, and deleted with its contents when
    // the test object goes.
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestHashing::initTestCase()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(_dir->isValid(), qPrintable(_dir->errorString()));
}

void TestHashing::text_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hashed_bytes");

    const QString high = QChar(char16_t(0xD800));
    const QString low = QChar(char16_t(0xDC00));
    struct Case
    {
        const char *name;
        QString text;
        // The expected bytes as hex digits; fromHex() below turns them into the bytes to digest.
        QByteArray hex;
    };
    // As an example, "é中😀" becomes c3a9, e4b8ad and f09f9880. A half pair has no UTF-8 form and is
    // expected as 3f, the question mark.
    const Case cases[] = {
        {"empty document", QString(), ""},
        {"ASCII lines, no line break added",
         QStringLiteral("hello\nworld"),
         "68656c6c6f0a776f726c64"},
        {"two-, three- and four-byte UTF-8", QStringLiteral("é中😀"), "c3a9e4b8adf09f9880"},
        {"BOM, CR LF, no-break and zero-width space kept as they are",
         QStringLiteral("\uFEFFa\r\nb\u00A0c\u200B"),
         "efbbbf610d0a62c2a063e2808b"},
        {"unpaired high surrogate between letters becomes ?",
         QLatin1String("a") + high + QLatin1String("b"),
         "613f62"},
        {"unpaired high surrogate at the end becomes ?", QLatin1String("a") + high, "613f"},
        {"low before high surrogate: two ?", low + high, "3f3f"},
    };
    // One unit short of a piece, so whatever single unit follows is the last of the first piece
    // and the next one opens the second.
    const QString filler(hashing::text_piece - 1, QLatin1Char('a'));
    const QByteArray filled(hashing::text_piece - 1, 'a');
    for (const QString &algorithm : Digest::algorithms()) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", qPrintable(algorithm), c.name)
                << algorithm << c.text << QByteArray::fromHex(c.hex);
        }
        // The high half of the emoji ends the first piece and the low half begins the second;
        // encoding each piece by itself would give two question marks. In the expected bytes "b"
        // is a literal of its own, as it would otherwise be read as a further hex digit of \x80.
        QTest::addRow("%s: a pair across two pieces stays one character", qPrintable(algorithm))
            << algorithm << filler + QStringLiteral("😀b")
            << filled
                   + "\xF0\x9F\x98\x80"
                     "b";
        // The piece ends in the same half as above, but the next one begins with "b": only then is
        // it clear that the half stays alone, and one question mark must come before the "b".
        QTest::addRow("%s: an unpaired high surrogate ending a piece becomes ?",
                      qPrintable(algorithm))
            << algorithm << filler + high + QStringLiteral("b") << filled + "?b";
    }
}

void TestHashing::text()
{
    QFETCH(QString, algorithm);
    QFETCH(QString, text);
    QFETCH(QByteArray, hashed_bytes);
    if (reference_digest::tool(algorithm).isEmpty())
        VEXLIN_NEEDS("the coreutils program for this algorithm is not installed");

    const hashing::HashResult result = hashing::hash_text(algorithm, text);
    QVERIFY(result.ok());
    QVERIFY(result.error.isEmpty());
    // The program gets the expected bytes, not the text, so a wrong conversion shows up as a
    // different digest.
    QCOMPARE(result.digest, reference_digest::of_bytes(algorithm, hashed_bytes));
}

void TestHashing::file_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("size");

    struct Size
    {
        const char *name;
        int size;
    };
    // Sizes on both sides of 65536 bytes show whether a short, a full or a barely begun chunk is
    // lost or read twice.
    const Size sizes[] = {
        {"empty file", 0},
        {"one byte", 1},
        {"one byte short of a chunk", 65535},
        {"exactly one chunk", 65536},
        {"one byte into the second chunk", 65537},
        {"a few MiB ending mid-chunk", 3 * 1024 * 1024 + 123},
    };
    for (const QString &algorithm : Digest::algorithms()) {
        for (const Size &s : sizes)
            QTest::addRow("%s: %s", qPrintable(algorithm), s.name) << algorithm << s.size;
    }
}

void TestHashing::file()
{
    QFETCH(QString, algorithm);
    QFETCH(int, size);
    if (reference_digest::tool(algorithm).isEmpty())
        VEXLIN_NEEDS("the coreutils program for this algorithm is not installed");

    // The size is in the name, so the rows of all algorithms share one file. That works because
    // noise() uses a fixed seed and gives the same bytes for the same size.
    const QString path = _dir->filePath(QStringLiteral("fixture-%1.bin").arg(size));
    if (!QFile::exists(path)) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(reference_digest::noise(size)), qint64(size));
    }

    const hashing::HashResult result = hashing::hash_file(algorithm, path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.digest, reference_digest::of_file(algorithm, path));
}

void TestHashing::file_failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // after the file's path

    // The system's text is asked for at run time, so the expectation follows the machine's own
    // wording.
    QTest::newRow("missing file: the system's no-such-file text")
        << QStringLiteral("missing") << qt_error_string(ENOENT);
    QTest::newRow("a folder instead of a file")
        << QStringLiteral("folder") << qt_error_string(EISDIR);
    QTest::newRow("file without read permission: the system's access text")
        << QStringLiteral("unreadable") << qt_error_string(EACCES);
    // Read the ordinary way, a pipe without a writer would hold the digest for ever.
    QTest::newRow("a named pipe is not read")
        << QStringLiteral("fifo")
        << QStringLiteral("It is a named pipe (FIFO), not a regular file: it is not read.");
}

void TestHashing::file_failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // The kind is also the file name. For "missing" no branch below applies, so nothing is made at
    // this path.
    QString path = _dir->filePath(kind);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(_dir->path()).mkpath(kind));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("unreadable")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("secret");
        file.close();
        // Takes every permission away, so that opening the file for reading fails for an ordinary
        // user.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        // Root reads past permissions; a kernel file that is write-only refuses even root.
        if (file.open(QIODevice::ReadOnly))
            path = QStringLiteral("/proc/sys/vm/compact_memory");
    }

    const hashing::HashResult result = hashing::hash_file(QStringLiteral("sha256"), path);
    QVERIFY(!result.ok());
    QVERIFY(result.digest.isEmpty());
    // Both values go into one arg() call, so a percent sign in the path is not taken for a place
    // marker.
    QCOMPARE(result.error, QStringLiteral("%1: %2").arg(path, reason));
}

void TestHashing::unknown_algorithm()
{
    const QString path = _dir->filePath(QStringLiteral("plain.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();

    // The file exists and can be read, so the only cause of failure is the identifier: "SHA-256"
    // is menu text, not "sha256". The error must name what was passed.
    for (const hashing::HashResult &result :
         {hashing::hash_text(QStringLiteral("SHA-256"), QStringLiteral("abc")),
          hashing::hash_file(QStringLiteral("SHA-256"), path)}) {
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QLatin1String("SHA-256")), qPrintable(result.error));
    }
}

void TestHashing::messages_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("document_message");
    QTest::addColumn<QString>("file_message");

    QTest::newRow("md5 of a file in a folder")
        << QStringLiteral("md5") << QStringLiteral("/home/ann/notes.txt") << QStringLiteral("MD5")
        << QStringLiteral("MD5(document) =\n0123abcd\n\n✅ Copied to clipboard.")
        << QStringLiteral("MD5(notes.txt) =\n0123abcd\n\n✅ Copied to clipboard.");
    QTest::newRow("sha1: title without hyphen")
        << QStringLiteral("sha1") << QStringLiteral("data.bin") << QStringLiteral("SHA1")
        << QStringLiteral("SHA1(document) =\n0123abcd\n\n✅ Copied to clipboard.")
        << QStringLiteral("SHA1(data.bin) =\n0123abcd\n\n✅ Copied to clipboard.");
    // Only the last part of the path is shown, and it is not cut at a dot; the dot in the folder
    // "a.b" must not matter either.
    QTest::newRow("sha256: dotted name keeps every dot")
        << QStringLiteral("sha256") << QStringLiteral("/tmp/a.b/report.final.tar.gz")
        << QStringLiteral("SHA256")
        << QStringLiteral("SHA256(document) =\n0123abcd\n\n✅ Copied to clipboard.")
        << QStringLiteral("SHA256(report.final.tar.gz) =\n0123abcd\n\n✅ Copied to clipboard.");
    // If the name were put in first and the digest by a later arg() call, the "%3" in it could be
    // replaced. The expected text keeps it as it is.
    QTest::newRow("sha512: placeholder-like file name is shown literally")
        << QStringLiteral("sha512") << QStringLiteral("/srv/%3 100%.txt")
        << QStringLiteral("SHA512")
        << QStringLiteral("SHA512(document) =\n0123abcd\n\n✅ Copied to clipboard.")
        << QStringLiteral("SHA512(%3 100%.txt) =\n0123abcd\n\n✅ Copied to clipboard.");
}

void TestHashing::messages()
{
    QFETCH(QString, algorithm);
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, document_message);
    QFETCH(QString, file_message);

    // The messages only repeat this text, so it need not have the length of a real digest.
    const QString digest = QStringLiteral("0123abcd");
    QCOMPARE(hashing::title(algorithm), title);
    QCOMPARE(hashing::document_message(algorithm, digest), document_message);
    QCOMPARE(hashing::file_message(algorithm, path, digest), file_message);
    QCOMPARE(hashing::copied_status(algorithm), title + QLatin1String(" copied to clipboard"));
}

VEXLIN_TEST_MAIN_CORE(TestHashing)
#include "tst_hashing.moc"
