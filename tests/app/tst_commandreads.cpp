// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// The long commands that read a whole document (Find, Replace, the document digest, Save text as
// PDF, Run Compare) read it on the GUI thread in slices under their progress dialog, then work in
// a worker: a cancel in either phase leaves everything as it was, and a text that changes before
// the ranges found in it are placed is read again.
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "editor/codeeditor.h"
#include "search/searchcommands.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputDialog>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

#include <atomic>

namespace {

// More lines than the comparison compares between two reports, so that it reports from its
// worker; characters that the readings treat apart on a few of them.
QString many_lines(const QString &last)
{
    QStringList lines;
    for (int i = 0; i < 70000; ++i)
        lines.append(QString::number(i));
    // Two needles on one line. The emoji takes two UTF-16 units, so offsets counted in whole
    // characters would miss the second needle by one. U+2028 breaks the line on screen but starts
    // no new block, so block numbers still equal the indexes.
    lines[3] = QStringLiteral("a needle\u00A0with \U0001F600 and\u2028a needle");
    lines[69999] = last;
    return lines.join(QLatin1Char('\n'));
}

// The returned function runs later, when the dialog is open, so it holds its own copy of the text.
std::function<void(QWidget *)> type(const QString &text)
{
    return [text](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        QVERIFY(dialog);
        dialog->setTextValue(text);
    };
}

QList<int> diff_lines(const CodeEditor *ed)
{
    QList<int> lines;
    // The end is exclusive: a range over "0\n" is 0 to 2, and position 2 already lies in the next
    // block, so end - 1 is looked up. An empty range has no last character and uses its start.
    // Each range adds an entry, so two ranges on one line show up as a duplicate.
    for (const LayerRange &r : ed->diff_layer().ranges())
        lines.append(
            ed->document()->findBlock(r.end > r.start ? r.end - 1 : r.start).blockNumber());
    return lines;
}

// Reduces a layer to (start, length) pairs, the form search_results() has too, so that a state
// saved before a command can be compared with the one after it.
QList<QPair<int, int>> layer(const RangeLayer &l)
{
    QList<QPair<int, int>> out;
    for (const LayerRange &r : l.ranges())
        out.append({r.start, r.length()});
    return out;
}

// The texts at `ranges` of `ed`'s document.
QStringList texts_at(const CodeEditor *ed, const QList<QPair<int, int>> &ranges)
{
    QStringList texts;
    for (const auto &[offset, length] : ranges) {
        QTextCursor cursor(ed->document());
        cursor.setPosition(offset);
        cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
        texts.append(cursor.selectedText());
    }
    return texts;
}

// The document's own characters, lines joined by LF.
QString raw_lines(const CodeEditor *ed)
{
    // toPlainText() would turn the no-break space into a space and U+2028 into a line feed, and so
    // hide a command that damaged them.
    return ed->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

bool on_gui_thread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Edits `ed`'s document on the GUI thread, from whichever thread calls; a worker waits until
// the edit is done, so it falls inside the work it reports from.
void edit_on_gui_thread(CodeEditor *ed, int position, const QString &text)
{
    // Captures by value, as the edit may run on another thread than the one that made it.
    const auto edit = [ed, position, text] {
        QTextCursor cursor(ed->document());
        cursor.setPosition(position);
        cursor.insertText(text);
    };
    // A blocking queued call from the GUI thread to itself would never return, so the edit runs
    // directly there.
    if (on_gui_thread())
        edit();
    else
        QMetaObject::invokeMethod(ed->document(), edit, Qt::BlockingQueuedConnection);
}

} // namespace

// Both tests step into a running command through LongTask's report hook, which is called on
// whichever thread reports. The thread tells the phase: the GUI thread is reading the text, a
// worker is working on it. DialogAnswerer gets its answers before the command starts, because the
// command does not return until its dialogs are done.
class TestCommandReads : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row, also when a failed check has left the test early. A hook left in place
    // would refer to local variables that no longer exist.
    void cleanup() { LongTask::set_report_hook({}); }
    void cancel_changes_nothing_data();
    void cancel_changes_nothing();
    void ranges_fit_a_text_changed_meanwhile_data();
    void ranges_fit_a_text_changed_meanwhile();
};

