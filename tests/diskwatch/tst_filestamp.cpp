// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "diskwatch/filestamp.h"
#include "testenv.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Tests the two parts that noticing a change on disk rests on: choosing a reaction from a
// DiskCheck, and telling two states of a file apart by their stamps. The choice is tested from a
// table of made-up stamps and flags, without touching the disk. The stamps are taken with
// file_stamp() from real files in a temporary directory, before and after a change. Declaring the
// metatype lets DiskReaction be a column of the table, and toString() puts its name into the
// message of a failed comparison.
Q_DECLARE_METATYPE(DiskReaction)

char *toString(const DiskReaction &reaction)
{
    // Indexed by the enumerator's value, so the names must keep the enum's order, and a new
    // enumerator needs its name here or the lookup reads past the end.
    static const char *const names[] = {"None", "Reload", "Ask", "Defer", "Recheck", "MarkDeleted"};
    // QTest frees the string with delete[], so it has to be a fresh copy and not a pointer into
    // the table.
    return qstrdup(names[int(reaction)]);
}

class TestFileStamp : public QObject
{
    Q_OBJECT

private slots:
    void reaction_data();
    void reaction();
    void missing_file_has_the_stamp_of_no_file();
    void stamp_tells_changes_apart_data();
    void stamp_tells_changes_apart();
};

void TestFileStamp::reaction_data()
{
    QTest::addColumn<bool>("known_exists");
    QTest::addColumn<QString>("now"); // "same", "changed" or "missing"
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("box_open");
    QTest::addColumn<bool>("gone_before");
    QTest::addColumn<DiskReaction>("expected");

    QTest::newRow("unchanged file under unsaved work: nothing")
        << true << "same" << true << false << false << DiskReaction::None;
    QTest::newRow("changed, nothing unsaved: reload")
        << true << "changed" << false << false << false << DiskReaction::Reload;
    QTest::newRow("changed under unsaved work: ask")
        << true << "changed" << true << false << false << DiskReaction::Ask;
    QTest::newRow("changed under unsaved work while a box is open: ask later")
        << true << "changed" << true << true << false << DiskReaction::Defer;
    QTest::newRow("changed, nothing unsaved, while a box is open: only questions wait")
        << true << "changed" << false << true << false << DiskReaction::Reload;
    QTest::newRow("gone at the first look: maybe a rename in progress")
        << true << "missing" << false << false << false << DiskReaction::Recheck;
    QTest::newRow("gone at the second look: deleted")
        << true << "missing" << false << false << true << DiskReaction::MarkDeleted;
    // Known and present stamps are both that of no file here, so they are equal and nothing is
    // left to report, although gone_before is still set.
    QTest::newRow("still gone after it was marked: nothing")
        << false << "missing" << true << false << true << DiskReaction::None;
    QTest::newRow("back after a deletion marked the document: ask")
        << false << "changed" << true << false << false << DiskReaction::Ask;
    QTest::newRow("created under an empty document that was to save there: reload")
        << false << "changed" << false << false << false << DiskReaction::Reload;
}

void TestFileStamp::reaction()
{
    QFETCH(bool, known_exists);
    QFETCH(QString, now);
    QFETCH(bool, modified);
    QFETCH(bool, box_open);
    QFETCH(bool, gone_before);
    QFETCH(DiskReaction, expected);
    // The two stamps differ in every value but the first, so "changed" does not hang on one
    // particular field being compared.
    const FileStamp old_file{true, 10, 1000, 1000, 7};
    const FileStamp new_file{true, 12, 2000, 2000, 8};
    DiskCheck check;
    check.known = known_exists ? old_file : FileStamp();
    // "missing" matches neither branch and leaves check.now as DiskCheck creates it.
    if (now == QLatin1String("same"))
        check.now = check.known;
    else if (now == QLatin1String("changed"))
        check.now = new_file;
    check.modified = modified;
    check.box_open = box_open;
    check.gone_before = gone_before;
    QCOMPARE(disk_reaction(check), expected);
}

void TestFileStamp::missing_file_has_the_stamp_of_no_file()
{
    QTemporaryDir dir;
    QVERIFY(file_stamp(dir.filePath(QStringLiteral("absent.txt"))) == FileStamp());
    QVERIFY(file_stamp(QString()) == FileStamp());
    const QString path = vexlin_write_file(dir, QStringLiteral("present.txt"), "abc");
    const FileStamp stamp = file_stamp(path);
    QVERIFY(stamp.exists);
    QCOMPARE(stamp.size, qint64(3));
}

void TestFileStamp::stamp_tells_changes_apart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("differs");
    QTest::newRow("read again, untouched") << "none" << false;
    QTest::newRow("rewritten in place with another size") << "write" << true;
    QTest::newRow("replaced by rename, same size and modification time") << "rename" << true;
}

void TestFileStamp::stamp_tells_changes_apart()
{
    QFETCH(QString, change);
    QFETCH(bool, differs);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "one");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    auto set_time = [&when](const QString &file_path) {
        QFile file(file_path);
        // ReadWrite keeps the contents; WriteOnly alone would truncate the file and change the
        // size being compared.
        return file.open(QIODevice::ReadWrite)
               && file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    QVERIFY(set_time(path));
    const FileStamp before = file_stamp(path);
    if (change == QLatin1String("write")) {
        vexlin_write_file(dir, QStringLiteral("f.txt"), "three");
    } else if (change == QLatin1String("rename")) {
        // "two" is three bytes like "one", while the "write" row goes from three bytes to five.
        const QString replacement = vexlin_write_file(dir, QStringLiteral("f.new"), "two");
        QVERIFY(set_time(replacement));
        // std::rename replaces an existing target, which QFile::rename refuses to do.
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(path).constData()),
                 0);
        // Proves the premise of this row: with time and size equal, the difference expected below
        // must come from another part of the stamp.
        QCOMPARE(file_stamp(path).modified_ns, before.modified_ns);
        QCOMPARE(file_stamp(path).size, before.size);
    }
    QCOMPARE(file_stamp(path) != before, differs);
}

VEXLIN_TEST_MAIN_CORE(TestFileStamp)
#include "tst_filestamp.moc"
