// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "largefile/largefile.h"
#include "largefile/largefileview.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Lines count from 1 and the last has no break, so numbered(1000) is exactly 1000 lines and the
// line at index i reads "line i+1". Tests depend on this shift when they compare cursor places
// with text.
QString numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// A window whose large-file limits are small enough for test files.
std::unique_ptr<EditorMain> window_with_low_limits()
{
    // The limits are stored and synced before the window is created, so it can't start up with
    // other values.
    QSettings store(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    store.setValue(QStringLiteral("large_file_bytes"), 4000);
    store.setValue(QStringLiteral("large_file_lines"), 100000);
    store.setValue(QStringLiteral("large_file_line_bytes"), 1000);
    store.sync();
    auto w = std::make_unique<EditorMain>();
    // A fixed size and a shown window give the view a real viewport; page size, scrolling and
    // isVisible() depend on it.
    w->resize(900, 600);
    w->show();
    return w;
}

// Opens a file that is expected to land in the large-file view and waits for its index. Returns
// null if an ordinary editor took the file, if the current tab is something else, or if indexing
// takes over 5 seconds, so callers verify the pointer first. The tab widget owns the view.
LargeFileView *open_view(EditorMain &w, const QString &path)
{
    // open_in() returns the editor it made, so a non-null result means the file did not go to the
    // view.
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    if (ed)
        return nullptr;
    auto *view = qobject_cast<LargeFileView *>(w.workspace().left()->currentWidget());
    if (view && !QTest::qWaitFor([view] { return view->file().indexed(); }, 5000))
        return nullptr;
    return view;
}

// Makes a handler for DialogAnswerer that fills in a text prompt. The text is captured by value
// because the handler runs later, when the dialog is up. It fits only a QInputDialog.
std::function<void(QWidget *)> type_text(const QString &text)
{
    return [text](QWidget *w) {
        qobject_cast<QInputDialog *>(w)->setTextValue(text);
    };
}

// The counterpart for number prompts; the number is the one a user would type, so lines count from
// 1.
std::function<void(QWidget *)> type_number(int n)
{
    return [n](QWidget *w) {
        qobject_cast<QInputDialog *>(w)->setIntValue(n);
    };
}

bool append_to(const QString &path, const QByteArray &bytes)
{
    // Closed on return, so the bytes have reached the file before the test starts to wait for
    // them.
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets QCOMPARE print a place as "line:column", such as 998:0, when a comparison fails. QTest
// finds it through the argument's type, so it stays outside the unnamed namespace, and QTest frees
// the result with delete[], which is why it comes from qstrdup().
char *toString(const TextPlace &place)
{
    return qstrdup(
        (QByteArray::number(place.line) + ':' + QByteArray::number(place.column)).constData());
}

// Drives the large-file view through a whole editor window, mostly by key presses and by actions
// looked up by id. Answers to dialogs are queued before the action is triggered, because a modal
// dialog holds up trigger() until it is closed. Lines and columns in TextPlace count from 0, while
// the Go to Line prompt and the text of the sample files count from 1.
class TestLargeFileView : public QObject
{
    Q_OBJECT

private slots:
    void opens_in_the_view_past_a_limit_data();
    void opens_in_the_view_past_a_limit();
    void numbers_scrolls_and_goes_to_line();
    void selects_and_copies();
    void finds_and_visits_occurrences();
    void end_of_a_long_line_comes_into_view();
    void follows_appended_lines();
    void survives_truncation_and_deletion();
    void edit_loads_the_file_into_an_editor();
    void edit_says_what_memory_it_needs();
    void line_too_long_for_the_editor_opens_only_here();
    void whole_text_commands_are_refused();
    void document_digest_is_that_of_the_text();
    void go_to_line_in_the_editor();
    void screen_readers_read_the_lines_on_screen();
    void utf16_file_and_reopen_with_encoding();
    void cancelled_find_keeps_the_matches();
    void a_very_large_selection_asks_before_copying();
};

void TestLargeFileView::opens_in_the_view_past_a_limit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("memory_free");
    QTest::addColumn<bool>("in_view");

    // About 70 bytes in short lines, below each of the limits. A memory_free of -1 leaves the
    // window's own reading of free memory in place.
    QTest::newRow("small file: the editor") << numbered(10).toUtf8() << qint64(-1) << false;
    // 500 lines come to 4391 bytes, past the 4000 set for the tests.
    QTest::newRow("at the size limit") << numbered(500).toUtf8() << qint64(-1) << true;
    // The file is just 1502 bytes, below the size limit, so the line of 1500 bytes against a limit
    // of 1000 is what decides.
    QTest::newRow("a line past the line limit")
        << QByteArray("a\n") + QByteArray(1500, 'x') << qint64(-1) << true;
    // The file has 70 bytes and half of the free memory is 200, so this row passes only if the
    // need is estimated well above the size on disk.
    QTest::newRow("more than half the free memory") << numbered(10).toUtf8() << qint64(400) << true;
}

void TestLargeFileView::opens_in_the_view_past_a_limit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, memory_free);
    QFETCH(bool, in_view);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("big.log"), bytes);
    auto w = window_with_low_limits();
    // Set before opening, since the choice between editor and view is made in open_in().
    if (memory_free > 0)
        w->set_memory_free([memory_free] { return std::optional<qint64>(memory_free); });
    CodeEditor *ed = w->documents().open_in(w->workspace().left(), path);
    QCOMPARE(w->workspace().left()->count(), 1);
    auto *view = qobject_cast<LargeFileView *>(w->workspace().left()->widget(0));
    // Exactly one of the two exists: a view in the tab, or an editor returned by open_in().
    QCOMPARE(view != nullptr, in_view);
    QCOMPARE(ed == nullptr, in_view);
    if (!in_view)
        return;
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("large file: shown read-only; Edit loads it whole"));
    QCOMPARE(w->workspace().left()->tabText(0), QStringLiteral("big.log"));
    // The view must be the target page, or menu commands would not reach it.
    QCOMPARE(w->workspace().target_page(), view);
    QCOMPARE(w->encoding_label()->text(), QStringLiteral("UTF-8"));
    QCOMPARE(view->accessibleName(), QStringLiteral("big.log"));
    QVERIFY(!view->reason().isEmpty());
    QVERIFY(view->findChild<QPushButton *>()->isVisible());
    // This test does not go through open_view(), so it waits for the index itself before it asks
    // for the line count.
    QTRY_VERIFY(view->file().indexed());
    // One more line than breaks: 499 breaks make 500 lines.
    QCOMPARE(view->file().line_count(), bytes.count('\n') + 1);
}

