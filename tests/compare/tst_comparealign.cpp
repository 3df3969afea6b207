// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "compare/comparecommands.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

using Places = QList<QPair<int, int>>;

// What an editor shows of a comparison, in document order of each layer: "y3" line 3 in the
// plain yellow, "c3"/"a3"/"r3" line 3 changed, added or removed, "^3" a mark above line 3,
// "+text" a change inside a line.
QString shown(const CodeEditor *ed)
{
    QStringList out;
    const QTextDocument *doc = ed->document();
    const RangeLayer &lines = ed->diff_layer();
    for (const LayerRange &r : lines.ranges()) {
        // A range's end is exclusive, so `end - 1` stays on the line even when the range takes in
        // its line break; looking up `end` itself could name the next line. An empty range has no
        // last character and falls back to its start.
        const int line = doc->findBlock(r.end > r.start ? r.end - 1 : r.start).blockNumber();
        const QColor colour = lines.format(r.format).background().color();
        QString kind = QStringLiteral("y");
        // The colour tells the two modes apart: any background but this yellow comes from an
        // aligned comparison. Only then does the format index pick the letter, 0 for "c", 1 for
        // "a", 2 for "r", so the layer's format order must match "car" and stay within three
        // entries.
        if (colour != QColor(255, 255, 0, 220))
            kind = QString(QLatin1String("car").at(r.format));
        out.append(kind + QString::number(line));
    }
    for (const LayerRange &m : ed->diff_marks().ranges())
        out.append(QStringLiteral("^") + QString::number(doc->findBlock(m.start).blockNumber()));
    // A block separator counts as one character in the document and one newline in the plain text,
    // so the layer's document positions can index this string directly.
    const QString text = ed->toPlainText();
    for (const LayerRange &r : ed->inline_diff_layer().ranges())
        out.append(QStringLiteral("+") + text.mid(r.start, r.length()));
    return out.join(QLatin1Char(' '));
}

// Opened without the Text flag, so "\r\n" and UTF-16 bytes reach the disk unchanged. A short write
// counts as failure, and the file is closed when `f` goes out of scope, before the caller has
// anything read it.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray utf16le_with_bom(const QString &text)
{
    // The explicit length makes the array exactly the two byte order mark bytes. `size()` counts
    // 16-bit units, hence the factor of two below; `utf16()` hands them over in the host's byte
    // order, which agrees with this mark on a little-endian machine.
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

// Opens `left` in the left pane as File > Open does, then compares it with the file `right`
// through Compare > Compare…
bool compare_files(EditorMain &w, const QString &left, const QString &right)
{
    CodeEditor *base = w.documents().open_in(w.workspace().left(), left);
    if (!vexlin_loaded(base))
        return false;
    // The left editor is made the target and the file name is handed to the answerer before the
    // command runs, since the command asks for the file while it is running. The answerer has to
    // live until the call returns.
    w.workspace().set_target(base);
    DialogAnswerer answerer;
    answerer.answer_file(right);
    w.compare_with_file();
    // True only when no load is pending and the right pane holds exactly one tab, so call this on
    // a fresh window: a second tab on the right would make it fail.
    return vexlin_no_loads(w.documents()) && w.workspace().right()->count() == 1;
}

CodeEditor *left_of(EditorMain &w)
{
    return Workspace::current_of(w.workspace().left());
}

CodeEditor *right_of(EditorMain &w)
{
    return Workspace::current_of(w.workspace().right());
}

// Triggers the action as a click would, so whatever is connected to it runs too. When the option
// already has the wanted state nothing is triggered, and so no comparison is rerun.
void set_checked(EditorMain &w, const char *id, bool on)
{
    QAction *action = w.action(QString::fromLatin1(id));
    if (action->isChecked() != on)
        action->trigger();
}

} // namespace

// Each test builds its own EditorMain and reads results from the editors' layers, the cursors, the
// scroll positions or the status bar. As a Q_OBJECT class defined in a .cpp file, it needs the
// .moc include at the end.
class TestCompareAlign : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Without it,
    // options stored by one test would carry over into the next and the checks of default states
    // would depend on the order of the tests.
    void init() { vexlin_clear_settings(); }

    void real_files_data();
    void real_files();
    void options_are_remembered_and_rerun_the_comparison();
    void next_and_previous_walk_the_blocks_and_wrap_data();
    void next_and_previous_walk_the_blocks_and_wrap();
    void panes_scroll_in_step();
    void over_budget_says_so();
    void marks_are_drawn_between_lines_without_text();
    void inserted_line_in_textwrap();
};

