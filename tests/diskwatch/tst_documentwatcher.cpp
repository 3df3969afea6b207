// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "diskwatch/documentreload.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "testenv.h"
#include "testhost.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QChildEvent>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether the editor goes on handling events while the other program runs, as it does for a
// user, or is held up until it has finished.
enum class Meanwhile { EditorRuns, EditorWaits };

// Another program changes `path` the way `how` names, writing `bytes`; returns what went wrong.
QString other_program(const QString &how,
                      const QString &path,
                      const QByteArray &bytes = {},
                      Meanwhile meanwhile = Meanwhile::EditorRuns)
{
    static const QHash<QString, QString> scripts = {
        {QStringLiteral("write"), QStringLiteral("printf \"$1\" > \"$2\"")},
        {QStringLiteral("rename"),
         QStringLiteral("printf \"$1\" > \"$2.new\" && mv -f \"$2.new\" \"$2\"")},
        // A slow writer: the file is missing for a while.
        {QStringLiteral("move aside"),
         QStringLiteral("mv -f \"$2\" \"$2.old\" && sleep 0.2 && printf \"$1\" > \"$2\"")},
        {QStringLiteral("delete"), QStringLiteral("rm -f \"$2\"")},
        // How many programs save: the old file goes, the new one is written beside it and
        // renamed into place a moment later.
        {QStringLiteral("delete, then write anew"),
         QStringLiteral("rm -f \"$2\" && sleep 0.2 && printf \"$1\" > \"$2.new\" && sleep 0.25 "
                        "&& mv -f \"$2.new\" \"$2\"")},
        {QStringLiteral("rename away"), QStringLiteral("mv -f \"$2\" \"$2.moved\"")},
        {QStringLiteral("replace by a named pipe"),
         QStringLiteral("rm -f \"$2\" && mkfifo \"$2\"")},
    };
    // Octal escapes carry any byte through printf's format.
    QString escaped;
    for (const char byte : bytes)
        escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    QProcess sh;
    QSignalSpy finished(&sh, &QProcess::finished);
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), scripts.value(how), QStringLiteral("sh"), escaped, path});
    const bool done
        = meanwhile == Meanwhile::EditorRuns ? finished.wait(10000) : sh.waitForFinished(10000);
    if (!done)
        return QStringLiteral("/bin/sh did not finish the %1: %2").arg(how, sh.errorString());
    if (sh.exitStatus() != QProcess::NormalExit || sh.exitCode() != 0) {
        return QStringLiteral("/bin/sh failed the %1: %2")
            .arg(how, QString::fromLocal8Bit(sh.readAllStandardError()));
    }
    return QString();
}

#define OTHER_PROGRAM(...)                                                                         \
    do {                                                                                           \
        const QString problem_ = other_program(__VA_ARGS__);                                       \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                        \
    } while (false)

// A second open file that another program rewrites on demand. The watcher hears of changes in
// the order they happen, so once this one has been read back, every change made before it has
// been looked at: the way to show that something did NOT happen without waiting for a time.
class LaterChange
{
public:
    LaterChange(TestHost &host, const QTemporaryDir &dir)
        : _path(vexlin_write_file(dir, QStringLiteral("later.txt"), "0"))
        , _ed(host.documents().open_in(host.workspace().right(), _path))
    {}

    QString pass()
    {
        if (!vexlin_loaded(_ed))
            return QStringLiteral("later.txt did not open");
        const QString text = QString::number(++_round);
        const QString problem = other_program(QStringLiteral("write"), _path, text.toUtf8());
        if (!problem.isEmpty())
            return problem;
        if (!QTest::qWaitFor([&] { return _ed->toPlainText() == text; }))
            return QStringLiteral("later.txt was never read back: the watcher is not watching");
        return QString();
    }

private:
    QString _path;
    CodeEditor *_ed;
    int _round = 0;
};

#define ALL_CHANGES_SEEN(later)                                                                    \
    do {                                                                                           \
        const QString problem_ = (later).pass();                                                   \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                        \
    } while (false)

const QString changed_text = QStringLiteral(
    "f.txt was changed by another program.\n\nReload it and lose your changes, or keep your "
    "version?");

void type_over(CodeEditor *ed, const QString &text)
{
    ed->selectAll();
    ed->insertPlainText(text);
}

