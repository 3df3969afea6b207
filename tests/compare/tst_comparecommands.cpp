// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "compare/tabpickerdialog.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "documents/memorybudget.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "widgetreads.h"
#include "workspace/draggabletabbar.h"
#include "workspace/dragtext.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using test_widgets::titles;

namespace {

QList<int> diff_lines(const CodeEditor *ed)
{
    QList<int> lines;
    for (const LayerRange &r : ed->diff_layer().ranges())
        lines.append(
            ed->document()->findBlock(r.end > r.start ? r.end - 1 : r.start).blockNumber());
    return lines;
}

// Drops `text` as plain-text MIME data on `bar` at `point`; returns whether it was accepted.
bool drop(QTabBar *bar, const QString &text, const QPoint &point)
{
    // Both events below keep a pointer to this data, so it has to stay alive until the second one
    // has been handled.
    QMimeData mime;
    mime.setText(text);
    // Qt delivers a drop to the widget that accepted the drag's entry, as in a real drag.
    QDragEnterEvent enter(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers synchronously, so the accepted flag can be read on the next line.
    QApplication::sendEvent(bar, &enter);
    // A bar that refuses the entry gets no drop at all. The caller sees the same false result
    // whether the entry or the drop itself was refused.
    if (!enter.isAccepted())
        return false;
    QDropEvent event(QPointF(point), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
    return event.isAccepted();
}

// Opens the tab-bar menu at `point` and triggers the entry named `entry` (or closes it when
// empty); returns the entries the menu showed, or nothing when no menu opened.
QStringList tab_menu(QTabBar *bar, const QPoint &point, const QString &entry)
{
    // Stays empty when no menu appears: if the signal returns without an event loop having run,
    // the timer never fires and is destroyed with this function.
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    // Capturing by reference is sound here because the timer is a local too and cannot fire after
    // the function has returned.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The popup may not be up yet at this tick; the timer keeps running and looks again 10 ms
        // later.
        if (!menu)
            return;
        // Stopped before the menu is handled, so that a further tick cannot collect the entries
        // twice if the chosen action runs an event loop of its own.
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            seen.append(a->text());
            if (a->text() == entry)
                chosen = a;
        }
        // Closed before the action runs, so that whatever the action opens does not compete with a
        // popup that still holds the input. The action is triggered by hand because closing the
        // menu chooses nothing.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start();
    // The menu runs its own loop, so it has come and gone when the signal returns.
    emit bar->customContextMenuRequested(point);
    return seen;
}

} // namespace

// The tests drive a real main window and judge it by what a user would see: the tabs of both
// panes, the status bar, the dialogs and the highlight layers. Each test builds its own window, so
// no tabs carry over. Code that runs a dialog blocks until it is answered, which is why the
// answers are queued on the DialogAnswerer before the call that opens the dialog, in the order in
// which the dialogs appear.
class TestCompareCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so a folder or
    // encoding stored by one run does not reach the next.
    void init() { vexlin_clear_settings(); }

    void toggle_compare_on_and_off();
    void move_tab_right_and_left();
    void move_within_pane_edges();
    void tab_bar_menus();
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row,
    // so the two names have to change together.
    void drops_data();
    void drops();
    void drop_between_panes_keeps_document();
    void drag_text_parsing();
    void run_compare_preconditions();
    void comparison_cases_data();
    void comparison_cases();
    void cancelled_comparison_leaves_both_sides_as_they_were();
    void compare_with_file_into_empty_pane();
    void compare_with_file_asks_before_dropping_unsaved_work();
    void compare_with_file_cancelled_and_failing();
    void compare_with_file_saves_like_an_opened_file_data();
    void compare_with_file_saves_like_an_opened_file();
    void compare_with_file_too_large_for_memory();
    void picker_moves_or_selects();
};

// Switching Compare Mode off hides the right pane but keeps its tabs, and clears the highlights of
// the current editor on each side. A background tab keeps its highlight.
void TestCompareCommands::toggle_compare_on_and_off()
{
    EditorMain w;
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), QStringLiteral("a"));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), QStringLiteral("b"));
    CodeEditor *other = w.workspace().new_tab(w.workspace().right(), QStringLiteral("c"));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    // isHidden() is asked rather than isVisible(), since the window is never shown here and a
    // child of an unshown window does not count as visible.
    QVERIFY(!w.workspace().right()->isHidden());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Compare Mode enabled."));
    // The range covers one character, which is why each document above has at least one.
    for (CodeEditor *ed : {left, right, other})
        ed->set_differences({{0, 1}}, QColor(Qt::yellow));
    // Makes this tab the current one on the right, which leaves the third editor in the background
    // for the check on its highlight below.
    w.workspace().right()->setCurrentWidget(right);
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Mono);
    QVERIFY(w.workspace().right()->isHidden());
    QCOMPARE(w.workspace().right()->count(), 2);
    QVERIFY(left->diff_layer().is_empty());
    QVERIFY(right->diff_layer().is_empty());
    QVERIFY(!other->diff_layer().is_empty());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Compare Mode disabled."));
}