void TestLargeFileView::numbers_scrolls_and_goes_to_line()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    QCOMPARE(view->file().line_count(), 1000);
    QVERIFY(view->visible_text().startsWith(QStringLiteral("line 1\nline 2\n")));
    const int page = view->visible_lines();
    QVERIFY(page > 5);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->top_line(), page);
    QCOMPARE(view->cursor().line, page);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->cursor(), (TextPlace{999, 9}));
    QVERIFY(view->top_line() + page > 999);
    QVERIFY(view->visible_text().endsWith(QStringLiteral("line 1000")));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->top_line(), 0);
    QCOMPARE(view->cursor(), (TextPlace{0, 0}));
    view->verticalScrollBar()->setValue(300);
    QCOMPARE(view->top_line(), 300);
    QVERIFY(view->visible_text().startsWith(QStringLiteral("line 301\n")));

    DialogAnswerer answerer;
    // 500 as typed becomes index 499, at column 0.
    answerer.answer(QStringLiteral("OK"), type_number(500));
    w->action(QStringLiteral("goto_line_act"))->trigger();
    QCOMPARE(answerer.last().title, QStringLiteral("Go to Line"));
    QCOMPARE(view->cursor(), (TextPlace{499, 0}));
    // Both comparisons are strict, so the target line must have at least one line above it on
    // screen instead of sitting at the top edge.
    QVERIFY(view->top_line() < 499 && view->top_line() + page > 499);
}