// Most inputs end in a newline, which gives the document one more, empty line. Those empty lines
// take part in the pairing, but the expected strings show no yellow for them.
void TestCompareAlign::real_files_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<bool>("align");
    QTest::addColumn<QString>("left_shown");
    QTest::addColumn<QString>("right_shown");
    QTest::addColumn<QString>("status");

    const QString yellow = QStringLiteral("Different lines highlighted in yellow");
    const QString same = QStringLiteral("No differences found.");
    const QByteArray text("one\ntwo\nthree\nfour\n");
    QTest::newRow("inserted line, paired by number: every later line")
        << text << QByteArray("one\nNEW\ntwo\nthree\nfour\n") << false
        << QStringLiteral("y1 y2 y3 +two +three +four")
        << QStringLiteral("y1 y2 y3 y4 +NEW +two +three") << yellow;
    QTest::newRow("inserted line, aligned: only it")
        << text << QByteArray("one\nNEW\ntwo\nthree\nfour\n") << true << QStringLiteral("^1")
        << QStringLiteral("a1") << QStringLiteral("0 changed, 1 added, 0 removed");
    QTest::newRow("deleted block, paired by number")
        << QByteArray("a\nb\nc\nd\ne\n") << QByteArray("a\ne\n") << false
        << QStringLiteral("y1 y2 y3 y4 +b") << QStringLiteral("y1 +e") << yellow;
    QTest::newRow("deleted block, aligned: its lines and a mark")
        << QByteArray("a\nb\nc\nd\ne\n") << QByteArray("a\ne\n") << true
        << QStringLiteral("r1 r2 r3") << QStringLiteral("^1")
        << QStringLiteral("0 changed, 0 added, 3 removed");
    QTest::newRow("changed word, paired by number")
        << QByteArray("the quick fox\nend\n") << QByteArray("the slow fox\nend\n") << false
        << QStringLiteral("y0 +quick") << QStringLiteral("y0 +slow") << yellow;
    QTest::newRow("changed word, aligned")
        << QByteArray("the quick fox\nend\n") << QByteArray("the slow fox\nend\n") << true
        << QStringLiteral("c0 +quick") << QStringLiteral("c0 +slow")
        << QStringLiteral("1 changed, 0 added, 0 removed");
    QTest::newRow("moved block, paired by number")
        << QByteArray("a\nb\nc\nd\ne\n") << QByteArray("a\nd\ne\nb\nc\n") << false
        << QStringLiteral("y1 y2 y3 y4 +b +c +d +e") << QStringLiteral("y1 y2 y3 y4 +d +e +b +c")
        << yellow;
    QTest::newRow("moved block, aligned: removed where it was, added where it went")
        << QByteArray("a\nb\nc\nd\ne\n") << QByteArray("a\nd\ne\nb\nc\n") << true
        << QStringLiteral("r3 r4 ^1") << QStringLiteral("a1 a2 ^5")
        << QStringLiteral("0 changed, 2 added, 2 removed");
    // Line endings and encodings must make no difference in either mode, so each of these rows
    // runs twice. An empty expected string means no highlight of any kind.
    for (const bool align : {false, true}) {
        const char *mode = align ? ", aligned" : ", paired by number";
        QTest::addRow("CRLF against LF%s", mode)
            << QByteArray("one\r\ntwo\r\n") << QByteArray("one\ntwo\n") << align << QString()
            << QString() << same;
        QTest::addRow("UTF-16 against UTF-8%s", mode)
            << utf16le_with_bom(QStringLiteral("h\u00e9llo\nw\u00f6rld\n"))
            << QByteArray("h\xc3\xa9llo\nw\xc3\xb6rld\n") << align << QString() << QString()
            << same;
        // The right only gains an "s", so the inline change shows on the right alone; the left's
        // line is coloured as a whole but has nothing inside it to point out.
        QTest::addRow("UTF-16 against UTF-8, one word changed%s", mode)
            << utf16le_with_bom(QStringLiteral("h\u00e9llo\nw\u00f6rld\n"))
            << QByteArray("h\xc3\xa9llo\nw\xc3\xb6rlds\n") << align
            << QString::fromLatin1(align ? "c1" : "y1")
            << QString::fromLatin1(align ? "c1 +s" : "y1 +s")
            << (align ? QStringLiteral("1 changed, 0 added, 0 removed") : yellow);
    }
}