// Moving a tab to the other pane hands over the same editor object, so undo history, modified
// state and syntax mode survive. The move switches Compare Mode on, and a comparison follows when
// both sides then hold a document.
void TestCompareCommands::move_tab_right_and_left()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DialogAnswerer answerer;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("text"));
    ed->set_mode(QStringLiteral("python"));
    // A new cursor stands at the start, so the text becomes "more text". The edit leaves an undo
    // step and a modified flag, which the checks after the move use to tell a moved document from
    // one rebuilt from its text.
    QTextCursor(ed->document()).insertText(QStringLiteral("more "));
    answerer.answer(QStringLiteral("OK")); // the left pane is empty afterwards
    w.move_tab_right();
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    QVERIFY(w.action(QStringLiteral("compare_toggle_act"))->isChecked());
    QVERIFY(!w.workspace().right()->isHidden());
    QCOMPARE(w.workspace().right()->currentWidget(), ed);
    QCOMPARE(titles(w.workspace().right()), QStringList{QStringLiteral("*Untitled")});
    QCOMPARE(answerer.last().title, QStringLiteral("Compare"));
    QCOMPARE(answerer.last().text, QStringLiteral("Open a document in each side."));
    QCOMPARE(answerer.last().icon, QStringLiteral("warning"));
    QCOMPARE(w.target(), ed);
    QVERIFY(ed->document()->isModified());
    QVERIFY(ed->document()->isUndoAvailable());
    QCOMPARE(ed->mode(), QStringLiteral("python"));

    w.move_tab_left(); // back: no comparison, stays in Compare with an empty right pane
    QCOMPARE(w.workspace().left()->currentWidget(), ed);
    QCOMPARE(w.workspace().right()->count(), 0);
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    // Still the single warning from the first move: moving back left also empties one side, but
    // asks for no comparison and so shows no dialog.
    QCOMPARE(answerer.seen().size(), 1);

    // With a document on each side the comparison runs at once.
    CodeEditor *second = w.workspace().new_tab(w.workspace().left(), QStringLiteral("other"));
    // The current tab and the target are set to different editors on purpose. The move has to
    // follow the target, leaving the current tab behind as the left side of the comparison.
    w.workspace().left()->setCurrentWidget(ed);
    w.workspace().set_target(second);
    w.move_tab_right();
    QCOMPARE(w.workspace().right()->currentWidget(), second);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Different lines highlighted in yellow"));
    // A comparison that really runs resets the mode to plain text. The refused one above left
    // "python" in place, so this tells the two apart.
    QCOMPARE(ed->mode(), QStringLiteral("Plain Text"));
}

// A move towards the outer edge of the window reorders tabs inside the pane by one place, and at
// the edge it does nothing. On the left, the tab at index 1 goes to 0 and the one at 0 stays; on
// the right, the tab at 0 goes to 1 and the one at 1 stays.
void TestCompareCommands::move_within_pane_edges()
{
    EditorMain w;
    CodeEditor *a = w.workspace().new_tab(w.workspace().left(), QStringLiteral("a"));
    CodeEditor *b = w.workspace().new_tab(w.workspace().left(), QStringLiteral("b"));
    w.workspace().set_target(a);
    w.move_tab_left(); // first of the left pane: nothing
    QCOMPARE(w.workspace().left()->indexOf(a), 0);
    w.workspace().set_target(b);
    w.move_tab_left();
    QCOMPARE(w.workspace().left()->indexOf(b), 0);
    QCOMPARE(w.workspace().left()->currentWidget(), b);
    QCOMPARE(titles(w.workspace().left()),
             QStringList({QStringLiteral("*Untitled"), QStringLiteral("*Untitled")}));

    CodeEditor *r1 = w.workspace().new_tab(w.workspace().right(), QStringLiteral("r1"));
    CodeEditor *r2 = w.workspace().new_tab(w.workspace().right(), QStringLiteral("r2"));
    w.workspace().set_target(r2);
    w.move_tab_right(); // last of the right pane: nothing
    QCOMPARE(w.workspace().right()->indexOf(r2), 1);
    w.workspace().set_target(r1);
    w.move_tab_right();
    QCOMPARE(w.workspace().right()->indexOf(r1), 1);
    QCOMPARE(w.workspace().right()->currentWidget(), r1);
}