void TestLargeFileView::selects_and_copies()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    w->action(QStringLiteral("copy_act"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ine 1\nline 2\nline 3"));
    // A drag with the mouse selects too.
    const int pitch = view->fontMetrics().height();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(0, pitch / 2));
    QTest::mouseMove(view->viewport(), QPoint(view->viewport()->width() - 2, pitch * 3 / 2));
    QTest::mouseRelease(
        view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 2, pitch * 3 / 2));
    QCOMPARE(view->selected_text(), QStringLiteral("line 1\nline 2"));
}

void TestLargeFileView::finds_and_visits_occurrences()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"), type_text(QStringLiteral("line 99")));
    w->action(QStringLiteral("find_act"))->trigger();
    // "line 99" and "line 990" to "line 999".
    QCOMPARE(view->matches().size(), size_t(11));
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("Found 11 occurrence(s). Use Find Next/Previous to navigate."));
    // The first match is selected right away, from anchor to cursor: 7 characters on the line with
    // index 98.
    QCOMPARE(view->anchor(), (TextPlace{98, 0}));
    QCOMPARE(view->cursor(), (TextPlace{98, 7}));
    w->action(QStringLiteral("find_next_act"))->trigger();
    QCOMPARE(view->anchor(), (TextPlace{989, 0}));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Result 2 of 11"));
    w->action(QStringLiteral("find_prev_act"))->trigger();
    w->action(QStringLiteral("find_prev_act"))->trigger();
    QCOMPARE(view->anchor(), (TextPlace{998, 0}));
    QVERIFY(view->top_line() <= 998 && view->top_line() + view->visible_lines() > 998);

    // Two dialogs follow one trigger: the prompt, then the message that nothing was found. Both
    // answers have to be queued in that order.
    answerer.answer(QStringLiteral("OK"), type_text(QStringLiteral("nowhere")));
    answerer.answer(QStringLiteral("OK"));
    w->action(QStringLiteral("find_act"))->trigger();
    QCOMPARE(answerer.last().text, QStringLiteral("No occurrences found."));
    // A search that runs to its end without a match drops the matches of the one before; a
    // cancelled one keeps them.
    QVERIFY(view->matches().empty());
    // No dialog may appear beyond those answered.
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestLargeFileView::end_of_a_long_line_comes_into_view()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    // The second line has 300,003 characters, far wider than the window, so End has to scroll
    // sideways by nearly the whole length.
    const QByteArray line = QByteArray(300000, 'x') + "END";
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("one.json"), "{\n" + line + "\n}"));
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(view->cursor(), (TextPlace{1, line.size()}));
    const int first = view->horizontalScrollBar()->value();
    // The horizontal scroll bar counts in columns. The average character width tells how many
    // columns fit, and the end is on screen if the first column plus that number goes past the
    // line's length.
    const int columns = view->viewport()->width() / view->fontMetrics().averageCharWidth();
    QVERIFY2(first > line.size() - columns && first < line.size(),
             QByteArray::number(first).constData());
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
}

void TestLargeFileView::follows_appended_lines()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    const QString path = vexlin_write_file(dir, QStringLiteral("app.log"), numbered(1000).toUtf8());
    LargeFileView *view = open_view(*w, path);
    QVERIFY(view);
    // The interval is changed on a file that is already open and indexed, so it must take effect
    // without a new start.
    view->file().set_watch_interval(20);
    view->setFocus();
    // With the cursor at the very end, the view is expected to keep the end on screen as lines
    // arrive.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(append_to(path, "\n" + numbered(1200).mid(numbered(1000).size() + 1).toUtf8()));
    QTRY_COMPARE_WITH_TIMEOUT(view->file().line_count(), 1200, 5000);
    // Retried, because the view may scroll a moment after the file's line count has changed.
    QTRY_VERIFY(view->top_line() + view->visible_lines() > 1199);
    QVERIFY(view->visible_text().endsWith(QStringLiteral("line 1200")));
}