void TestCompareAlign::real_files()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(bool, align);
    QFETCH(QString, left_shown);
    QFETCH(QString, right_shown);
    QFETCH(QString, status);
    // Declared before the window, so it is destroyed after it and the files exist for as long as
    // the editors do.
    QTemporaryDir dir;
    const QString left_path = dir.filePath(QStringLiteral("left.txt"));
    const QString right_path = dir.filePath(QStringLiteral("right.txt"));
    QVERIFY(write_file(left_path, left));
    QVERIFY(write_file(right_path, right));
    EditorMain w;
    QVERIFY(!w.action(QStringLiteral("compare_align_act"))->isChecked()); // off by default
    // Set before the files are compared, so that the one comparison already runs in the mode under
    // test.
    set_checked(w, "compare_align_act", align);
    QVERIFY(compare_files(w, left_path, right_path));
    QCOMPARE(shown(left_of(w)), left_shown);
    QCOMPARE(shown(right_of(w)), right_shown);
    QCOMPARE(w.statusBar()->currentMessage(), status);
}

void TestCompareAlign::options_are_remembered_and_rerun_the_comparison()
{
    {
        EditorMain w;
        QVERIFY(w.action(QStringLiteral("compare_sync_scroll_act"))->isChecked()); // on by default
        // The two texts differ in case, in a double space and in a blank line, one difference for
        // each ignore option. Turning the options on one by one removes them in turn.
        w.workspace().new_tab(w.workspace().left(), QStringLiteral("Hello  World\n\nend"));
        w.workspace().new_tab(w.workspace().right(), QStringLiteral("hello world\nend"));
        w.action(QStringLiteral("compare_toggle_act"))->trigger();
        set_checked(w, "compare_align_act", true);
        w.run_compare();
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("1 changed, 0 added, 1 removed"));
        // Each option runs the comparison on show again.
        set_checked(w, "compare_ignore_case_act", true);
        QCOMPARE(shown(left_of(w)), QStringLiteral("c0 r1 + "));
        set_checked(w, "compare_ignore_space_act", true);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("0 changed, 0 added, 1 removed"));
        set_checked(w, "compare_ignore_blank_act", true);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("No differences found."));
        // This option starts on, so it is turned off: a stored default would not show that the
        // choice was kept.
        set_checked(w, "compare_sync_scroll_act", false);
    }
    // Read once the first window has been destroyed at the end of the block above, straight from
    // the store and under the settings' own keys, which are not simply the action ids:
    // "compare_ignore_space_act" is kept as "compare_ignore_all_space".
    QSettings store(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    for (const char *key : {"compare_align",
                            "compare_ignore_case",
                            "compare_ignore_all_space",
                            "compare_ignore_blank_lines"})
        QVERIFY2(store.value(QString::fromLatin1(key)).toBool(), key);
    // `toBool()` gives false for a missing key as well. The check on the second window completes
    // this one, since without a stored value the option would start on.
    QCOMPARE(store.value(QStringLiteral("compare_sync_scroll")).toBool(), false);
    EditorMain again;
    for (const char *id : {"compare_align_act",
                           "compare_ignore_case_act",
                           "compare_ignore_space_act",
                           "compare_ignore_blank_act"})
        QVERIFY2(again.action(QString::fromLatin1(id))->isChecked(), id);
    QVERIFY(!again.action(QStringLiteral("compare_sync_scroll_act"))->isChecked());
}

void TestCompareAlign::next_and_previous_walk_the_blocks_and_wrap_data()
{
    QTest::addColumn<bool>("align");
    QTest::addColumn<Places>("blocks"); // (left line, right line) of each

    QTest::newRow("paired by number") << false << Places{{2, 2}, {8, 8}, {14, 14}};
    QTest::newRow("aligned") << true << Places{{2, 2}, {8, 8}, {13, 14}};
}

