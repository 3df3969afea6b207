// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "recovery/backupformat.h"
#include "recovery/leftbackups.h"
#include "recovery/recoverycommands.h"
#include "recovery/recoverykeeper.h"
#include "recovery/recoverysession.h"
#include "smalldisk.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "testhost.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

// An upper limit for waits that poll, not a fixed delay: a test goes on as soon as the file is
// there.
constexpr int backup_wait_ms = 15000;

// A file that cannot be read gives a warning with the reason and does not stop the test; the
// comparisons that follow then fail on the contents.
backup_format::Backup read_backup(const QString &file)
{
    const auto read = backup_format::read_file(file);
    if (!read.ok)
        qWarning("%s: %s", qPrintable(file), qPrintable(read.error));
    return read.backup;
}

// A run that ended without closing: its folder, and a lock whose owner no longer runs.
QString dead_run(const QString &root, const QString &id)
{
    const QString folder = QDir(root).filePath(id);
    QDir().mkpath(folder);
    QFile lock(RecoverySession::lock_of(folder));
    if (!lock.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(lock.fileName()));
    // The lock names this machine as its host, because whether an owner still runs can be told
    // only on the machine it ran on.
    lock.write("2147483646\nvexlin\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    return folder;
}

// Writes a backup as a dead run would have left it. Failure ends the whole program, since a test
// without its file would report something misleading.
void write_backup(const QString &file, const backup_format::Backup &backup)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(backup_format::encode(backup)) < 0)
        qFatal("cannot write %s", qPrintable(file));
}

} // namespace

// Covers unsaved work from the first keystroke to its return after a crash. A RecoveryKeeper
// writes one file per changed document into its run's folder; after the run has died,
// find_left_work() claims such folders and offer_left_work() asks what to do with them. Tests of
// the writing side use the whole EditorMain and the default root; most tests of the return build a
// dead run by hand in a temporary root, with their own keeper and commands.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    // Windows that a test destroys without closing them leave their runs' folders behind, as
    // a crash would.
    void init() { QDir(RecoverySession::default_root()).removeRecursively(); }
    void a_backup_follows_an_edit_data();
    void a_backup_follows_an_edit();
    void a_failing_backup_says_so_and_keeps_trying();
    void the_backup_goes_data();
    void the_backup_goes();
    void only_dead_runs_are_offered();
    void the_question_and_its_answers_data();
    void the_question_and_its_answers();
    void restored_work_over_a_newer_file_data();
    void restored_work_over_a_newer_file();
    void backups_are_read_on_a_worker_data();
    void backups_are_read_on_a_worker();
    void a_large_backup_is_restored_from_a_worker();
    void a_legacy_encoding_survives_a_crash();
    void line_endings_survive_a_crash_data();
    void line_endings_survive_a_crash();
};

void TestRecovery::a_backup_follows_an_edit_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("start");
    QTest::newRow("untitled in the left pane") << false << 0 << QString();
    QTest::newRow("opened file in the right pane") << true << 1 << QStringLiteral("x");
    // Copied in many slices; the lone surrogate survives.
    QTest::newRow("large untitled text with a lone surrogate")
        << false << 0
        << QString(200000, QLatin1Char('a')) + QChar(0xD800) + QStringLiteral("\nend");
}