void TestCommandReads::cancel_changes_nothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("reading");
    for (const char *command : {"find", "replace", "digest", "pdf", "numbered pdf", "compare"}) {
        QTest::addRow("%s, cancelled while reading the text", command) << command << true;
        QTest::addRow("%s, cancelled while working on it", command) << command << false;
    }
}

void TestCommandReads::cancel_changes_nothing()
{
    QFETCH(QString, command);
    QFETCH(bool, reading);
    QTemporaryDir dir;
    EditorMain w;
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), many_lines(QStringLiteral("x")));
    CodeEditor *right
        = w.workspace().new_tab(w.workspace().right(), many_lines(QStringLiteral("y")));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    w.workspace().set_target(left);
    // What an earlier command left: an edit to undo, search results, comparison highlights.
    QTextCursor(left->document()).insertText(QStringLiteral("needle "));
    // The insertion above marked the document as modified. Clearing that lets the later check
    // notice any edit by the command, while the insertion remains as the one step to undo.
    left->document()->setModified(false);
    w.search().find_all(QStringLiteral("needle"));
    left->set_differences({{0, 1}}, QColor(Qt::red));
    right->set_differences({{2, 1}}, QColor(Qt::red));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const QString left_text = left->toPlainText();
    const QString right_text = right->toPlainText();
    const QList<QPair<int, int>> results = left->search_results();
    QCOMPARE(results.size(), 3);
    const QList<QPair<int, int>> search_layer = layer(left->search_layer());
    // The message must be empty at the end, so whatever the setup has shown is removed first.
    w.statusBar()->clearMessage();

    // Counted from the GUI thread and from the worker, hence atomic.
    std::atomic<int> gui_reports = 0;
    std::atomic<int> worker_reports = 0;
    LongTask::set_report_hook([&](LongTask &task) {
        const bool gui = on_gui_thread();
        ++(gui ? gui_reports : worker_reports);
        // Cancels in the phase the row asks for: with `reading` true at the first report from the
        // GUI thread, otherwise at the first from the worker, after the reading has run
        // undisturbed.
        if (gui == reading)
            task.cancel();
    });
    DialogAnswerer answerer;
    int dialogs = 0;
    if (command == QLatin1String("find")) {
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
        dialogs = 1;
        w.edit_find();
    } else if (command == QLatin1String("replace")) {
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("pin")));
        // The last answer before the text is read. The confirmation with the number of occurrences
        // would be a fourth dialog, which a cancelled command must not reach.
        answerer.answer(QStringLiteral("No"));
        dialogs = 3;
        w.edit_replace();
    } else if (command == QLatin1String("digest")) {
        w.compute_hash(QStringLiteral("sha256"), false);
    } else if (command.endsWith(QLatin1String("pdf"))) {
        answerer.answer(command.startsWith(QLatin1String("numbered")) ? QStringLiteral("Yes")
                                                                      : QStringLiteral("No"));
        answerer.answer_file(dir.filePath(QStringLiteral("out.pdf")));
        dialogs = 2;
        w.file_save_as_pdf();
    } else {
        w.run_compare();
    }
    LongTask::set_report_hook({});

    // The reading runs under the task on the GUI thread, before any work in the worker.
    if (reading) {
        // Exactly one: the first report cancels, no further slice is read and the worker is never
        // started.
        QCOMPARE(gui_reports.load(), 1);
        QCOMPARE(worker_reports.load(), 0);
    } else {
        // The number of reports while reading depends on the slices, so only a minimum is fixed.
        // The worker has to stop at its first report.
        QVERIFY(gui_reports.load() >= 1);
        QCOMPARE(worker_reports.load(), 1);
    }
    // A further dialog, such as an error message about the cancel, would make this count too high.
    QCOMPARE(answerer.seen().size(), dialogs);
    QCOMPARE(left->toPlainText(), left_text);
    QCOMPARE(right->toPlainText(), right_text);
    QVERIFY(!left->document()->isModified());
    // The insertion from the setup is still the only step on the left, so the command neither
    // added one nor emptied the undo history.
    QCOMPARE(left->document()->availableUndoSteps(), 1);
    QCOMPARE(right->document()->availableUndoSteps(), 0);
    QCOMPARE(left->search_results(), results);
    QCOMPARE(layer(left->search_layer()), search_layer);
    QCOMPARE(layer(left->diff_layer()), (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(layer(right->diff_layer()), (QList<QPair<int, int>>{{2, 1}}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    // Hidden files are listed as well, so a temporary file left beside the PDF would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCommandReads::ranges_fit_a_text_changed_meanwhile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("find: changed while searching") << "find";
    QTest::newRow("replace: changed while the confirmation was open") << "replace";
    QTest::newRow("run compare: changed while comparing") << "compare";
}

void TestCommandReads::ranges_fit_a_text_changed_meanwhile()
{
    QFETCH(QString, command);
    EditorMain w;
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), many_lines(QStringLiteral("x")));
    CodeEditor *right
        = w.workspace().new_tab(w.workspace().right(), many_lines(QStringLiteral("y")));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    w.workspace().set_target(left);
    // As a file reloaded from disk would change it: not through the user's input.
    const QString added = QStringLiteral("needle ");
    bool edited = false;
    LongTask::set_report_hook([&](LongTask &) {
        // Edits once, at the first report from a worker. The changed text is read again and
        // reported on again, and an edit each time would make that second result stale too.
        if (!on_gui_thread() && !std::exchange(edited, true))
            edit_on_gui_thread(command == QLatin1String("compare") ? right : left, 0, added);
    });
    DialogAnswerer answerer;
    if (command == QLatin1String("find")) {
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
        w.edit_find();
        QVERIFY(edited);
        QCOMPARE(left->search_results().size(), 3);
        // "needle " is seven characters long, so offsets from the first reading would each fall
        // seven short and select other text.
        QCOMPARE(texts_at(left, left->search_results()), QStringList(3, QStringLiteral("needle")));
    } else if (command == QLatin1String("replace")) {
        // Here the change comes from the answer to the confirmation, after the search has
        // finished, so the hook is not wanted.
        LongTask::set_report_hook({});
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
        answerer.answer(QStringLiteral("OK"), type(QStringLiteral("pin")));
        answerer.answer(QStringLiteral("No"));
        // The edit is made while the question is still open, so this Yes agrees to a count that no
        // longer holds and must not replace anything.
        answerer.answer(QStringLiteral("Yes"), [&](QWidget *) {
            edit_on_gui_thread(left, 0, added);
            edited = true;
        });
        answerer.answer(QStringLiteral("Yes"));
        answerer.answer(QStringLiteral("OK"));
        w.edit_replace();
        QVERIFY(edited);
        // Asked again, about the occurrences of the changed text.
        QCOMPARE(answerer.seen().at(3).text.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Found 2 occurrence(s)."));
        QCOMPARE(answerer.seen().at(4).text.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Found 3 occurrence(s)."));
        const QString before = many_lines(QStringLiteral("x")).prepend(added);
        // replace() changes the string it is called on, so it gets a copy; `before` is needed
        // again after the undo.
        QCOMPARE(raw_lines(left),
                 QString(before).replace(QStringLiteral("needle"), QStringLiteral("pin")));
        QCOMPARE(texts_at(left, left->search_results()), QStringList(3, QStringLiteral("pin")));
        // One undo takes back all three replacements and leaves the text inserted from outside in
        // place.
        left->undo();
        QCOMPARE(raw_lines(left), before);
    } else {
        w.run_compare();
        QVERIFY(edited);
        QCOMPARE(diff_lines(left), (QList<int>{0, 69999}));
        QCOMPARE(diff_lines(right), (QList<int>{0, 69999}));
        QCOMPARE(right->diff_layer().ranges().first().start, 0);
        // The range covers "needle 0", the seven added characters and the one digit, 0 to 8,
        // without the line's end.
        QCOMPARE(right->diff_layer().ranges().first().end, added.size() + 1);
    }
}

VEXLIN_TEST_MAIN(TestCommandReads)
#include "tst_commandreads.moc"