void TestCompareAlign::next_and_previous_walk_the_blocks_and_wrap()
{
    QFETCH(bool, align);
    QFETCH(Places, blocks);
    QStringList left;
    for (int i = 0; i < 20; ++i)
        left.append(QStringLiteral("line %1").arg(i));
    QStringList right = left;
    right[2] = QStringLiteral("changed");
    right.insert(8, QStringLiteral("inserted")); // the left's place: before its line 8
    right[14] = QStringLiteral("changed too");
    // An insertion here would make all lines from 8 on differ and merge into one block, so lines
    // are replaced instead.
    if (!align) { // paired by number: keep the line counts so that only three blocks differ
        right = left;
        right[2] = QStringLiteral("changed");
        right[8] = QStringLiteral("changed");
        right[14] = QStringLiteral("changed");
    }
    EditorMain w;
    CodeEditor *l = w.workspace().new_tab(w.workspace().left(), left.join(QLatin1Char('\n')));
    CodeEditor *r = w.workspace().new_tab(w.workspace().right(), right.join(QLatin1Char('\n')));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    set_checked(w, "compare_align_act", align);
    w.run_compare();
    QAction *next = w.action(QStringLiteral("compare_next_act"));
    QAction *previous = w.action(QStringLiteral("compare_prev_act"));
    QCOMPARE(next->shortcut(), QKeySequence(QStringLiteral("F7")));
    QCOMPARE(previous->shortcut(), QKeySequence(QStringLiteral("Shift+F7")));
    // Both cursors are compared, since a step has to move the two panes together.
    const auto at = [&] {
        return QPair<int, int>(l->textCursor().blockNumber(), r->textCursor().blockNumber());
    };
    // Both cursors start at the top, so three steps visit the blocks in order and the message
    // counts from 1.
    for (int i = 0; i < 3; ++i) {
        next->trigger();
        QCOMPARE(at(), blocks[i]);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Difference %1 of 3").arg(i + 1));
    }
    next->trigger();
    QCOMPARE(at(), blocks[0]);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Passed the last difference: back at the first."));
    previous->trigger();
    QCOMPARE(at(), blocks[2]);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Passed the first difference: back at the last."));
    previous->trigger();
    QCOMPARE(at(), blocks[1]);
    // From where the user put the cursor: the next block after it, on the side worked in.
    QTextCursor cursor(r->document()->findBlockByNumber(10));
    r->setTextCursor(cursor);
    w.workspace().set_target(r);
    next->trigger();
    QCOMPARE(at(), blocks[2]);
}

void TestCompareAlign::panes_scroll_in_step()
{
    QStringList left;
    for (int i = 0; i < 400; ++i)
        left.append(QStringLiteral("line %1").arg(i));
    QStringList right = left;
    for (int i = 0; i < 50; ++i)
        right.insert(10, QStringLiteral("inserted %1").arg(i));
    EditorMain w;
    w.resize(1000, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *l = w.workspace().new_tab(w.workspace().left(), left.join(QLatin1Char('\n')));
    CodeEditor *r = w.workspace().new_tab(w.workspace().right(), right.join(QLatin1Char('\n')));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    set_checked(w, "compare_align_act", true);
    w.run_compare();
    // A scroll bar clamps values to its maximum, so the positions below can only be set once
    // layout has given it a range. Layout may need the event loop, hence the retry.
    QTRY_VERIFY2(l->verticalScrollBar()->maximum() > 200, "the left pane to be laid out");
    l->verticalScrollBar()->setValue(100);
    // Scroll values count lines here: left 100 is level with right 100 + 50 = 150.
    QCOMPARE(r->firstVisibleBlock().blockNumber(), 150);
    r->verticalScrollBar()->setValue(30); // inside the inserted lines: the left waits at 10
    QCOMPARE(l->firstVisibleBlock().blockNumber(), 10);
    r->verticalScrollBar()->setValue(300);
    QCOMPARE(l->firstVisibleBlock().blockNumber(), 250);
    set_checked(w, "compare_sync_scroll_act", false);
    l->verticalScrollBar()->setValue(20);
    // With the option off, the right stays where the last step left it, although the left has
    // moved to 20.
    QCOMPARE(r->firstVisibleBlock().blockNumber(), 300);
    set_checked(w, "compare_sync_scroll_act", true); // level again at once
    // The left keeps its place at 20 and the right is brought to 20 + 50 = 70 without any further
    // scrolling.
    QCOMPARE(r->firstVisibleBlock().blockNumber(), 70);
    // Lines paired by number do not scroll together.
    set_checked(w, "compare_align_act", false);
    // Synchronised scrolling is still checked at this point, so it is the pairing mode alone that
    // keeps the right at 70.
    l->verticalScrollBar()->setValue(0);
    QCOMPARE(r->firstVisibleBlock().blockNumber(), 70);
}

void TestCompareAlign::over_budget_says_so()
{
    EditorMain w;
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("a\nb\nc"));
    w.workspace().new_tab(w.workspace().right(), QStringLiteral("new\na\nb\nc"));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    set_checked(w, "compare_align_act", true);
    CompareCommands::set_align_budget(std::chrono::milliseconds(-1)); // spent at once
    w.run_compare();
    // The budget belongs to the class, not to this window, so it would outlast the test. It is
    // restored before the first check because a failing QCOMPARE returns from the function at
    // once.
    CompareCommands::set_align_budget(CompareCommands::default_align_budget);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Too much to align in time: lines paired by number instead."));
    // Paired by number, as without alignment.
    QCOMPARE(shown(left_of(w)), QStringLiteral("y0 y1 y2 +a +b +c"));
    QCOMPARE(shown(right_of(w)), QStringLiteral("y0 y1 y2 y3 +new +a +b"));
    w.run_compare(); // the budget back: aligned again
    QCOMPARE(shown(right_of(w)), QStringLiteral("a0"));
}