// Types into a document and compares the backup that appears, without any save, with the state of
// the editor.
void TestRecovery::a_backup_follows_an_edit()
{
    QFETCH(bool, opened);
    QFETCH(int, pane);
    QFETCH(QString, start);
    QTemporaryDir dir;
    EditorMain w;
    w.show();
    Workspace &workspace = w.workspace();
    QTabWidget *tabs = pane == 1 ? workspace.right() : workspace.left();
    workspace.new_tab(tabs); // the document under test is the second tab
    CodeEditor *ed = nullptr;
    QString path;
    if (opened) {
        // The byte E9 followed by a newline is not valid UTF-8, so the file has to be opened in
        // another encoding, which the header must record.
        path = vexlin_write_file(dir, QStringLiteral("latin.txt"), "caf\xe9\n");
        ed = w.documents().open_in(tabs, path);
        QVERIFY(vexlin_loaded(ed));
    } else {
        ed = workspace.new_tab(tabs, start);
        // Makes the typed keys, and not the initial text, the change that calls for a backup.
        ed->document()->setModified(false);
    }
    QVERIFY(ed);
    ed->moveCursor(QTextCursor::End);
    QTest::keyClicks(ed, QStringLiteral("typed"));
    // The path is known before the file exists, which lets the test wait for it.
    const QString file = w.recovery_keeper().file_of(ed);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), backup_wait_ms);

    const backup_format::Backup backup = read_backup(file);
    // toRawText() leaves characters as they are, where toPlainText() would turn no-break spaces
    // into plain ones. It separates blocks with U+2029, which the backup stores as a newline.
    QCOMPARE(backup.text, ed->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'));
    QVERIFY(backup.text.endsWith(QStringLiteral("typed")));
    QCOMPARE(backup.header.path, path);
    QCOMPARE(backup.header.encoding, ed->state().encoding());
    QCOMPARE(backup.header.opened_encoding, ed->state().opened_encoding());
    // An untitled document was never opened from a file, so this field is empty for it and for it
    // alone.
    QCOMPARE(backup.header.opened_encoding.isEmpty(), !opened);
    QCOMPARE(backup.header.mode, ed->mode());
    QCOMPARE(backup.header.pane, pane);
    // The tab added first takes index 0.
    QCOMPARE(backup.header.index, 1);
    QCOMPARE(backup.header.cursor, ed->textCursor().position());
    // Allows for the time between writing the backup and reading it here.
    QVERIFY(qAbs(backup.header.saved_at.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

// With the recovery folder on a full disk, a crash would lose the work: the status bar says so
// until a backup succeeds, and the keeper tries again without another edit.
void TestRecovery::a_failing_backup_says_so_and_keeps_trying()
{
    // Mounted before the window is made, so that the window's run folder lies on the small disk.
    SmallDisk disk(RecoverySession::default_root(), QStringLiteral("64k"));
    if (!disk.mounted()) {
        // Only root may mount; the test command in CI runs as root, where this must work.
        QVERIFY2(::geteuid() != 0, disk.reason().constData());
        QSKIP("mounting a small file system needs root: run as root to cover a full disk");
    }
    // Locals are destroyed in reverse order, also when a check fails early: first the window, then
    // this guard empties the folder, and last the disk is unmounted.
    const auto emptied
        = qScopeGuard([] { QDir(RecoverySession::default_root()).removeRecursively(); });
    auto w = std::make_unique<EditorMain>();
    w->show();
    auto *warning = w->findChild<QLabel *>(QStringLiteral("backup_warning"));
    QVERIFY(warning);
    QVERIFY(warning->isHidden());
    // Fills the disk after the window has come up, so that making the run folder succeeds and the
    // backup is what fails.
    QVERIFY(disk.fill(QStringLiteral("filler")));
    CodeEditor *ed = w->workspace().new_tab(w->workspace().left());
    QTest::keyClicks(ed, QStringLiteral("typed"));
    QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), backup_wait_ms);
    QCOMPARE(warning->text(),
             QStringLiteral("\u26a0 Unsaved work is not backed up: No space left on device. "
                            "Trying again\u2026"));
    const QString file = w->recovery_keeper().file_of(ed);
    // A failed attempt leaves no partial file under the backup's name, where a later start would
    // take it for a backup.
    QVERIFY(!QFile::exists(file));

    // Nothing is typed after this point, so the backup below can come only from the keeper's own
    // retry.
    QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
    // In the worst case the space is freed just after a failed attempt, so a full retry interval
    // passes before the normal wait begins.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), RecoveryKeeper::retry_ms + backup_wait_ms);
    QTRY_VERIFY(warning->isHidden());
    QCOMPARE(read_backup(file).text, QStringLiteral("typed"));
    // The window goes before the disk it wrote to.
    w.reset();
}

void TestRecovery::the_backup_goes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << "save";
    QTest::newRow("undone to the saved text") << "undo";
    QTest::newRow("tab closed without saving") << "close tab";
    QTest::newRow("Discard in the close question, window kept by a later Cancel")
        << "discard, cancel";
    QTest::newRow("window closed normally") << "close window";
}