// Requesting the menu on a tab makes that tab's editor the target even if the menu is then
// dismissed, while the empty part of the bar neither opens a menu nor changes the target. Each
// pane offers just the move to the opposite side.
void TestCompareCommands::tab_bar_menus()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *a = w.workspace().new_tab(w.workspace().left(), QStringLiteral("a"));
    CodeEditor *b = w.workspace().new_tab(w.workspace().left(), QStringLiteral("b"));
    QTabBar *bar = w.workspace().left()->tabBar();
    // The target starts on the second tab, so that the change caused by the menu on the first tab
    // is visible.
    w.workspace().set_target(b);
    // The empty part of the bar: no menu, target unchanged.
    QVERIFY(tab_menu(bar,
                     QPoint(bar->tabRect(bar->count() - 1).right() + 20, bar->height() / 2),
                     QString())
                .isEmpty());
    QCOMPARE(w.target(), b);
    // Dismissed menu on a tab: that tab's editor is the target anyway.
    QCOMPARE(tab_menu(bar, bar->tabRect(0).center(), QString()),
             QStringList{QStringLiteral("Move tab \u2192 Right Pane")});
    QCOMPARE(w.target(), a);
    // No answer is queued: the second document stays on the left, so the move finds one on each
    // side and compares without a warning. The last check of this test confirms that no dialog
    // came up.
    DialogAnswerer answerer;
    tab_menu(bar, bar->tabRect(0).center(), QStringLiteral("Move tab \u2192 Right Pane"));
    QCOMPARE(w.workspace().right()->currentWidget(), a);
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Different lines highlighted in yellow"));

    QTabBar *right_bar = w.workspace().right()->tabBar();
    QCOMPARE(tab_menu(right_bar,
                      right_bar->tabRect(0).center(),
                      QStringLiteral("Move tab \u2192 Left Pane")),
             QStringList{QStringLiteral("Move tab \u2192 Left Pane")});
    QCOMPARE(w.workspace().left()->count(), 2);
    QCOMPARE(w.workspace().right()->count(), 0);
    QVERIFY(answerer.seen().isEmpty());
}

// The rows carry a kind instead of the dropped text, because the pane identities that go into the
// text exist only once the test has built its window.
void TestCompareCommands::drops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty text") << "empty";
    QTest::newRow("text from another application") << "foreign";
    QTest::newRow("fields that are not numbers") << "letters";
    QTest::newRow("two fields only") << "short";
    QTest::newRow("an identity of no pane of this window") << "stranger";
    QTest::newRow("a tab of its own pane") << "own";
    QTest::newRow("an index outside the other pane") << "index";
}

// Each refused drop must leave the tab counts alone and must not switch Compare Mode on.
void TestCompareCommands::drops()
{
    QFETCH(QString, kind);
    EditorMain w;
    w.show();
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("left"));
    w.workspace().new_tab(w.workspace().right(), QStringLiteral("right"));
    const quint64 left_id = pane_identity(w.workspace().left());
    const quint64 right_id = pane_identity(w.workspace().right());
    // The kind "empty" matches no branch below and leaves this text untouched. A misspelt kind
    // would do the same and silently repeat that row.
    QString text;
    if (kind == QLatin1String("foreign"))
        text = QStringLiteral("Hello from another program");
    else if (kind == QLatin1String("letters"))
        text = QStringLiteral("abc:def:title");
    else if (kind == QLatin1String("short"))
        text = QStringLiteral("%1:0").arg(left_id);
    else if (kind == QLatin1String("stranger"))
        text = QStringLiteral("%1:0:x").arg(left_id + right_id + 1);
    else if (kind == QLatin1String("own"))
        text = QStringLiteral("%1:0:x").arg(right_id);
    else if (kind == QLatin1String("index"))
        text = QStringLiteral("%1:5:x").arg(left_id);
    // The drop goes to the right bar, so the right pane's own identity makes the "own" case. The
    // "index" case names the left pane, whose single tab has index 0, with index 5. The "stranger"
    // identity is the sum of both plus one, for example 4 for the identities 1 and 2, and so
    // matches neither pane.
    QVERIFY(!drop(w.workspace().right()->tabBar(), text, QPoint(1, 1)));
    QCOMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(w.workspace().right()->count(), 1);
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Mono);
}