void undo(CodeEditor *ed)
{
    QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
}

bool box_answered(const DialogAnswerer &answerer, int count)
{
    return answerer.seen().size() == count && !answerer.last().pressed.isEmpty()
           && !QApplication::activeModalWidget();
}

QByteArray boxes_seen(const DialogAnswerer &answerer)
{
    QStringList boxes;
    for (const SeenDialog &seen : answerer.seen())
        boxes.append(QStringLiteral("\"%1\" (%2)").arg(seen.title, seen.pressed));
    return QStringLiteral("boxes seen: [%1]").arg(boxes.join(QStringLiteral(", "))).toUtf8();
}

#define QTRY_BOXES_ANSWERED(answerer, count)                                                       \
    QTRY_VERIFY2(box_answered(answerer, count), boxes_seen(answerer).constData())

// Types into an editor as soon as a reload of its document has begun: from the event loop, so
// that the keys land while the file is being read.
class TypeWhenReloadStarts : public QObject
{
public:
    TypeWhenReloadStarts(CodeEditor *ed, const QString &text)
        : _ed(ed)
        , _text(text)
    {
        ed->installEventFilter(this);
    }

    bool typed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // Still being made: looked at once the event loop runs again.
            const QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (typed || !qobject_cast<DocumentReload *>(child))
                        return;
                    typed = true;
                    QTest::keyClicks(_ed, _text);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    CodeEditor *_ed;
    QString _text;
};

QByteArray numbered_lines(int count, bool upper)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i).rightJustified(7, '0') + " the quick brown fox jumps over\n";
    return upper ? text.toUpper() : text;
}

} // namespace

class TestDocumentWatcher : public QObject
{
    Q_OBJECT

private slots:
    void unmodified_document_reloads_data();
    void unmodified_document_reloads();
    void modified_document_asks_data();
    void modified_document_asks();
    void several_changes_give_one_box_data();
    void several_changes_give_one_box();
    void deleted_file_marks_document_modified_data();
    void deleted_file_marks_document_modified();
    void file_replaced_by_a_named_pipe_is_not_read();
    void own_save_produces_no_box();
    void save_over_unseen_change_asks_data();
    void save_over_unseen_change_asks();
    void an_edit_during_the_reload_is_kept_data();
    void an_edit_during_the_reload_is_kept();
    void the_window_takes_events_during_a_large_reload();
};

void TestDocumentWatcher::unmodified_document_reloads_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("plain write") << "write";
    QTest::newRow("written beside, renamed over") << "rename";
    QTest::newRow("old moved aside, new one written") << "move aside";
    QTest::newRow("deleted, written anew within half a second") << "delete, then write anew";
}

void TestDocumentWatcher::unmodified_document_reloads()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "first\n");
    TestHost host;
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);

    // Latin-1 bytes: the reading detects the encoding as File > Open does.
    OTHER_PROGRAM(how, path, "caf\xe9 second\r\n");
    QTRY_COMPARE(ed->toPlainText(), QStringLiteral("caf\u00e9 second\n"));
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(ed->state().encoding(), QStringLiteral("latin-1"));
    QCOMPARE(ed->state().opened_encoding(), QStringLiteral("latin-1"));
    // The line endings are those of the file as read again.
    QCOMPARE(ed->state().file_line_endings(), LineEnding::CrLf);
    QVERIFY(host.statuses.contains(QStringLiteral("Reloaded f.txt: it changed on disk")));
    QVERIFY(!host.statuses.contains(QStringLiteral("f.txt was deleted on disk")));

    // The watch followed the file it now names.
    OTHER_PROGRAM(how, path, "third\n");
    QTRY_COMPARE(ed->toPlainText(), QStringLiteral("third\n"));
    QCOMPARE(ed->state().file_line_endings(), LineEnding::Lf);

    // Each reload is one undoable step.
    undo(ed);
    QCOMPARE(ed->toPlainText(), QStringLiteral("caf\u00e9 second\n"));
    undo(ed);
    QCOMPARE(ed->toPlainText(), QStringLiteral("first\n"));
    QVERIFY2(answerer.seen().isEmpty(), boxes_seen(answerer).constData());
}