// Once work is saved, undone or knowingly given up, its backup must disappear, or the next start
// would offer something the user has finished with. Each row takes one of these ways after a
// backup has really been written.
void TestRecovery::the_backup_goes()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("notes.txt"), "old\n");
    auto w = std::make_unique<EditorMain>();
    w->show();
    CodeEditor *ed = w->documents().open_in(w->workspace().left(), path);
    QVERIFY(ed);
    QVERIFY(vexlin_loaded(ed));
    QTest::keyClicks(ed, QStringLiteral("new "));
    const QString file = w->recovery_keeper().file_of(ed);
    // Fetched now because the window, and the session with it, is closed by the time the paths are
    // checked.
    const QString folder = w->recovery_keeper().session().folder();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), backup_wait_ms);

    DialogAnswerer answerer;
    if (how == QLatin1String("save")) {
        QVERIFY(w->documents().save(ed));
    } else if (how == QLatin1String("undo")) {
        // Typed keys may form one undo step or several, so undo is repeated until the document
        // matches its saved text.
        while (ed->document()->isModified())
            ed->undo();
    } else if (how == QLatin1String("close tab")) {
        answerer.answer(QStringLiteral("Discard"));
        w->documents().close_tab(w->workspace().left(), 0);
        QCOMPARE(w->workspace().left()->count(), 0);
    } else if (how == QLatin1String("discard, cancel")) {
        CodeEditor *other = w->workspace().new_tab(w->workspace().left(), QStringLiteral("kept"));
        const QString other_file = w->recovery_keeper().file_of(other);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(other_file), backup_wait_ms);
        // The answers go to the questions in tab order: Discard for notes.txt, then Cancel for the
        // second document, which keeps the window open.
        answerer.answer(QStringLiteral("Discard"));
        answerer.answer(QStringLiteral("Cancel"));
        QVERIFY(!w->close());
        // The text is still in its tab although its backup goes. Discard was a decision about the
        // backup's work, and the later Cancel does not take it back.
        QVERIFY(ed->document()->isModified());
        QTRY_VERIFY(!QFile::exists(file));
        // Cancel decided nothing about the second document, so it stays protected.
        QVERIFY(QFile::exists(other_file));
        // The second close asks about both documents again.
        answerer.answer(QStringLiteral("Discard"));
        answerer.answer(QStringLiteral("Discard"));
        QVERIFY(w->close());
    } else {
        answerer.answer(QStringLiteral("Discard"));
        QVERIFY(w->close());
        // A normal close removes the run's folder and its lock, not just the files in it.
        QVERIFY(!QFile::exists(folder));
        QVERIFY(!QFile::exists(RecoverySession::lock_of(folder)));
    }
    QTRY_VERIFY(!QFile::exists(file));
    // Nothing is left for the next start to offer.
    w.reset();
    // The window is gone by now, so an empty result cannot be due to its run still being alive.
    QVERIFY(LeftBackups::claim(RecoverySession::default_root()).empty());
}

// Puts a living run and a dead one under the same root. claim() must tell them apart, since taking
// the living run's folder would remove the backups of a window in use.
void TestRecovery::only_dead_runs_are_offered()
{
    EditorMain live;
    live.show();
    CodeEditor *ed = live.workspace().new_tab(live.workspace().left(), QStringLiteral("live"));
    const QString live_file = live.recovery_keeper().file_of(ed);
    // The living run needs a backup on disk, or there would be nothing to offer by mistake.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(live_file), backup_wait_ms);

    const QString root = RecoverySession::default_root();
    const QString dead = dead_run(root, QStringLiteral("dead"));
    backup_format::Backup backup;
    backup.text = QStringLiteral("lost work");
    backup.header.saved_at = QDateTime::currentDateTimeUtc();
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), backup);

    LeftBackups left = LeftBackups::claim(root);
    QCOMPARE(left.found().size(), 1);
    QCOMPARE(left.found().first().backup.text, QStringLiteral("lost work"));
    // Claimed: a second start at the same time gets nothing of it.
    QVERIFY(LeftBackups::claim(root).empty());
    // Removes what was claimed, the whole folder of the dead run, and leaves the living run's file
    // alone.
    left.dispose();
    QVERIFY(!QFile::exists(dead));
    QVERIFY(QFile::exists(live_file));
}

