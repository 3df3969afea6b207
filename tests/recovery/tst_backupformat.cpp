// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/backupformat.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using backup_format::Backup;
using backup_format::Header;

namespace {

// Fills every header field with a value of its own. The two encodings differ, as do the two
// line-ending fields and the numbers 1, 3 and 2, so a field stored or read under another's name
// makes a comparison fail.
Backup sample(const QString &text)
{
    Backup backup;
    backup.header.path = QStringLiteral("/home/u/notes \u00e9t\u00e9.txt");
    backup.header.encoding = QStringLiteral("cp1252");
    backup.header.opened_encoding = QStringLiteral("utf-16-le");
    backup.header.mode = QStringLiteral("Python");
    backup.header.pane = 1;
    backup.header.index = 3;
    backup.header.cursor = 2;
    // The 250 ms are there on purpose: comparing saved_at fails if the format keeps whole seconds.
    backup.header.saved_at = QDateTime(QDate(2026, 12, 15), QTime(19, 40, 3, 250), Qt::UTC);
    backup.header.file_line_endings = LineEnding::Mixed;
    backup.header.line_ending = LineEnding::CrLf;
    backup.header.line_ending_chosen = true;
    backup.text = text;
    return backup;
}

} // namespace

// Checks the byte format of a backup by encoding and decoding in memory, without touching the
// disk. The encoded form is a first line, a JSON header on the second line and then the text in
// UTF-16.
class TestBackupFormat : public QObject
{
    Q_OBJECT

private slots:
    void round_trip_data();
    void round_trip();
    void backup_without_line_endings_reads_as_lf();
    void damaged_files_are_refused_data();
    void damaged_files_are_refused();
};

// Texts that a detour through UTF-8 or a text-mode file would change: surrogates without a
// partner, a NUL and a CR before the LF.
void TestBackupFormat::round_trip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("untitled, empty") << QString() << QString();
    QTest::newRow("lone high surrogate between letters")
        << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") << QStringLiteral("/x/a.txt");
    QTest::newRow("lone low surrogate at the end")
        << QStringLiteral("end") + QChar(0xDE00) << QStringLiteral("/x/a.txt");
    QTest::newRow("pair, line separator, no-break space, NUL, CR")
        << QStringLiteral("\U0001F600 \u2028x\u00a0y") + QChar(0) + QStringLiteral("\r\n")
        << QString();
}

// The header must come back as it was given. The cursor stays at 2 even for the empty text, so
// decode() does not fit it to the length.
void TestBackupFormat::round_trip()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    Backup backup = sample(text);
    backup.header.path = path;
    const auto read = backup_format::decode(backup_format::encode(backup));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.backup.text, text);
    QCOMPARE(read.backup.text.size(), text.size());
    const Header &h = read.backup.header;
    QCOMPARE(h.path, path);
    QCOMPARE(h.encoding, QStringLiteral("cp1252"));
    QCOMPARE(h.opened_encoding, QStringLiteral("utf-16-le"));
    QCOMPARE(h.mode, QStringLiteral("Python"));
    QCOMPARE(h.pane, 1);
    QCOMPARE(h.index, 3);
    QCOMPARE(h.cursor, 2);
    QCOMPARE(h.saved_at, backup.header.saved_at);
    QCOMPARE(h.file_line_endings, LineEnding::Mixed);
    QCOMPARE(h.line_ending, LineEnding::CrLf);
    QVERIFY(h.line_ending_chosen);
}

// Backups written before documents had a line-ending style are of LF documents.
void TestBackupFormat::backup_without_line_endings_reads_as_lf()
{
    Backup backup = sample(QStringLiteral("a\nb"));
    QByteArray bytes = backup_format::encode(backup);
    // The header lies between the first and the second newline.
    const qsizetype head_start = bytes.indexOf('\n') + 1;
    const qsizetype head_end = bytes.indexOf('\n', head_start);
    QJsonObject json
        = QJsonDocument::fromJson(bytes.mid(head_start, head_end - head_start)).object();
    // Makes sure that the removal below has something to remove; after a renaming of the key the
    // test would otherwise pass without testing anything.
    QVERIFY(json.contains(QStringLiteral("line_ending")));
    for (const char *key : {"file_line_endings", "line_ending", "line_ending_chosen"})
        json.remove(QLatin1String(key));
    // Compact keeps the JSON on one line. Indented output would contain newlines, and the header
    // would seem to end at the first of them.
    bytes.replace(
        head_start, head_end - head_start, QJsonDocument(json).toJson(QJsonDocument::Compact));
    const auto read = backup_format::decode(bytes);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.backup.text, QStringLiteral("a\nb"));
    QCOMPARE(read.backup.header.file_line_endings, LineEnding::Lf);
    QCOMPARE(read.backup.header.line_ending, LineEnding::Lf);
    QVERIFY(!read.backup.header.line_ending_chosen);
}

// Each row damages one good backup in one place, so each error text belongs to one check in
// decode().
void TestBackupFormat::damaged_files_are_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray good = backup_format::encode(sample(QStringLiteral("hello world")));
    // 11 characters of 2 bytes each, counted back from the end because the header's length varies.
    const qsizetype body = good.size() - 22; // "hello world" in UTF-16
    QByteArray flipped = good;
    // Changes a byte of the third character and keeps the length, so the checksum is what has to
    // notice.
    flipped[body + 4] = 'X';
    QByteArray bad_header = good;
    // Replaces the quote after the opening brace; the line is still complete but no longer parses.
    bad_header[good.indexOf('{') + 1] = '#';
    QTest::newRow("empty file") << QByteArray() << "not a recovery file";
    QTest::newRow("some other file") << QByteArray("hello\n") << "not a recovery file";
    // 40 bytes end before the newline that closes the header.
    QTest::newRow("cut inside the header") << good.left(40) << "truncated header";
    QTest::newRow("header that is not JSON") << bad_header << "damaged header";
    QTest::newRow("cut inside the text") << good.left(good.size() - 3) << "truncated text";
    QTest::newRow("bytes after the text") << good + "zz"
                                          << "text longer than recorded";
    QTest::newRow("one text byte changed") << flipped << "damaged text (checksum mismatch)";
}

void TestBackupFormat::damaged_files_are_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto read = backup_format::decode(bytes);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, error);
}

VEXLIN_TEST_MAIN_CORE(TestBackupFormat)
#include "tst_backupformat.moc"