void TestDocumentWatcher::modified_document_asks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::newRow("plain write, Reload") << "write"
                                         << "Reload";
    QTest::newRow("plain write, Keep Mine") << "write"
                                            << "Keep Mine";
    QTest::newRow("renamed over, Reload") << "rename"
                                          << "Reload";
    QTest::newRow("renamed over, Keep Mine") << "rename"
                                             << "Keep Mine";
}

void TestDocumentWatcher::modified_document_asks()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "theirs 1\n");
    TestHost host;
    LaterChange later(host, dir);
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    type_over(ed, QStringLiteral("mine\n"));

    answerer.answer(answer);
    OTHER_PROGRAM(how, path, "theirs 2\n");
    QTRY_BOXES_ANSWERED(answerer, 1);
    QCOMPARE(answerer.last().title, QStringLiteral("File Changed on Disk"));
    QCOMPARE(answerer.last().text, changed_text);
    QCOMPARE(answerer.last().buttons,
             QStringList({QStringLiteral("Reload"), QStringLiteral("Keep Mine")}));
    QCOMPARE(answerer.last().icon, QStringLiteral("question"));

    if (answer == QLatin1String("Reload")) {
        QTRY_COMPARE(ed->toPlainText(), QStringLiteral("theirs 2\n"));
        QVERIFY(!ed->document()->isModified());
        QVERIFY(host.statuses.contains(QStringLiteral("Reloaded f.txt: it changed on disk")));
        undo(ed);
        QCOMPARE(ed->toPlainText(), QStringLiteral("mine\n"));
    } else {
        QCOMPARE(ed->toPlainText(), QStringLiteral("mine\n"));
        QVERIFY(ed->document()->isModified());
        // The user has seen the change: the save writes without asking again.
        QVERIFY(host.documents().save(ed));
        QCOMPARE(vexlin_read_file(path), QByteArray("mine\n"));
    }
    ALL_CHANGES_SEEN(later);
    QVERIFY2(answerer.seen().size() == 1, boxes_seen(answerer).constData());
}

void TestDocumentWatcher::several_changes_give_one_box_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("Reload reads the last version") << "Reload"
                                                   << "v4 the last\n";
    QTest::newRow("Keep Mine keeps the text") << "Keep Mine"
                                              << "mine\n";
}

void TestDocumentWatcher::several_changes_give_one_box()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "v1\n");
    TestHost host;
    LaterChange later(host, dir);
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    type_over(ed, QStringLiteral("mine\n"));

    // While the box is open, two more changes come, and the watcher looks at them.
    QString during_box;
    answerer.answer(answer, [&](QWidget *) {
        during_box = other_program(QStringLiteral("write"), path, "v3 longer\n");
        if (during_box.isEmpty())
            during_box = other_program(QStringLiteral("rename"), path, "v4 the last\n");
        if (during_box.isEmpty())
            during_box = later.pass();
    });
    OTHER_PROGRAM(QStringLiteral("write"), path, "v2\n");
    QTRY_BOXES_ANSWERED(answerer, 1);
    QVERIFY2(during_box.isEmpty(), qPrintable(during_box));
    ALL_CHANGES_SEEN(later);
    QVERIFY2(answerer.seen().size() == 1, boxes_seen(answerer).constData());
    QTRY_COMPARE(ed->toPlainText(), text);
    if (answer == QLatin1String("Keep Mine")) {
        QVERIFY(host.documents().save(ed));
        QCOMPARE(vexlin_read_file(path), QByteArray("mine\n"));
        QVERIFY2(answerer.seen().size() == 1, boxes_seen(answerer).constData());
    }
}

void TestDocumentWatcher::deleted_file_marks_document_modified_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("renamed away") << "rename away";
}