void TestRecovery::the_question_and_its_answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Restore") << "Restore";
    QTest::newRow("Discard") << "Discard";
    QTest::newRow("Later") << "Later";
    QTest::newRow("Escape is Later") << "reject";
}

// Offers a dead run with three backups, an untitled one, one of a file and a damaged one, and
// follows each answer. Restore and Discard settle the readable ones and set the damaged file
// aside; Later and Escape leave everything for the next start.
void TestRecovery::the_question_and_its_answers()
{
    QFETCH(QString, button);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    // The folder's name returns below as the first part of the name under which the damaged file
    // is kept.
    const QString dead = dead_run(root, QStringLiteral("20261215-194000000-4242"));
    const QString target = dir.filePath(QStringLiteral("latin.txt"));

    backup_format::Backup untitled;
    untitled.text = QStringLiteral("first draft\n");
    untitled.header.encoding = QStringLiteral("utf-8");
    untitled.header.mode = QStringLiteral("Plain Text");
    // Local time, because the box shows local time; the expected text then holds in any time zone.
    untitled.header.saved_at = QDateTime(QDate(2026, 12, 15), QTime(19, 40, 3), Qt::LocalTime);
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), untitled);
    backup_format::Backup opened;
    opened.text = QStringLiteral("caf\u00e9 au lait\n");
    // The values follow the order of the fields in Header: path, encoding, opened encoding, mode,
    // pane, index, cursor and time.
    opened.header = {target,
                     QStringLiteral("cp1252"),
                     QStringLiteral("cp1252"),
                     QStringLiteral("Python"),
                     1,
                     0,
                     4,
                     QDateTime(QDate(2026, 12, 15), QTime(19, 40, 5), Qt::LocalTime)};
    write_backup(QDir(dead).filePath(QStringLiteral("2.vxrec")), opened);
    const QString damaged = QDir(dead).filePath(QStringLiteral("3.vxrec"));
    write_backup(damaged, opened);
    // The header stays whole and 5 bytes of text are missing, which gives the "truncated text" in
    // the box.
    QVERIFY(QFile::resize(damaged, QFileInfo(damaged).size() - 5));

    TestHost host;
    host.show();
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper);
    // Finding claims the folders and reads them; without it, offer_left_work() has nothing to ask
    // about.
    QVERIFY(commands.find_left_work());
    DialogAnswerer answerer;
    answerer.answer(button);
    commands.offer_left_work();

    QCOMPARE(answerer.seen().size(), 1);
    const SeenDialog box = answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("Recover Unsaved Work"));
    QStringList buttons = box.buttons;
    // The order of the buttons depends on the platform's style, so they are compared sorted.
    buttons.sort();
    QCOMPARE(buttons,
             QStringList(
                 {QStringLiteral("Discard"), QStringLiteral("Later"), QStringLiteral("Restore")}));
    QCOMPARE(box.icon, QStringLiteral("question"));
    QCOMPARE(box.text,
             QStringLiteral("Vexlin did not close normally. Unsaved work was kept for:\n\n"
                            "Untitled (backed up 2026-12-15 19:40:03)\n"
                            "latin.txt (backed up 2026-12-15 19:40:05)\n"
                            "3.vxrec cannot be read (truncated text); the file is kept\n\n"
                            "Restore the documents, discard the backups, or decide at the next "
                            "start?"));

    Workspace &workspace = host.workspace();
    // The run's name goes in front of the file's name, so a 3.vxrec from another run does not
    // collide with this one.
    const QString kept = QDir(LeftBackups::unreadable_folder(root))
                             .filePath(QStringLiteral("20261215-194000000-4242-3.vxrec"));
    if (button == QLatin1String("Restore") || button == QLatin1String("Discard")) {
        QVERIFY(!QFile::exists(dead));
        // Even Discard keeps the damaged file: the user could not be shown what it contains.
        QVERIFY(QFile::exists(kept));
        QVERIFY(LeftBackups::claim(root).empty());
    } else {
        QVERIFY(QFile::exists(damaged));
        // All three are claimed again, the unreadable one included. This also shows that the
        // commands gave up their claim, although they still exist here.
        QCOMPARE(LeftBackups::claim(root).found().size(), 3);
    }
    if (button != QLatin1String("Restore")) {
        QCOMPARE(workspace.editors().size(), 0);
        return;
    }
    QCOMPARE(workspace.left()->count(), 1);
    QCOMPARE(workspace.right()->count(), 1);
    // A document was restored to the right pane, so the window has to show both panes.
    QCOMPARE(workspace.compare_mode(), CompareMode::Compare);
    auto *first = qobject_cast<CodeEditor *>(workspace.left()->widget(0));
    QCOMPARE(first->toPlainText(), QStringLiteral("first draft\n"));
    QVERIFY(first->document()->isModified());
    QCOMPARE(workspace.left()->tabText(0), QStringLiteral("*Untitled"));
    auto *second = qobject_cast<CodeEditor *>(workspace.right()->widget(0));
    QCOMPARE(second->state().path(), target);
    QCOMPARE(second->state().encoding(), QStringLiteral("cp1252"));
    QCOMPARE(second->state().opened_encoding(), QStringLiteral("cp1252"));
    QCOMPARE(second->mode(), QStringLiteral("Python"));
    // The cursor stands after "café", as the header says.
    QCOMPARE(second->textCursor().position(), 4);
    QCOMPARE(workspace.right()->tabText(0), QStringLiteral("*latin.txt"));
    // The restored backups are this run's own now, until saved.
    QVERIFY(QFile::exists(keeper.file_of(second)));
    QVERIFY(host.documents().save(second));
    // One byte E9 for the é: the save uses the restored cp1252, and UTF-8 would write two bytes.
    QCOMPARE(vexlin_read_file(target), QByteArray("caf\xe9 au lait\n"));
    QTRY_VERIFY(!QFile::exists(keeper.file_of(second)));
}