// A dropped tab keeps its document, becomes current and the target, and switches Compare Mode on.
// The drop position decides the index: on a tab it goes before that tab, past the last tab it is
// appended.
void TestCompareCommands::drop_between_panes_keeps_document()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *moving = w.workspace().new_tab(w.workspace().left(), QStringLiteral("draft"));
    // The colon is also the field separator of the drag text, so the title has to survive parsing
    // with it. The path is just set on the state; no such file is created.
    moving->state().set_path(QStringLiteral("/tmp/odd:name.txt"));
    CodeEditor *stay = w.workspace().new_tab(w.workspace().left(), QStringLiteral("other"));
    CodeEditor *r0 = w.workspace().new_tab(w.workspace().right(), QStringLiteral("r0"));
    w.workspace().new_tab(w.workspace().right(), QStringLiteral("r1"));
    // Shown by hand because Compare Mode is still off and it is the drop that turns it on. The
    // drop point below is taken from the tab rectangles of this pane.
    w.workspace().right()->show();
    QTabBar *right_bar = w.workspace().right()->tabBar();
    // Index 0 is the first tab opened on the left, the one to be moved.
    const DragText drag{pane_identity(w.workspace().left()), 0, w.workspace().left()->tabText(0)};
    // Onto the first tab of the other pane: it lands just before it.
    QVERIFY(drop(right_bar, drag.to_string(), right_bar->tabRect(0).center()));
    QCOMPARE(w.workspace().right()->widget(0), moving);
    QCOMPARE(w.workspace().right()->indexOf(r0), 1);
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("*odd:name.txt"));
    QCOMPARE(w.workspace().right()->currentWidget(), moving);
    QCOMPARE(w.target(), moving);
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    QCOMPARE(moving->toPlainText(), QStringLiteral("draft"));
    QVERIFY(moving->document()->isModified());
    QCOMPARE(w.statusBar()->currentMessage(), QString()); // a drop never compares
    // Onto the empty part of the left bar: it lands at the end.
    QTabBar *left_bar = w.workspace().left()->tabBar();
    // Built anew for the way back: the tab now belongs to the right pane, again at index 0.
    const DragText back{pane_identity(w.workspace().right()), 0, w.workspace().right()->tabText(0)};
    QVERIFY(drop(left_bar,
                 back.to_string(),
                 QPoint(left_bar->tabRect(left_bar->count() - 1).right() + 20, 2)));
    QCOMPARE(w.workspace().left()->indexOf(moving), 1);
    QCOMPARE(w.workspace().left()->indexOf(stay), 0);
}

// Only the first two colons separate fields; the rest belongs to the title, so "12:3:a:b:c" gives
// pane 12, index 3 and title "a:b:c". Both numbers take bare digits: a minus, a plus or an empty
// field makes parsing fail. An empty title is allowed, but its colon is there.
void TestCompareCommands::drag_text_parsing()
{
    const auto parsed = DragText::parse(QStringLiteral("12:3:a:b:c"));
    QVERIFY(parsed);
    QCOMPARE(parsed->pane, quint64(12));
    QCOMPARE(parsed->index, 3);
    QCOMPARE(parsed->title, QStringLiteral("a:b:c"));
    QVERIFY(!DragText::parse(QStringLiteral("-1:3:x")));
    QVERIFY(!DragText::parse(QStringLiteral("1:+3:x")));
    QVERIFY(!DragText::parse(QStringLiteral(":3:x")));
    QVERIFY(DragText::parse(QStringLiteral("1:3:")));
}

// A comparison is refused first for the mode being off and then for an empty side, with a
// different message and icon. Both refusals come before any editor is touched, which the unchanged
// syntax mode shows.
void TestCompareCommands::run_compare_preconditions()
{
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), QStringLiteral("x = 1"));
    left->set_mode(QStringLiteral("python"));
    answerer.answer(QStringLiteral("OK"));
    w.run_compare();
    QCOMPARE(answerer.last().title, QStringLiteral("Compare"));
    QCOMPARE(answerer.last().text, QStringLiteral("Enable Compare Mode first."));
    QCOMPARE(answerer.last().icon, QStringLiteral("information"));
    QCOMPARE(left->mode(), QStringLiteral("python"));
    // Switching the mode on does not put a document on the right, so the next attempt gets past
    // the first condition and stops at the second.
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    answerer.answer(QStringLiteral("OK"));
    w.run_compare();
    QCOMPARE(answerer.last().text, QStringLiteral("Open a document in each side."));
    QCOMPARE(left->mode(), QStringLiteral("python"));
}

// Lines are paired by their number, without any attempt to realign them after an insertion. The
// expected numbers are zero-based, and a side lists just the lines that get a highlight there.
void TestCompareCommands::comparison_cases_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QList<int>>("left_lines");
    QTest::addColumn<QList<int>>("right_lines");
    // White space at the end of a line does not count: "b " equals "b" with a no-break space, and
    // "c" with a tab equals "c".
    QTest::newRow("trailing spaces, tabs and no-break spaces only")
        << "a\nb \nc\t"
        << "a \nb\u00a0\nc" << QList<int>() << QList<int>();
    QTest::newRow("a leading space differs on both sides")
        << "x\n y"
        << "x\ny" << QList<int>{1} << QList<int>{1};
    QTest::newRow("two extra lines on the right")
        << "1\n2\n3"
        << "1\n2\n3\n4\n5" << QList<int>() << QList<int>{3, 4};
    QTest::newRow("an empty line on one side") << "a\n\nc"
                                               << "a\nb\nc" << QList<int>() << QList<int>{1};
    // By number the pairs are new/a, a/b, b/b and b/nothing. The first two differ on both sides,
    // the third is equal by chance of the repeated "b", and the fourth exists on the left only: 0,
    // 1, 3 against 0, 1.
    QTest::newRow("one inserted line shifts every pairing")
        << "new\na\nb\nb"
        << "a\nb\nb" << QList<int>{0, 1, 3} << QList<int>{0, 1};
}