void TestDocumentWatcher::deleted_file_marks_document_modified()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "kept\n");
    TestHost host;
    LaterChange later(host, dir);
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);

    OTHER_PROGRAM(how, path);
    QTRY_VERIFY(ed->document()->isModified());
    QCOMPARE(host.workspace().left()->tabText(0), QStringLiteral("*f.txt"));
    QVERIFY(host.statuses.contains(QStringLiteral("f.txt was deleted on disk")));
    QCOMPARE(ed->toPlainText(), QStringLiteral("kept\n"));
    QVERIFY2(answerer.seen().isEmpty(), boxes_seen(answerer).constData());

    // Closing asks; cancelled, the tab stays.
    answerer.answer(QStringLiteral("Cancel"));
    host.documents().close_tab(host.workspace().left(), 0);
    QCOMPARE(answerer.last().title, QStringLiteral("Save Changes?"));
    QCOMPARE(host.workspace().left()->count(), 1);

    // Saving puts the file back without asking about the change, and its return is no news.
    QVERIFY(host.documents().save(ed));
    QCOMPARE(vexlin_read_file(path), QByteArray("kept\n"));
    ALL_CHANGES_SEEN(later);
    QVERIFY(!ed->document()->isModified());
    QVERIFY2(answerer.seen().size() == 1, boxes_seen(answerer).constData());
}

// Reading a named pipe that nobody writes would block for ever: the reload, the window waiting
// for it at the next key, and the window's close waiting for its worker.
void TestDocumentWatcher::file_replaced_by_a_named_pipe_is_not_read()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "kept\n");
    auto host = std::make_unique<TestHost>();
    DialogAnswerer answerer;
    CodeEditor *ed = host->documents().open_in(host->workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));

    answerer.answer(QStringLiteral("OK"));
    OTHER_PROGRAM(QStringLiteral("replace by a named pipe"), path);
    QTRY_VERIFY_WITH_TIMEOUT(box_answered(answerer, 1), 10000);
    QCOMPARE(answerer.last().title, QStringLiteral("Open Error"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("%1: It is a named pipe (FIFO), not a regular file: it is not read.")
                 .arg(path));
    // The text stays, no longer matching any file; the tab takes keys at once.
    QCOMPARE(ed->toPlainText(), QStringLiteral("kept\n"));
    QVERIFY(ed->document()->isModified());
    QTRY_VERIFY(!ed->state().loading());
    QTest::keyClick(ed, Qt::Key_A);
    QVERIFY(ed->toPlainText().contains(QLatin1Char('a')));
    // Going waits for no reader.
    host.reset();
}

void TestDocumentWatcher::own_save_produces_no_box()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "old\n");
    TestHost host;
    LaterChange later(host, dir);
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    type_over(ed, QStringLiteral("saved\n"));
    QVERIFY(host.documents().save(ed));
    // More work after the save: a change taken for another program's would now ask.
    ed->moveCursor(QTextCursor::End);
    ed->insertPlainText(QStringLiteral("typed after\n"));
    ALL_CHANGES_SEEN(later);
    QVERIFY2(answerer.seen().isEmpty(), boxes_seen(answerer).constData());
    QVERIFY(!host.statuses.contains(QStringLiteral("Reloaded f.txt: it changed on disk")));
    QCOMPARE(ed->toPlainText(), QStringLiteral("saved\ntyped after\n"));

    // The save replaced the file by rename; the watch followed it to the new one.
    QVERIFY(host.documents().save(ed));
    OTHER_PROGRAM(QStringLiteral("write"), path, "theirs\n");
    QTRY_COMPARE(ed->toPlainText(), QStringLiteral("theirs\n"));
    QVERIFY2(answerer.seen().isEmpty(), boxes_seen(answerer).constData());
}

void TestDocumentWatcher::save_over_unseen_change_asks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Overwrite writes") << "Overwrite";
    QTest::newRow("Cancel writes nothing") << "Cancel";
}