void TestRecovery::restored_work_over_a_newer_file_data()
{
    QTest::addColumn<int>("file_age_s"); // relative to the backup
    QTest::addColumn<bool>("asks");
    QTest::newRow("file written before the backup: saved without a question") << -3600 << false;
    QTest::newRow("file written after the backup: the save asks first") << 3600 << true;
}

// The restored text never saw a version of its file written after the backup; saving it over
// that version unasked would lose another program's work.
void TestRecovery::restored_work_over_a_newer_file()
{
    // The backup is dated two hours back. An age of -3600 puts the file at three hours ago and
    // 3600 at one hour ago, so both times lie in the past and differ only in which side of the
    // backup they fall on.
    QFETCH(int, file_age_s);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    const QString dead = dead_run(root, QStringLiteral("20261215-194000000-4243"));
    const QString target = vexlin_write_file(dir, QStringLiteral("notes.txt"), "on disk\n");
    backup_format::Backup backup;
    backup.text = QStringLiteral("restored\n");
    backup.header.path = target;
    backup.header.encoding = QStringLiteral("utf-8");
    backup.header.opened_encoding = QStringLiteral("utf-8");
    backup.header.mode = QStringLiteral("Plain Text");
    backup.header.saved_at = QDateTime::currentDateTime().addSecs(-7200);
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), backup);
    QFile file(target);
    // ReadWrite does not truncate, so "on disk" survives; setFileTime() needs the file to be open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(backup.header.saved_at.addSecs(file_age_s),
                             QFileDevice::FileModificationTime));
    file.close();

    TestHost host;
    host.show();
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper, &host.documents());
    QVERIFY(commands.find_left_work());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Restore"));
    commands.offer_left_work();
    CodeEditor *restored = host.workspace().target();
    QVERIFY(restored);
    QCOMPARE(restored->state().path(), target);
    // Queued after the restore, so that it answers the question of the save and not the one about
    // the left work.
    if (asks)
        answerer.answer(QStringLiteral("Cancel"));
    // A cancelled question makes save() return false and leaves the file as it was.
    QCOMPARE(host.documents().save(restored), !asks);
    QCOMPARE(answerer.seen().size(), asks ? 2 : 1);
    if (asks) {
        QCOMPARE(answerer.seen().last().title, QStringLiteral("Overwrite Changed File"));
        QCOMPARE(vexlin_read_file(target), QByteArray("on disk\n"));
    } else {
        QCOMPARE(vexlin_read_file(target), QByteArray("restored\n"));
    }
}