void TestLargeFileView::survives_truncation_and_deletion()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    const QString path = vexlin_write_file(dir, QStringLiteral("app.log"), numbered(1000).toUtf8());
    LargeFileView *view = open_view(*w, path);
    QVERIFY(view);
    view->file().set_watch_interval(20);
    // Scrolls far beyond what will be left, so top line and cursor point past the new end when the
    // file shrinks.
    view->go_to_line(900);
    {
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        // Cuts the file to 13 bytes: two lines of 6 characters and the break between them.
        QVERIFY(cut.resize(QByteArray("line 1\nline 2").size()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(view->file().line_count(), 2, 5000);
    QTRY_VERIFY(view->file().indexed());
    // repaint() paints at once instead of waiting for the event loop, so a stale scroll position
    // or line count would show here.
    view->repaint();
    QCOMPARE(view->visible_text(), QStringLiteral("line 1\nline 2"));
    QVERIFY(QFile::remove(path));
    QTRY_VERIFY_WITH_TIMEOUT(view->file().deleted(), 5000);
    view->repaint();
    // With the file gone from disk there is nothing for Edit to load, while the lines on screen
    // stay readable.
    QVERIFY(!view->findChild<QPushButton *>()->isEnabled());
    QCOMPARE(view->visible_text(), QStringLiteral("line 1\nline 2"));
    // The guarded pointer turns null when the view is destroyed. The tab goes at once, but the
    // view may be deleted later from the event loop, hence the retry.
    const QPointer<LargeFileView> gone = view;
    w->action(QStringLiteral("close_tab_act"))->trigger();
    QCOMPARE(w->workspace().left()->count(), 0);
    QTRY_VERIFY(!gone);
}

void TestLargeFileView::edit_loads_the_file_into_an_editor()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    const QString text = numbered(1000);
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), text.toUtf8()));
    QVERIFY(view);
    QTest::mouseClick(view->findChild<QPushButton *>(), Qt::LeftButton);
    // The view gives way once the editor holds the text.
    QTRY_COMPARE(w->workspace().left()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(w->workspace().left()->widget(0));
    QVERIFY(ed);
    // The editor fills in the background, so its text is complete only once loading() is false.
    QTRY_VERIFY_WITH_TIMEOUT(!ed->state().loading(), 5000);
    QCOMPARE(ed->toPlainText(), text);
    // Filling the editor must not count as a change by the user.
    QVERIFY(!ed->document()->isModified());
}

// The editor's layout cannot hold a line this long (Qt's fixed-point line width overflows), so
// with the default limits the file opens in the view, and Edit says why it cannot load it.
void TestLargeFileView::line_too_long_for_the_editor_opens_only_here()
{
    QTemporaryDir dir;
    // One character more than the 1,000,000 named in the message below.
    const QString path
        = vexlin_write_file(dir, QStringLiteral("long.txt"), QByteArray(1'000'001, 'x'));
    EditorMain w;
    LargeFileView *view = open_view(w, path);
    QVERIFY(view);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // This window is never shown, so the request is emitted directly instead of by a click on the
    // button.
    emit view->edit_requested(view);
    // The refusal may come after the signal has returned, so the test waits for the dialog.
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Open Error"));
    QVERIFY2(answerer.last().text.contains(QLatin1String("line 1 holds more than 1,000,000")),
             qPrintable(answerer.last().text));
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    // A failed load must leave the same view in the tab.
    QCOMPARE(w.workspace().left()->widget(0), view);
}

