// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/filereplacement.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks that FileReplacement puts new content in place of a file only on commit, keeping the
// file's permissions and any symbolic link that leads to it. Each test works in its own temporary
// folder and follows the same order: construct with a path, write, then commit or leave the commit
// out. The results are read back from disk, apart from the resolved target and the error text,
// which come from the object.
class TestFileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void replaced_file_keeps_its_permissions();
    void symbolic_link_stays_and_its_target_is_replaced();
    void uncommitted_write_leaves_the_old_file_alone();
    void missing_folder_names_the_file();
};

void TestFileReplacement::replaced_file_keeps_its_permissions()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("a.txt"), "old");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, mode));
    FileReplacement file(path);
    QVERIFY(file.write("new"));
    QVERIFY(file.commit());
    QCOMPARE(vexlin_read_file(path), QByteArray("new"));
    // Owner, group and others; the "user" bits describe whoever runs the test.
    const QFileDevice::Permissions kept(0xf0ff);
    // The mode is 0x6040 and passes the mask unchanged. permissions() can also report user bits
    // such as 0x0600 for the owner running the test, and these would break a direct comparison.
    QCOMPARE(QFile::permissions(path) & kept, mode & kept);
}

void TestFileReplacement::symbolic_link_stays_and_its_target_is_replaced()
{
    QTemporaryDir dir;
    const QString target = vexlin_write_file(dir, QStringLiteral("target.txt"), "old");
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(target, link));
    FileReplacement file(link);
    QCOMPARE(file.target(), target);
    QVERIFY(file.write("new"));
    QVERIFY(file.commit());
    // Renaming new content over the link's own path would turn the link into a regular file and
    // leave the target with its old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(vexlin_read_file(target), QByteArray("new"));
}

void TestFileReplacement::uncommitted_write_leaves_the_old_file_alone()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("a.txt"), "old");
    {
        FileReplacement file(path);
        QVERIFY(file.write("new"));
        // While the object lives, the folder holds the old file and the pending one. Hidden files
        // are counted because the pending file's name may start with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    QCOMPARE(vexlin_read_file(path), QByteArray("old"));
    // Leaving the scope without a commit destroys the object, and the pending file has to go with
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("a.txt")});
}

void TestFileReplacement::missing_folder_names_the_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/a.txt"));
    FileReplacement file(path);
    QVERIFY(!file.write("new"));
    // The error has to give the path the caller asked for, not that of some intermediate file.
    QCOMPARE(file.error(), QStringLiteral("%1: No such file or directory").arg(path));
    // A commit after a failed write must report failure too, so checking only commit() is enough
    // to notice it.
    QVERIFY(!file.commit());
}

VEXLIN_TEST_MAIN_CORE(TestFileReplacement)
#include "tst_filereplacement.moc"