void TestRecovery::backups_are_read_on_a_worker_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read to the end") << false;
    QTest::newRow("Cancel leaves them for the next start") << true;
}

// Reading the backups could hold up the start of the program, so it runs as a task on another
// thread that the user can cancel.
void TestRecovery::backups_are_read_on_a_worker()
{
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    const QString dead = dead_run(root, QStringLiteral("20261215-194000000-4244"));
    backup_format::Backup backup;
    backup.text = QStringLiteral("lost work\n");
    backup.header.saved_at = QDateTime::currentDateTimeUtc();
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), backup);

    TestHost host;
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper);
    QList<QThread *> reporters;
    // The hook runs on the thread that reports, so the threads it collects show where the reading
    // was done. The list is read after find_left_work() has returned.
    LongTask::set_report_hook([&](LongTask &task) {
        reporters.append(QThread::currentThread());
        if (cancel)
            task.cancel();
    });
    const bool found = commands.find_left_work();
    // The hook refers to local variables of this test and must be gone before they are.
    LongTask::set_report_hook({});
    QVERIFY(!reporters.isEmpty());
    // No report may come from the thread that runs the windows.
    QVERIFY(!reporters.contains(QCoreApplication::instance()->thread()));
    QCOMPARE(found, !cancel);
    // Claimed by this run, or left for a later start to claim.
    QCOMPARE(LeftBackups::claim(root).found().size(), cancel ? 1 : 0);
}

// A backup of a document in one of the legacy encodings restores it in that encoding, and the
// save after the restore writes it.
void TestRecovery::a_legacy_encoding_survives_a_crash()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    const QString dead = dead_run(root, QStringLiteral("20261215-194000000-4246"));
    const QString target = dir.filePath(QStringLiteral("ukrainian.txt"));
    backup_format::Backup backup;
    backup.text = QStringLiteral("\u041F\u0440\u0438\u0432\u0456\u0442\n");
    // The encoding to write differs from the one the file was opened with, as after a change of
    // encoding in the editor. A save that took the wrong field would produce cp1251 bytes.
    backup.header = {target,
                     QStringLiteral("koi8-u"),
                     QStringLiteral("cp1251"),
                     QStringLiteral("Plain Text"),
                     1,
                     0,
                     0,
                     QDateTime::currentDateTimeUtc()};
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), backup);

    TestHost host;
    host.show();
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper);
    QVERIFY(commands.find_left_work());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Restore"));
    commands.offer_left_work();
    QCOMPARE(host.workspace().right()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(host.workspace().right()->widget(0));
    QVERIFY(ed);
    QCOMPARE(ed->state().encoding(), QStringLiteral("koi8-u"));
    QCOMPARE(ed->state().opened_encoding(), QStringLiteral("cp1251"));
    QVERIFY(host.documents().save(ed));
    // One byte for each of the six letters, in KOI8-U.
    QCOMPARE(vexlin_read_file(target), QByteArray("\xF0\xD2\xC9\xD7\xA6\xD4\n"));
    QVERIFY(answerer.unexpected().isEmpty());
}