void TestCompareCommands::comparison_cases()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QList<int>, left_lines);
    QFETCH(QList<int>, right_lines);
    EditorMain w;
    CodeEditor *l = w.workspace().new_tab(w.workspace().left(), left);
    CodeEditor *r = w.workspace().new_tab(w.workspace().right(), right);
    l->set_differences({{0, 1}}, QColor(Qt::red)); // an earlier comparison's highlight goes
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    w.run_compare();
    QCOMPARE(diff_lines(l), left_lines);
    QCOMPARE(diff_lines(r), right_lines);
    // One highlighted line on either side is enough for the message about differences; both lists
    // have to be empty for the other one.
    const bool differs = !(left_lines.isEmpty() && right_lines.isEmpty());
    QCOMPARE(w.statusBar()->currentMessage(),
             differs ? QStringLiteral("Different lines highlighted in yellow")
                     : QStringLiteral("No differences found."));
    // Rows without a highlight on the right have no range to take a colour from. The range only
    // names its format, which is then looked up in the same layer.
    if (!r->diff_layer().is_empty()) {
        const LayerRange first = r->diff_layer().ranges().first();
        QCOMPARE(r->diff_layer().format(first.format).background().color(),
                 QColor(255, 255, 0, 220));
    }
}

// A cancelled comparison has to leave highlights, syntax mode and status text untouched on both
// sides.
void TestCompareCommands::cancelled_comparison_leaves_both_sides_as_they_were()
{
    // More lines than the comparison compares between two reports.
    QStringList lines;
    for (int i = 0; i < 70000; ++i)
        lines.append(QString::number(i));
    EditorMain w;
    CodeEditor *l = w.workspace().new_tab(w.workspace().left(), lines.join(QLatin1Char('\n')));
    // The two texts differ only in the very last line, whose index is 69999, so the one difference
    // lies beyond the point at which the run is cancelled.
    lines[69999] = QStringLiteral("changed");
    CodeEditor *r = w.workspace().new_tab(w.workspace().right(), lines.join(QLatin1Char('\n')));
    l->set_mode(QStringLiteral("Python"));
    l->set_differences({{0, 1}}, QColor(Qt::red)); // an earlier comparison's highlight
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    const QString status = w.statusBar()->currentMessage();
    int reports = 0;
    // The hook belongs to the LongTask class rather than to one task, so it applies to whatever
    // task reports next. It cancels at the first report, and the count of 1 checked below shows
    // that the comparison did not go on to a second.
    LongTask::set_report_hook([&reports](LongTask &task) {
        ++reports;
        task.cancel();
    });
    w.run_compare();
    // The hook has to go before the second run, which it would cancel as well, and before the
    // counter it refers to goes out of scope.
    LongTask::set_report_hook({});
    QCOMPARE(reports, 1);
    QCOMPARE(diff_lines(l), QList<int>{0});
    QVERIFY(r->diff_layer().is_empty());
    QCOMPARE(l->mode(), QStringLiteral("Python"));
    QCOMPARE(w.statusBar()->currentMessage(), status);
    // Not cancelled, the same comparison finds the changed line.
    w.run_compare();
    QCOMPARE(diff_lines(r), QList<int>{69999});
}

// With no document on the right, the chosen file opens there as a new, unmodified tab and is
// compared with the left side at once.
void TestCompareCommands::compare_with_file_into_empty_pane()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.txt"));
    {
        // The surrounding block ends the life of this object, which closes the file, so that the
        // bytes are on disk before the window reads them.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Holds all three kinds of line end, which must arrive as "\n", and an e-acute as two
        // UTF-8 bytes. Read with the default encoding set below, those would become two characters
        // instead of one.
        f.write("same\r\ndiff\rcaf\xc3\xa9\n");
    }
    EditorMain w;
    w.settings().default_encoding = QStringLiteral("latin-1");
    CodeEditor *base = w.workspace().new_tab(w.workspace().left(), QStringLiteral("same\nDIFF\n"));
    DialogAnswerer answerer;
    answerer.answer_file(path);
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().title, QStringLiteral("Compare with File\u2026"));
    QCOMPARE(w.workspace().right()->count(), 1);
    auto *other = qobject_cast<CodeEditor *>(w.workspace().right()->widget(0));
    // Detected as File > Open detects, whatever the default encoding.
    QCOMPARE(other->toPlainText(), QStringLiteral("same\ndiff\ncaf\u00e9\n"));
    QCOMPARE(other->state().path(), path);
    QCOMPARE(other->state().encoding(), QStringLiteral("utf-8"));
    QVERIFY(!other->document()->isModified());
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("other.txt"));
    QCOMPARE(w.settings().last_open_folder, dir.path());
    QCOMPARE(diff_lines(base), (QList<int>{1}));
    QCOMPARE(diff_lines(other), (QList<int>{1, 2}));
}