void TestLargeFileView::edit_says_what_memory_it_needs()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    // 1000 bytes are far too few for a file of 8892 bytes. The file is past the size limit anyway,
    // so it opens in the view for that reason too.
    w->set_memory_free([] { return std::optional<qint64>(1000); });
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    emit view->edit_requested(view);
    // The refusal is a message in the status bar, not a dialog, and the view stays where it is.
    QVERIFY2(w->statusBar()->currentMessage().startsWith(QStringLiteral("Edit needs about ")),
             qPrintable(w->statusBar()->currentMessage()));
    QCOMPARE(w->workspace().left()->widget(0), view);
}

void TestLargeFileView::whole_text_commands_are_refused()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    // These commands need the whole text in an editor, so each must answer with a message instead
    // of doing nothing.
    for (const char *id :
         {"replace_act", "compare_run_act", "syntax_check_act", "print_act", "fix_garbled_act"}) {
        // The message names the command as the menu does, but without the & that marks its
        // shortcut letter.
        const QString text = w->action(QString::fromLatin1(id))->text().remove(QLatin1Char('&'));
        w->action(QString::fromLatin1(id))->trigger();
        QCOMPARE(w->statusBar()->currentMessage(),
                 QStringLiteral("%1 is not available in the large-file view").arg(text));
    }
}

void TestLargeFileView::document_digest_is_that_of_the_text()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    // The added characters take 2 and 4 bytes in UTF-8, so the digest also depends on how text
    // outside ASCII is encoded.
    const QString text = numbered(1000) + QStringLiteral("\u00e9\U0001F600");
    QByteArray crlf = text.toUtf8();
    // With CR LF on disk, a digest of the raw bytes would differ. The expected one is taken from
    // the text with LF breaks, encoded as UTF-8.
    crlf.replace("\n", "\r\n");
    LargeFileView *view = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), crlf));
    QVERIFY(view);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    w->action(QStringLiteral("hash_sha256_act"))->trigger();
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(answerer.last().title, QStringLiteral("SHA256"));
}

void TestLargeFileView::go_to_line_in_the_editor()
{
    auto w = window_with_low_limits();
    // The same action has to work on an ordinary editor too: 42 as typed is block 41, because
    // blocks count from 0.
    CodeEditor *ed = w->workspace().new_tab(w->workspace().left(), numbered(50));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"), type_number(42));
    w->action(QStringLiteral("goto_line_act"))->trigger();
    QCOMPARE(ed->textCursor().blockNumber(), 41);
    QCOMPARE(ed->textCursor().positionInBlock(), 0);
}

void TestLargeFileView::screen_readers_read_the_lines_on_screen()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(view);
    QVERIFY(a11y);
    // The role is the one for text fields, and the readOnly state tells a reader that the text
    // can't be changed.
    QCOMPARE(a11y->role(), QAccessible::EditableText);
    QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("f.txt"));
    QVERIFY(a11y->state().readOnly);
    QAccessibleTextInterface *text = a11y->textInterface();
    QVERIFY(text);
    // The interface offers only the lines on screen as its text, so offsets count from the top
    // line and not from the start of the file.
    QCOMPARE(text->text(0, text->characterCount()), view->visible_text());
    QVERIFY(text->text(0, 14) == QStringLiteral("line 1\nline 2\n"));
    view->set_cursor({1, 3});
    QCOMPARE(text->cursorPosition(), 7 + 3);
    view->go_to_line(500);
    // After scrolling, the same interface must give the new lines, not a copy kept from before.
    QVERIFY(text->text(0, text->characterCount()).contains(QStringLiteral("line 500\n")));
}