// The change comes just before the save, with no chance for the watcher to see it first, as
// where watching is impossible.
void TestDocumentWatcher::save_over_unseen_change_asks()
{
    QFETCH(QString, answer);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "v1\n");
    TestHost host;
    LaterChange later(host, dir);
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    type_over(ed, QStringLiteral("mine\n"));

    OTHER_PROGRAM(QStringLiteral("write"), path, "theirs\n", Meanwhile::EditorWaits);
    answerer.answer(answer);
    const bool saved = host.documents().save(ed);
    QVERIFY2(!answerer.seen().isEmpty(), "the save asked nothing");
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Overwrite Changed File"));
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("f.txt was changed by another program since it was last opened or "
                            "saved here.\n\nOverwrite it with your version?"));
    QCOMPARE(answerer.seen().first().buttons,
             QStringList({QStringLiteral("Overwrite"), QStringLiteral("Cancel")}));
    if (answer == QLatin1String("Overwrite")) {
        QVERIFY(saved);
        QCOMPARE(vexlin_read_file(path), QByteArray("mine\n"));
        QVERIFY(!ed->document()->isModified());
    } else {
        // A close that asked for the save keeps the tab.
        QVERIFY(!saved);
        QCOMPARE(vexlin_read_file(path), QByteArray("theirs\n"));
        QVERIFY(ed->document()->isModified());
        // The change is still undecided: the watcher asks about it.
        answerer.answer(QStringLiteral("Keep Mine"));
        QTRY_BOXES_ANSWERED(answerer, 2);
        QCOMPARE(answerer.last().title, QStringLiteral("File Changed on Disk"));
        QVERIFY(host.documents().save(ed));
        QCOMPARE(vexlin_read_file(path), QByteArray("mine\n"));
    }
    ALL_CHANGES_SEEN(later);
    QVERIFY2(answerer.seen().size() == (answer == QLatin1String("Overwrite") ? 1 : 2),
             boxes_seen(answerer).constData());
}

void TestDocumentWatcher::an_edit_during_the_reload_is_kept_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("Keep Mine keeps the edit") << "Keep Mine"
                                              << "theirs 1\ntyped";
    QTest::newRow("Reload reads the file") << "Reload"
                                           << "theirs 2\n";
}

// The document was unmodified when the file changed, so the reload began without a question;
// the user typed while it read the file. Their text is unsaved work like any other.
void TestDocumentWatcher::an_edit_during_the_reload_is_kept()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "theirs 1\n");
    TestHost host;
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    ed->moveCursor(QTextCursor::End);
    TypeWhenReloadStarts typist(ed, QStringLiteral("typed"));

    answerer.answer(answer);
    OTHER_PROGRAM(QStringLiteral("write"), path, "theirs 2\n");
    QTRY_BOXES_ANSWERED(answerer, 1);
    QVERIFY(typist.typed);
    QCOMPARE(answerer.last().title, QStringLiteral("File Changed on Disk"));
    QCOMPARE(answerer.last().text, changed_text);
    QTRY_COMPARE(ed->toPlainText(), text);
    if (answer == QLatin1String("Reload")) {
        QVERIFY(!ed->document()->isModified());
        undo(ed);
        QCOMPARE(ed->toPlainText(), QStringLiteral("theirs 1\ntyped"));
    } else {
        QVERIFY(ed->document()->isModified());
    }
}

// A reload whose every line changed puts the new text in over many turns of the event loop; the
// tab takes no edits meanwhile, the rest of the window goes on working.
void TestDocumentWatcher::the_window_takes_events_during_a_large_reload()
{
    const QByteArray before = numbered_lines(30000, false);
    const QByteArray after = numbered_lines(30000, true);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("large.txt"), before);
    TestHost host;
    DialogAnswerer answerer;
    CodeEditor *ed = host.documents().open_in(host.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    CodeEditor *other = host.workspace().new_tab(host.workspace().right(), QString());

    QTimer typist;
    typist.setInterval(0);
    connect(&typist, &QTimer::timeout, other, [other] { QTest::keyClick(other, Qt::Key_K); });
    QString typed_meanwhile;
    connect(&ed->state(), &DocumentState::loading_changed, &typist, [&](bool loading) {
        if (loading) {
            typist.start();
        } else {
            typist.stop();
            typed_meanwhile = other->toPlainText();
        }
    });
    QSaveFile file(path); // written beside and renamed over: one change
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(after), after.size());
    QVERIFY(file.commit());

    QTRY_COMPARE_WITH_TIMEOUT(ed->toPlainText(), QString::fromLatin1(after), 60000);
    QVERIFY2(!typed_meanwhile.isEmpty(), "the other tab took no key while the text went in");
    QVERIFY(!ed->document()->isModified());
    QVERIFY(host.statuses.contains(QStringLiteral("Reloaded large.txt: it changed on disk")));
    undo(ed);
    QCOMPARE(ed->toPlainText(), QString::fromLatin1(before));
    QVERIFY2(answerer.seen().isEmpty(), boxes_seen(answerer).constData());
}

VEXLIN_TEST_MAIN(TestDocumentWatcher)
#include "tst_documentwatcher.moc"