// A modified document on the right is replaced only after the user agrees. Cancel keeps its text
// and modified flag; Discard loads the file into the same editor.
void TestCompareCommands::compare_with_file_asks_before_dropping_unsaved_work()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theirs.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("theirs\n");
    f.close();
    EditorMain w;
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("base"));
    CodeEditor *other
        = w.workspace().new_tab(w.workspace().right(), QStringLiteral("unsaved work"));
    // Set to something other than the file's encoding, so that the check at the end can tell
    // whether the old value was carried over.
    other->state().set_encoding(QStringLiteral("utf-16"));
    w.workspace().left()->setCurrentIndex(0);
    w.workspace().set_target(qobject_cast<CodeEditor *>(w.workspace().left()->widget(0)));

    DialogAnswerer answerer;
    // The order of the two answers is that of the dialogs: first the file is chosen, then the
    // question about unsaved changes comes.
    answerer.answer_file(path);
    answerer.answer(QStringLiteral("Cancel"));
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().title, QStringLiteral("Save Changes?"));
    QCOMPARE(other->toPlainText(), QStringLiteral("unsaved work"));
    QVERIFY(other->document()->isModified());

    answerer.answer_file(path);
    answerer.answer(QStringLiteral("Discard"));
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(other->toPlainText(), QStringLiteral("theirs\n"));
    QCOMPARE(other->state().path(), path);
    QCOMPARE(other->state().encoding(),
             QStringLiteral("utf-8")); // the file's, not the document's before
    QVERIFY(!other->document()->isModified());
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("theirs.txt"));
}