void TestLargeFileView::utf16_file_and_reopen_with_encoding()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    // Encoded as UTF-16 this is 5192 bytes with its mark, past the size limit of 4000; the same
    // text in UTF-8 would stay below it.
    const QString text = numbered(300) + QStringLiteral("\n\u65e5\u672c\u8a9e");
    QByteArray bytes("\xFF\xFE", 2);
    // utf16() gives the units in the byte order of the machine, so they agree with the mark FF FE
    // on a little-endian one. Each unit is two bytes.
    bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    LargeFileView *view = open_view(*w, vexlin_write_file(dir, QStringLiteral("wide.txt"), bytes));
    QVERIFY(view);
    // The mark settles the byte order in the file's own encoding name, while the label shows the
    // shorter UTF-16.
    QCOMPARE(view->file().encoding(), QStringLiteral("utf-16-le"));
    QCOMPARE(w->encoding_label()->text(), QStringLiteral("UTF-16"));
    QCOMPARE(view->file().line_count(), 301);
    QVERIFY(view->visible_text().startsWith(QStringLiteral("line 1\nline 2\n")));
    view->go_to_line(301);
    QCOMPARE(view->file().line(300), QStringLiteral("\u65e5\u672c\u8a9e"));

    // The open view is read again with the new encoding, so its index has to be built anew before
    // lines are compared.
    w->set_encoding(QStringLiteral("latin-1"));
    QCOMPARE(view->file().encoding(), QStringLiteral("latin-1"));
    QCOMPARE(w->encoding_label()->text(), QStringLiteral("LATIN-1"));
    QTRY_VERIFY(view->file().indexed());
    // Read as single bytes, the UTF-16 text shows its zero bytes between the letters.
    QString spread;
    // The break 0A 00 is split after 0A, so its zero byte starts the next line. Each letter then
    // has a zero in front, and the high byte of "2" adds one at the end: 13 characters in all.
    for (const QChar c : QStringLiteral("line 2"))
        spread += QChar(0) + QString(c);
    QCOMPARE(view->file().line(1), spread + QChar(0));
}

void TestLargeFileView::cancelled_find_keeps_the_matches()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    LargeFileView *view
        = open_view(*w, vexlin_write_file(dir, QStringLiteral("f.txt"), numbered(1000).toUtf8()));
    QVERIFY(view);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"), type_text(QStringLiteral("line 7")));
    w->action(QStringLiteral("find_act"))->trigger();
    const size_t found = view->matches().size();
    QVERIFY(found > 1);
    // The hook cancels a task as soon as it reports progress, which stands for a user who presses
    // Cancel during the second search.
    LongTask::set_report_hook([](LongTask &task) { task.cancel(); });
    answerer.answer(QStringLiteral("OK"), type_text(QStringLiteral("line 8")));
    w->action(QStringLiteral("find_act"))->trigger();
    // The hook is static and would go on cancelling tasks in later tests if it were not cleared.
    LongTask::set_report_hook({});
    QCOMPARE(view->matches().size(), found);
    // A cancelled search must end quietly: a message that nothing was found would turn up here as
    // an unexpected dialog.
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestLargeFileView::a_very_large_selection_asks_before_copying()
{
    QTemporaryDir dir;
    auto w = window_with_low_limits();
    // 999 characters and a break make 1000 bytes a line, so the size grows in round steps and ends
    // at 73,401,000 bytes, just above 70 * 2^20.
    QByteArray line(999, 'x');
    line += '\n';
    QByteArray bytes;
    bytes.reserve(70 << 20);
    while (bytes.size() < (70 << 20))
        bytes += line;
    LargeFileView *view = open_view(*w, vexlin_write_file(dir, QStringLiteral("big.txt"), bytes));
    QVERIFY(view);
    // A known text on the clipboard shows afterwards whether the copy went ahead.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w->action(QStringLiteral("select_all_act"))->trigger();
    DialogAnswerer answerer;
    // With "No" the clipboard must stay as it was. The question has to come before the copy, and
    // it gives the size in units of 2^20 bytes.
    answerer.answer(QStringLiteral("No"));
    w->action(QStringLiteral("copy_act"))->trigger();
    QCOMPARE(answerer.last().title, QStringLiteral("Copy"));
    QVERIFY2(answerer.last().text.startsWith(QStringLiteral("The selection holds about 70")),
             qPrintable(answerer.last().text));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

VEXLIN_TEST_MAIN(TestLargeFileView)
#include "tst_largefileview.moc"