void TestCompareAlign::marks_are_drawn_between_lines_without_text()
{
    EditorMain w;
    w.resize(1000, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString left = QStringLiteral("a\nb\nc\nd");
    CodeEditor *l = w.workspace().new_tab(w.workspace().left(), left);
    CodeEditor *r = w.workspace().new_tab(w.workspace().right(), QStringLiteral("a\nnew\nb\nc"));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    set_checked(w, "compare_align_act", true);
    w.run_compare();
    // The alignment must show only as drawing: no filler lines may enter the text, or the document
    // would no longer match what the user wrote.
    QCOMPARE(l->toPlainText(), left);
    QCOMPARE(l->blockCount(), 4);
    // Block geometry is in document coordinates; adding the content offset turns it into the
    // viewport coordinates that the marks are given in.
    const QPointF offset = l->contentOffset();
    const int above_b = int(
        l->blockBoundingGeometry(l->document()->findBlockByNumber(1)).translated(offset).top());
    // Retried because the window may not have caught up with the comparison yet. Exactly one mark
    // is expected: the left's own extra line "d" is coloured, not marked.
    QTRY_COMPARE(l->visible_marks().size(), 1);
    QCOMPARE(l->visible_marks().first().first, above_b);
    QCOMPARE(l->visible_marks().first().second, QColor(30, 170, 70)); // added on the other side
    // The right lacks the left's last line: a mark below its last line, in the removed colour.
    const QTextBlock last = r->document()->lastBlock();
    QCOMPARE(r->visible_marks().size(), 1);
    // No line follows to carry a mark on its top edge, so it is drawn one pixel above the bottom
    // of the last line, still inside that line's area.
    QCOMPARE(r->visible_marks().first().first,
             int(r->blockBoundingGeometry(last).translated(r->contentOffset()).bottom() - 1));
    QCOMPARE(r->visible_marks().first().second, QColor(215, 45, 45));
    // Clear All Highlights takes the marks away too.
    w.action(QStringLiteral("clear_all_highlights_act"))->trigger();
    QVERIFY(l->visible_marks().isEmpty());
    QVERIFY(r->visible_marks().isEmpty());
}

void TestCompareAlign::inserted_line_in_textwrap()
{
    // Asks the installed Python for the path of a real, long source file. The test fails, rather
    // than skips, when python3 cannot be run.
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import textwrap; print(textwrap.__file__)")});
    QVERIFY2(python.waitForFinished(30000) && python.exitCode() == 0,
             "python3 to name textwrap.py");
    const QString source = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    QFile original(source);
    QVERIFY2(original.open(QIODevice::ReadOnly), qPrintable(source));
    // Splitting on the newline alone keeps any "\r" and the empty piece after a final newline, so
    // joining again gives the original bytes plus the one new line.
    QList<QByteArray> lines = original.readAll().split('\n');
    QVERIFY(lines.size() > 400);
    // Index 9 counts from zero, so the new line becomes the tenth, which `shown()` reports as "a9"
    // on the right and "^9" on the left.
    lines.insert(9, QByteArrayLiteral("# one line added after line 9"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("textwrap.py"));
    QVERIFY(write_file(copy, lines.join('\n')));

    // The installed file is only read and the change goes into the copy. Each mode gets a new
    // window, as `compare_files()` expects a single tab on the right.
    for (const bool align : {false, true}) {
        EditorMain w;
        set_checked(w, "compare_align_act", align);
        QVERIFY(compare_files(w, source, copy));
        const QString right = shown(right_of(w));
        if (align) {
            QCOMPARE(shown(left_of(w)), QStringLiteral("^9"));
            QCOMPARE(right, QStringLiteral("a9"));
            QCOMPARE(w.statusBar()->currentMessage(),
                     QStringLiteral("0 changed, 1 added, 0 removed"));
        } else {
            // Paired by number, every later line that holds text differs.
            QVERIFY2(right.count(QLatin1Char('y')) > 300, qPrintable(right.left(200)));
        }
    }
}

VEXLIN_TEST_MAIN(TestCompareAlign)
#include "tst_comparealign.moc"