// Goes through three ways to end without a new tab: no document to compare with, a rejected file
// dialog, and a file that cannot be read.
void TestCompareCommands::compare_with_file_cancelled_and_failing()
{
    EditorMain w;
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().text, QStringLiteral("Click a document first."));
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("base"));
    answerer.answer(QStringLiteral("reject"));
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare); // switched on before the dialog
    QCOMPARE(w.workspace().right()->count(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    // Creates an empty file; the temporary object closes it at the end of the statement. The file
    // has to exist while the dialog is open so that it can be chosen.
    QFile(path).open(QIODevice::WriteOnly);
    // The file vanishes between the choice and the read.
    answerer.answer_file(path, [path](QWidget *d) {
        // Removing the file on accepted() places the loss after the dialog's own checks, so the
        // failure comes from the read and not from the dialog.
        QObject::connect(
            qobject_cast<QDialog *>(d), &QDialog::accepted, [path] { QFile::remove(path); });
    });
    answerer.answer(QStringLiteral("OK"));
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().title, QStringLiteral("Compare"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    // Only the beginning is compared; the reason that follows the line break is left open.
    QVERIFY(answerer.last().text.startsWith(QStringLiteral("Failed to read file:\n")));
    QCOMPARE(w.settings().last_open_folder, dir.path()); // stored before the read
    QCOMPARE(w.workspace().right()->count(), 0);
}

// Each row gives a file, the document it may replace, and the bytes expected on disk after one
// typed character. Encoding and byte order mark have to come from the new file, not from the
// document that was in the pane.
void TestCompareCommands::compare_with_file_saves_like_an_opened_file_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("other_side"); // the file of a document there first, or none
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("label");    // the target editor's: the new tab, else the base
    QTest::addColumn<QByteArray>("saved"); // after typing "!" at the end

    // The bytes are written in hex because UTF-16 text contains zero bytes, at which a QByteArray
    // made from a plain C string would end.
    const auto hex = [](const char *digits) {
        return QByteArray::fromHex(digits);
    };
    // Five bytes, not valid UTF-8: Latin-1, which writes e-acute back as the byte it was.
    QTest::newRow("Windows-1252 file into an empty pane")
        << QByteArray("caf\xe9\n") << QByteArray() << QStringLiteral("latin-1")
        << QStringLiteral("LATIN-1") << QByteArray("caf\xe9\n!");
    // The added "!" takes two bytes, 2100, as the low byte comes first in this encoding. The label
    // stays UTF-8 because the left document remains the target when a document is replaced.
    QTest::newRow("UTF-16 file with a mark, over a UTF-8 document: the mark stays")
        << hex("fffe680069000a00") << QByteArray("mine\n") << QStringLiteral("utf-16-le")
        << QStringLiteral("UTF-8") << hex("fffe680069000a002100");
    QTest::newRow("UTF-8 file over a document from a UTF-16 file: no mark gained")
        << QByteArray("abc\n") << hex("fffe41000a00") << QStringLiteral("utf-8")
        << QStringLiteral("UTF-8") << QByteArray("abc\n!");
    // Legacy encodings are detected as File > Open detects them, and written back as they were.
    // "Привет, мир! Это простой текст на русском языке, …" in Windows-1251, as python3 writes it.
    const char *russian = "cff0e8e2e5f22c20ece8f02120ddf2ee20eff0eef1f2eee920f2e5eaf1f220ede020f0f3"
                          "f1f1eaeeec20ffe7fbeae52c20f7f2eee1fb20eff0eee2e5f0e8f2fc20eeeff0e5e4e5eb"
                          "e5ede8e520eaeee4e8f0eee2eae82e0a";
    // In this encoding "!" is a single ASCII byte, so the expected file is the input with one byte
    // added. The pane was empty, so the new tab is the target and the label shows its encoding.
    QTest::newRow("Windows-1251 file into an empty pane")
        << hex(russian) << QByteArray() << QStringLiteral("cp1251") << QStringLiteral("CP1251")
        << hex(russian) + "!";
    // "日本語のテキストです。…" in Shift_JIS, as python3 writes it.
    const char *japanese
        = "93fa967b8cea82cc8365834c8358836782c582b7814282b182ea82cd834783938352815b836683428393834f"
          "82cc8c9f8f6f82f08a6d82a982df82e982bd82df82cc95b68fcd82c582b781420a";
    QTest::newRow("Shift_JIS file over a UTF-8 document")
        << hex(japanese) << QByteArray("mine\n") << QStringLiteral("shift_jis")
        << QStringLiteral("UTF-8") << hex(japanese) + "!";
}

void TestCompareCommands::compare_with_file_saves_like_an_opened_file()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, other_side);
    QFETCH(QString, encoding);
    QFETCH(QString, label);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("theirs.txt"), bytes);
    EditorMain w;
    CodeEditor *base = w.workspace().new_tab(w.workspace().left(), QStringLiteral("base"));
    // The earlier document is opened from a real file, not made with new_tab(), so that it brings
    // its own detected encoding and mark, which must not leak into the replacement.
    if (!other_side.isEmpty()) {
        const QString before = vexlin_write_file(dir, QStringLiteral("before.txt"), other_side);
        QVERIFY(vexlin_loaded(w.documents().open_in(w.workspace().right(), before)));
    }
    // Puts the target back on the left document, since it is the base whichever way the right pane
    // was filled.
    w.workspace().set_target(base);
    DialogAnswerer answerer;
    answerer.answer_file(path);
    w.compare_with_file();
    QVERIFY(vexlin_no_loads(w.documents()));
    // One tab in either case: a new one in an empty pane, or the existing one with the file loaded
    // into it.
    QCOMPARE(w.workspace().right()->count(), 1);
    auto *other = qobject_cast<CodeEditor *>(w.workspace().right()->widget(0));
    QCOMPARE(other->state().path(), path);
    QCOMPARE(other->state().encoding(), encoding);
    QVERIFY(!other->document()->isModified());
    QCOMPARE(w.encoding_label()->text(), label);
    QTextCursor cursor(other->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!"));
    QVERIFY(w.documents().save(other));
    // Compared as hex so that a mismatch prints readable digits, also for zero bytes and bytes
    // outside ASCII.
    QCOMPARE(vexlin_read_file(path).toHex(), saved.toHex());
    QVERIFY(answerer.unexpected().isEmpty());
}