// The restored tab's document is built on a worker while the event loop runs; it keeps every
// property of the backup.
void TestRecovery::a_large_backup_is_restored_from_a_worker()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    const QString dead = dead_run(root, QStringLiteral("20261215-194000000-4245"));
    backup_format::Backup backup;
    // Every line ends with a newline, so 20000 lines make 20001 blocks, the last of them empty.
    for (int i = 0; i < 20000; ++i)
        backup.text += QStringLiteral("%1 = 'a line of restored work'\n").arg(i);
    backup.header = {dir.filePath(QStringLiteral("work.py")),
                     QStringLiteral("utf-16-le"),
                     QStringLiteral("utf-8"),
                     QStringLiteral("Python"),
                     1,
                     0,
                     12345,
                     QDateTime::currentDateTimeUtc()};
    write_backup(QDir(dead).filePath(QStringLiteral("1.vxrec")), backup);

    TestHost host;
    host.show();
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper);
    QVERIFY(commands.find_left_work());
    // Ticks counted once the restore has made its tab: only an event loop running under the
    // restore gives any.
    int ticks = 0;
    bool counting = false;
    QTimer ticker;
    // An interval of 0 fires on every pass of the event loop, so even a short stretch of running
    // events gives a tick.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] { ticks += counting ? 1 : 0; });
    // Passes of the loop before the tab exists, for instance while the question is open, say
    // nothing about building the document and are not counted.
    connect(&host.workspace(), &Workspace::editor_attached, &ticker, [&] { counting = true; });
    ticker.start();
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Restore"));
    commands.offer_left_work();
    ticker.stop();
    QVERIFY2(ticks > 0, "the restore held the event loop while it built the document");

    QCOMPARE(host.workspace().right()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(host.workspace().right()->widget(0));
    QVERIFY(ed);
    QCOMPARE(ed->toPlainText(), backup.text);
    QCOMPARE(ed->document()->blockCount(), 20001);
    QCOMPARE(ed->state().path(), backup.header.path);
    QCOMPARE(ed->state().encoding(), QStringLiteral("utf-16-le"));
    QCOMPARE(ed->state().opened_encoding(), QStringLiteral("utf-8"));
    QCOMPARE(ed->mode(), QStringLiteral("Python"));
    QCOMPARE(ed->textCursor().position(), 12345);
    QVERIFY(ed->document()->isModified());
    // The tab must be open for editing again once its document is in place.
    QVERIFY(!ed->isReadOnly());
    QCOMPARE(host.workspace().right()->tabText(0), QStringLiteral("*work.py"));
    // Its backup is this run's own at once: nothing to write again.
    QVERIFY(QFile::exists(keeper.file_of(ed)));
    // The restored text is where the undo history begins; an undo must not empty the document.
    ed->undo();
    QCOMPARE(ed->toPlainText(), backup.text);
}

void TestRecovery::line_endings_survive_a_crash_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LF by default") << false << QByteArray("one\ntwo\ntyped");
    QTest::newRow("CR LF kept") << true << QByteArray("one\r\ntwo\r\ntyped");
}

// A CR LF file edited in a run that then dies: the restored document still says what its file
// had and saves in the style it had, whatever the new run's setting.
void TestRecovery::line_endings_survive_a_crash()
{
    // The typed end has no newline of its own, so the expected bytes show the style of the two
    // line breaks before it and nothing more.
    QFETCH(bool, keep);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("recovery"));
    const QString path = vexlin_write_file(dir, QStringLiteral("windows.txt"), "one\r\ntwo\r\n");
    {
        TestHost host;
        // Set for the first run alone. The second run keeps its default, so the style of the save
        // can come only from the backup.
        host.settings().keep_line_endings = keep;
        host.show();
        RecoveryKeeper keeper(host.workspace(), root);
        CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
        QVERIFY(vexlin_loaded(ed));
        ed->moveCursor(QTextCursor::End);
        QTest::keyClicks(ed, QStringLiteral("typed"));
        const QString file = keeper.file_of(ed);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), backup_wait_ms);
        // The style is already decided in the backup: with the setting off, a CR LF file is to be
        // saved with LF.
        QCOMPARE(read_backup(file).header.line_ending, keep ? LineEnding::CrLf : LineEnding::Lf);
    } // gone without closing, as in a crash

    TestHost host;
    host.show();
    RecoveryKeeper keeper(host.workspace(), root);
    RecoveryCommands commands(host, keeper, &host.documents());
    QVERIFY(commands.find_left_work());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Restore"));
    commands.offer_left_work();
    CodeEditor *restored = host.workspace().target();
    QVERIFY(restored);
    // The editor's text has plain newlines in both rows; the style lives in the document's state
    // and is applied when saving.
    QCOMPARE(restored->toPlainText(), QStringLiteral("one\ntwo\ntyped"));
    // What the file had is remembered apart from what will be written, so this is CR LF even where
    // the save uses LF.
    QCOMPARE(restored->state().file_line_endings(), LineEnding::CrLf);
    QCOMPARE(restored->state().line_ending(), keep ? LineEnding::CrLf : LineEnding::Lf);
    QVERIFY(host.documents().save(restored));
    QCOMPARE(vexlin_read_file(path), saved);
}

VEXLIN_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