// The refusal has to come before anything changes: an empty pane stays empty, and a document
// already there keeps its text, path, encodings and title.
void TestCompareCommands::compare_with_file_too_large_for_memory()
{
    QTemporaryDir dir;
    const QByteArray bytes("theirs\n");
    const QString path = vexlin_write_file(dir, QStringLiteral("theirs.txt"), bytes);
    EditorMain w;
    // Enough to read the file, not enough for the editor that would show it.
    const qint64 free_bytes = 100;
    const auto tight = [free_bytes] {
        return std::optional<qint64>(free_bytes);
    };
    w.set_memory_free(tight);
    // The expected text takes its figures from the same budget functions as the program, here for
    // a file of 7 bytes, so it follows a change of the estimate. The estimate has to stay above
    // the 100 free bytes for the refusal to occur.
    const QString refusal
        = QStringLiteral(
              "The file is too large to compare: it needs about %1 of memory, and %2 are free.")
              .arg(memory_budget::size_text(memory_budget::needed_to_open(bytes.size(), 1)),
                   memory_budget::size_text(free_bytes));
    CodeEditor *base = w.workspace().new_tab(w.workspace().left(), QStringLiteral("base"));
    DialogAnswerer answerer;
    answerer.answer_file(path);
    answerer.answer(QStringLiteral("OK"));
    w.compare_with_file(); // into an empty pane: no tab is made
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().title, QStringLiteral("Compare"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    QCOMPARE(answerer.last().text, refusal);
    QCOMPARE(w.workspace().right()->count(), 0);

    const QString before
        = vexlin_write_file(dir, QStringLiteral("before.txt"), QByteArray::fromHex("fffe41000a00"));
    // The real memory reading is back for this step, so that the document to be protected is not
    // itself held to the tight limit.
    w.set_memory_free(memory_budget::available);
    CodeEditor *other = w.documents().open_in(w.workspace().right(), before);
    QVERIFY(vexlin_loaded(other));
    QVERIFY(other);
    w.set_memory_free(tight);
    w.workspace().set_target(base);
    answerer.answer_file(path);
    answerer.answer(QStringLiteral("OK"));
    w.compare_with_file(); // over a document: it stays as it was
    QVERIFY(vexlin_no_loads(w.documents()));
    QCOMPARE(answerer.last().text, refusal);
    QCOMPARE(other->toPlainText(), QStringLiteral("A\n"));
    QCOMPARE(other->state().path(), before);
    QCOMPARE(other->state().encoding(), QStringLiteral("utf-16-le"));
    QCOMPARE(other->state().opened_encoding(), QStringLiteral("utf-16-le"));
    QVERIFY(!other->document()->isModified());
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("before.txt"));
    QVERIFY(answerer.unexpected().isEmpty());
}

// Choosing a tab from the base's own pane moves it to the other side; choosing one that is already
// opposite just makes it current. A comparison follows in both cases, and Cancel changes nothing.
void TestCompareCommands::picker_moves_or_selects()
{
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *base = w.workspace().new_tab(w.workspace().left(), QStringLiteral("base"));
    answerer.answer(QStringLiteral("OK"));
    w.compare_with_open_tab_picker();
    QCOMPARE(answerer.last().text, QStringLiteral("Open another tab to compare with."));

    CodeEditor *second = w.workspace().new_tab(w.workspace().left(), QStringLiteral("second"));
    second->state().set_path(QStringLiteral("/x/second.txt"));
    w.workspace().set_target(base);
    QStringList rows;
    // The callback works on the open dialog before the button is pressed, so the row it selects is
    // the one that gets compared. A failing QVERIFY in it leaves the lambda, not the test
    // function.
    answerer.answer(QStringLiteral("Compare"), [&rows](QWidget *d) {
        auto *picker = qobject_cast<TabPickerDialog *>(d);
        QVERIFY(picker);
        QCOMPARE(picker->size(), QSize(480, 380));
        for (int i = 0; i < picker->list()->count(); ++i)
            rows.append(picker->list()->item(i)->text());
        picker->list()->setCurrentRow(0);
    });
    w.compare_with_open_tab_picker();
    QCOMPARE(answerer.last().title, QStringLiteral("Compare with\u2026 (open tab)"));
    QCOMPARE(answerer.last().buttons,
             QStringList({QStringLiteral("Compare"), QStringLiteral("Cancel")}));
    // The base document is not offered, which leaves one row. The row names the pane and then the
    // tab title, with the asterisk of a modified document.
    QCOMPARE(rows, QStringList{QStringLiteral("[Left] *second.txt")});
    QCOMPARE(w.workspace().right()->currentWidget(), second);
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Compare);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Different lines highlighted in yellow"));

    // Base on the right, chosen tab on the left: it becomes current there, nothing moves.
    CodeEditor *third = w.workspace().new_tab(w.workspace().left(), QStringLiteral("second"));
    w.workspace().left()->setCurrentWidget(base);
    w.workspace().set_target(second);
    answerer.answer(QStringLiteral("Compare"), [](QWidget *d) {
        auto *picker = qobject_cast<TabPickerDialog *>(d);
        picker->list()->setCurrentRow(1); // [Left] third
    });
    w.compare_with_open_tab_picker();
    QCOMPARE(w.workspace().left()->currentWidget(), third);
    // Still the base and the third document: the chosen tab was already opposite the target, so no
    // tab crossed over.
    QCOMPARE(w.workspace().left()->count(), 2);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("No differences found."));

    answerer.answer(QStringLiteral("Cancel"));
    w.compare_with_open_tab_picker();
    QCOMPARE(w.workspace().left()->count(), 2);
    QVERIFY(answerer.unexpected().isEmpty());
}

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below under
// this file's name; without it the class would have no meta-object code to link.
VEXLIN_TEST_MAIN(TestCompareCommands)
#include "tst_comparecommands.moc"
