// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "editor/codeeditor.h"
#include "search/searchcommands.h"
#include "tasks/longtask.h"
#include "tasks/slicedreplace.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QInputDialog>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

using RangeList = QList<QPair<int, int>>;

namespace {

// Builds the prepare callback that DialogAnswerer runs on an input dialog before it presses the
// button. The text is captured by value, because the callback runs later, when the caller's string
// may be gone.
std::function<void(QWidget *)> type(const QString &text)
{
    return [text](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        // QVERIFY returns from the lambda only, so a dialog of another class marks the test as
        // failed and skips setTextValue on a null pointer, while the calling test goes on.
        QVERIFY(dialog);
        dialog->setTextValue(text);
    };
}

// Gives start and end, not start and length as search_results() does: the result {1, 2} is
// selected as (1, 3). The start is the smaller position whichever way the selection was made.
QPair<int, int> selection(const CodeEditor *ed)
{
    const QTextCursor c = ed->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
}

// Turns the drawn ranges into start and length pairs, so that a layer can be compared directly
// with search_results().
QList<QPair<int, int>> layer(const RangeLayer &l)
{
    QList<QPair<int, int>> out;
    for (const LayerRange &r : l.ranges())
        out.append({r.start, r.length()});
    return out;
}

} // namespace

// Each test opens its own EditorMain, fills tabs with known text, runs a command and then compares
// the stored results, the drawn layer, the selection and the status message. Answers have to be
// queued before the command is called, since its modal dialogs are answered while the call is
// still running. The DialogAnswerer is declared after the window and so goes first, reporting any
// unused answer while the window still exists.
class TestSearchCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, for the data-driven ones, before each row.
    void init() { vexlin_clear_settings(); }

    void find_overlapping_and_ring();
    void find_nothing_and_cancel();
    void find_next_without_results_uses_selection();
    void replace_plain_and_whole_word_data();
    void replace_plain_and_whole_word();
    void replace_preview_and_undo();
    void replace_cancelled_at_each_step();
    void replace_with_empty_text_leaves_empty_ranges();
    void cancelled_find_keeps_the_earlier_results();
    void replace_in_slices_is_one_undo_step();
    void cancelled_replace_leaves_text_and_undo_as_before_data();
    void cancelled_replace_leaves_text_and_undo_as_before();
    // The report hook is static and outlives the test that set it. Qt Test runs this after a
    // failed test too; otherwise a cancelling hook would stop the tasks of later tests, and one
    // that captured locals by reference would use dead variables.
    void cleanup() { LongTask::set_report_hook({}); }
    void clear_commands();
    void commands_without_document();
};

void TestSearchCommands::find_overlapping_and_ring()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("aaa\nxaa"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("aa")));
    w.edit_find();
    QCOMPARE(answerer.last().title, QStringLiteral("Find"));
    QCOMPARE(answerer.last().text, QStringLiteral("Find:"));
    // Find reports overlapping matches: "aa" fits at 0 and at 1 in "aaa". The line break is
    // position 3 and "x" is 4, so the last match starts at 5.
    QCOMPARE(ed->search_results(), (QList<QPair<int, int>>{{0, 2}, {1, 2}, {5, 2}}));
    QCOMPARE(layer(ed->search_layer()), ed->search_results());
    // A layer range holds only a key to its format; the layer itself resolves it to the colour.
    QCOMPARE(
        ed->search_layer().format(ed->search_layer().ranges().at(0).format).background().color(),
        QColor(255, 255, 0, 180));
    QCOMPARE(ed->current_search_index(), 0);
    QCOMPARE(selection(ed), qMakePair(0, 2));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Found 3 occurrence(s). Use Find Next/Previous to navigate."));

    w.search().find_again(false); // back from the first goes to the last
    QCOMPARE(ed->current_search_index(), 2);
    QCOMPARE(selection(ed), qMakePair(5, 7));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Result 3 of 3"));
    // Going forward from the last result wraps round to the first.
    w.search().find_again(true);
    QCOMPARE(selection(ed), qMakePair(0, 2));
    // The menu action must take the same step as find_again(true). The message counts from 1, so
    // index 1 reads "Result 2 of 3".
    w.action(QStringLiteral("find_next_act"))->trigger();
    QCOMPARE(selection(ed), qMakePair(1, 3));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Result 2 of 3"));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestSearchCommands::find_nothing_and_cancel()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("abc"));
    // An old result is planted so that the checks below show a search without matches clearing it,
    // not merely finding nothing.
    ed->set_search_results({{0, 1}}, QColor(Qt::yellow));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("zz")));
    // This answers the message box that follows the input dialog when nothing matched.
    answerer.answer(QStringLiteral("OK"));
    w.edit_find();
    QCOMPARE(answerer.last().title, QStringLiteral("Find"));
    QCOMPARE(answerer.last().text, QStringLiteral("No occurrences found."));
    QVERIFY(ed->search_results().isEmpty());
    QCOMPARE(ed->current_search_index(), -1);

    answerer.answer(QStringLiteral("reject"));
    w.edit_find();
    answerer.answer(QStringLiteral("accept"), type(QString()));
    w.edit_find(); // empty: nothing
    // Two widgets came from the first search, one from the rejected dialog and one from the empty
    // input. A message box after either of the last two would make it five.
    QCOMPARE(answerer.seen().size(), 4);
}

void TestSearchCommands::find_next_without_results_uses_selection()
{
    EditorMain w;
    CodeEditor *ed
        = w.workspace().new_tab(w.workspace().left(), QStringLiteral("one two one\nline two"));
    DialogAnswerer answerer;
    w.search().find_again(true); // no results, no selection: nothing
    QVERIFY(answerer.seen().isEmpty());
    QTextCursor c = ed->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
    w.search().find_again(true);
    // The selected "one" became the search text without an input dialog; one would have been
    // unexpected here, as no answer is queued. The matches start at 0 and at 8.
    QCOMPARE(ed->search_results(), (QList<QPair<int, int>>{{0, 3}, {8, 3}}));

    // A selection across lines carries a paragraph separator and never matches.
    ed->set_search_results({}, QColor());
    // The results had to be emptied first, or find_again would step through them and ignore the
    // selection. Positions 8 to 16 cover "one", the line break and "line".
    c.setPosition(8);
    c.setPosition(16, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
    answerer.answer(QStringLiteral("OK"));
    w.search().find_again(true);
    QCOMPARE(answerer.last().text, QStringLiteral("No occurrences found."));
}

// The ranges are start and length in the text after the replacement. Each row needs at least one,
// since the test reads the first. whole_word holds the text of the button to press, not a flag.
void TestSearchCommands::replace_plain_and_whole_word_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("whole_word");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<RangeList>("ranges");

    // Unlike Find, Replace takes matches that do not overlap: "aa" at 0 is used up, the remaining
    // "a" cannot match, and "ba" is left.
    QTest::newRow("plain: a run of three letters gives one occurrence")
        << "aaa"
        << "aa"
        << "b"
        << "No"
        << "ba" << QList<QPair<int, int>>{{0, 1}};
    // The second "def" stood at 17. The first replacement made the text one character shorter, so
    // its range starts at 16.
    QTest::newRow("whole word leaves define and ifdef")
        << "def define ifdef def"
        << "def"
        << "fn"
        << "Yes"
        << "fn define ifdef fn" << QList<QPair<int, int>>{{0, 2}, {16, 2}};
    QTest::newRow("whole word: accented letters are word characters")
        << "caf\u00e9 caf"
        << "caf"
        << "X"
        << "Yes"
        << "caf\u00e9 X" << QList<QPair<int, int>>{{5, 1}};
    // The boundary after ")" exists only where a word character follows. The first "f()" is
    // followed by a space and stays; the second is followed by "x" and is replaced at 4.
    QTest::newRow("whole word with a non-word last character needs a word after it")
        << "f() f()x"
        << "f()"
        << "g"
        << "Yes"
        << "f() gx" << QList<QPair<int, int>>{{4, 1}};
    // The dot must not match the "x" of "axb", and "$1\" must be inserted as it stands, neither
    // expanded as a group nor read as an escape, giving a range of length 3.
    QTest::newRow("regex characters are literal") << "a.b axb"
                                                  << "a.b"
                                                  << "$1\\"
                                                  << "No"
                                                  << "$1\\ axb" << QList<QPair<int, int>>{{0, 3}};
    QTest::newRow("a space also replaces no-break spaces")
        << "a\u00a0b c"
        << " "
        << "_"
        << "No"
        << "a_b_c" << QList<QPair<int, int>>{{1, 1}, {3, 1}};
    // Each replacement adds two characters, so the matches at 0, 2 and 4 end up at 0, 4 and 8.
    QTest::newRow("longer replacement shifts later ranges")
        << "x-x-x"
        << "x"
        << "yyy"
        << "No"
        << "yyy-yyy-yyy" << QList<QPair<int, int>>{{0, 3}, {4, 3}, {8, 3}};
}

void TestSearchCommands::replace_plain_and_whole_word()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, whole_word);
    QFETCH(QString, expected);
    QFETCH(RangeList, ranges);
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), text);
    // Starts from an unmodified document, so that the modified flag and the "*" in the tab title
    // can only come from the replacement.
    ed->document()->setModified(false);
    DialogAnswerer answerer;
    // The answers follow the order of the dialogs: search text, replacement, whole words or not,
    // confirmation and the closing message.
    answerer.answer(QStringLiteral("accept"), type(find));
    answerer.answer(QStringLiteral("accept"), type(replacement));
    answerer.answer(whole_word);
    answerer.answer(QStringLiteral("Yes"));
    answerer.answer(QStringLiteral("OK"));
    w.edit_replace();
    QCOMPARE(answerer.unexpected().size(), 0);
    // toPlainText() would turn no-break spaces into ordinary ones and hide one that was left in
    // place. The raw text keeps them, but separates lines with U+2029, which is mapped back to a
    // line feed for the comparison.
    QCOMPARE(ed->document()->toRawText().replace(QChar(0x2029), QLatin1Char('\n')), expected);
    QCOMPARE(ed->search_results(), ranges);
    QCOMPARE(layer(ed->search_layer()), ranges);
    // The first replaced range ends up selected; its length is added to get the end position.
    QCOMPARE(selection(ed),
             qMakePair(ranges.first().first, ranges.first().first + ranges.first().second));
    QVERIFY(ed->document()->isModified());
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("*Untitled"));
    QCOMPARE(answerer.last().title, QStringLiteral("Replace"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("Replaced %1 occurrence(s).\n\nUse Find Next/Previous to navigate "
                            "through replaced items.")
                 .arg(ranges.size()));
}

void TestSearchCommands::replace_preview_and_undo()
{
    // Twelve lines of 92 characters with a "w" at each end give 24 occurrences, enough to exceed
    // both the number of preview entries and their width.
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("w") + QString(90, QLatin1Char('.')) + QStringLiteral("w"));
    const QString text = lines.join(QLatin1Char('\n'));
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), text);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("w")));
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("w")));
    answerer.answer(QStringLiteral("No"));
    answerer.answer(QStringLiteral("Yes"));
    answerer.answer(QStringLiteral("OK"));
    w.edit_replace();
    // The first two dialogs ask for the search text and the replacement, so the options box is at
    // index 2 and the confirmation at 3.
    const SeenDialog options = answerer.seen().at(2);
    QCOMPARE(options.title, QStringLiteral("Replace Options"));
    QCOMPARE(options.text, QStringLiteral("Match whole words only?"));
    QCOMPARE(options.informative_text,
             QStringLiteral("If Yes, 'def' will only match 'def' as a complete word, not "
                            "'define' or 'ifdef'"));
    const SeenDialog confirm = answerer.seen().at(3);
    QCOMPARE(confirm.title, QStringLiteral("Replace Confirmation"));
    QStringList preview;
    // A preview line is cut to 80 characters: the "w" and 79 dots.
    const QString shown = QStringLiteral("w") + QString(79, QLatin1Char('.'));
    // The preview has one entry per occurrence, not per line. With two on each line, i / 2 + 1
    // gives 1, 1, 2, 2 and so on up to 5, 5; the other 14 of the 24 are only counted.
    for (int i = 0; i < 10; ++i)
        preview.append(QStringLiteral("Line %1: %2").arg((i / 2) + 1).arg(shown));
    preview.append(QStringLiteral("... and 14 more"));
    QCOMPARE(confirm.text,
             QStringLiteral("Found 24 occurrence(s).\n\nPreview:\n%1\n\nReplace all?")
                 .arg(preview.join(QLatin1Char('\n'))));
    // Replacing by the same text is still a change, and one undo step.
    QVERIFY(ed->document()->isModified());
    ed->undo();
    QCOMPARE(ed->toPlainText(), text);
    // Nothing is left to undo after one step, so the 24 replacements were grouped together.
    QVERIFY(!ed->document()->isUndoAvailable());
}

void TestSearchCommands::replace_cancelled_at_each_step()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("abc abc"));
    ed->document()->setModified(false);
    DialogAnswerer answerer;
    // stop is the dialog at which the user backs out: 0 the search text, 1 the replacement, 2 the
    // whole-word question, 3 the confirmation. The inner loop answers the dialogs before it.
    for (int stop = 0; stop < 4; ++stop) {
        for (int step = 0; step < stop; ++step) {
            if (step < 2)
                answerer.answer(QStringLiteral("accept"), type(QStringLiteral("abc")));
            else
                answerer.answer(QStringLiteral("No"));
        }
        // "No" has two meanings here. At the whole-word question it goes on with a plain search,
        // so backing out there takes "Cancel"; at the confirmation it declines the replacement.
        answerer.answer(stop < 2    ? QStringLiteral("reject")
                        : stop == 2 ? QStringLiteral("Cancel")
                                    : QStringLiteral("No"));
        w.edit_replace();
        QCOMPARE(ed->toPlainText(), QStringLiteral("abc abc"));
        // Search text and replacement are both "abc", so the text alone could not reveal a
        // replacement that went ahead. The modified flag would, as even an identical replacement
        // sets it.
        QVERIFY(!ed->document()->isModified());
        // Every queued answer was used, so the command really got as far as the dialog meant to
        // stop it.
        QCOMPARE(answerer.pending(), 0);
    }
    // Without matches the confirmation is skipped: the closing message comes straight after the
    // whole-word question.
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("zzz")));
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("y")));
    answerer.answer(QStringLiteral("No"));
    answerer.answer(QStringLiteral("OK"));
    w.edit_replace();
    QCOMPARE(answerer.last().title, QStringLiteral("Replace"));
    QCOMPARE(answerer.last().text, QStringLiteral("No occurrences found."));
    QVERIFY(answerer.unexpected().isEmpty());
}

namespace {

// Enough occurrences for several slices of the replacement.
QString many_needles()
{
    QString text;
    // Three full slices and a remainder of 7 make four slices. The tests below expect 3007
    // occurrences in all, one per line.
    for (qsizetype i = 0; i < SlicedReplace::slice_count * 3 + 7; ++i)
        text += QStringLiteral("a needle in line %1\n").arg(i);
    return text;
}

// Queues the dialogs of a plain replacement of "needle" by "pin". Pass confirm as false when the
// search is cancelled before the confirmation opens, because an answer left unused fails the test.
void queue_replace(DialogAnswerer &answerer, bool confirm)
{
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("needle")));
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("pin")));
    answerer.answer(QStringLiteral("No"));
    if (confirm)
        answerer.answer(QStringLiteral("Yes"));
}

} // namespace

void TestSearchCommands::cancelled_find_keeps_the_earlier_results()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("ab ab cd"));
    w.search().find_all(QStringLiteral("ab"));
    const RangeList earlier{{0, 2}, {3, 2}};
    QCOMPARE(ed->search_results(), earlier);
    // Set only after the first search, so that one completes and the second is cancelled at its
    // first report.
    LongTask::set_report_hook([](LongTask &task) { task.cancel(); });
    DialogAnswerer answerer;
    w.search().find_all(QStringLiteral("cd"));
    QCOMPARE(ed->search_results(), earlier);
    QCOMPARE(layer(ed->search_layer()), earlier);
    // A cancelled search must also stay silent: it is not the same as one that found nothing,
    // which opens a message box.
    QVERIFY(answerer.seen().isEmpty());
}

void TestSearchCommands::replace_in_slices_is_one_undo_step()
{
    EditorMain w;
    const QString text = many_needles();
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), text);
    int slices = 0;
    LongTask::set_report_hook([&slices](LongTask &) { ++slices; });
    DialogAnswerer answerer;
    queue_replace(answerer, true);
    answerer.answer(QStringLiteral("OK"));
    w.edit_replace();
    QVERIFY(answerer.last().text.startsWith(QStringLiteral("Replaced 3007 occurrence(s).")));
    QString expected = text;
    QCOMPARE(ed->toPlainText(), expected.replace(QStringLiteral("needle"), QStringLiteral("pin")));
    // One report from the search, one per slice.
    QVERIFY2(slices >= 1 + 4, qPrintable(QString::number(slices)));
    // A single undo has to bring back the text of all slices, with no earlier step remaining.
    ed->undo();
    QCOMPARE(ed->toPlainText(), text);
    QVERIFY(!ed->document()->isUndoAvailable());
}

// The two rows cancel the same command in its two phases: before the text is touched, and when
// part of it has already been changed.
void TestSearchCommands::cancelled_replace_leaves_text_and_undo_as_before_data()
{
    QTest::addColumn<bool>("while_replacing");
    QTest::newRow("cancelled while finding the occurrences") << false;
    QTest::newRow("cancelled after the first slices were replaced") << true;
}

void TestSearchCommands::cancelled_replace_leaves_text_and_undo_as_before()
{
    QFETCH(bool, while_replacing);
    EditorMain w;
    const QString text = many_needles();
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), text);
    // An earlier edit, undone and redone, and a cursor somewhere: all must stay as they are.
    QTextCursor cursor = ed->textCursor();
    cursor.movePosition(QTextCursor::End);
    // This insertion leaves one undo step, which must survive the cancelled command and still work
    // at the end.
    cursor.insertText(QStringLiteral("tail"));
    ed->document()->setModified(false);
    // Two needles lie before position 30. Replacing them shortens the text in front by 6 and would
    // drag the selection along, so finding it at 30 to 36 again shows that it was restored.
    cursor.setPosition(30);
    cursor.setPosition(36, QTextCursor::KeepAnchor);
    ed->setTextCursor(cursor);
    const QString before = ed->toPlainText();
    const int undo_steps = ed->document()->availableUndoSteps();
    qsizetype replaced_when_cancelled = 0;
    LongTask::set_report_hook([&](LongTask &task) {
        // Search and replacement report through the same hook. The text tells them apart: it
        // equals before until the first slice is written. The test of cancelled() keeps the search
        // row from cancelling again on a later report.
        const bool replacing = task.cancelled() || ed->toPlainText() != before;
        if (replacing == while_replacing) {
            // The original text contains no "pin", so this counts the replacements made so far.
            replaced_when_cancelled = ed->toPlainText().count(QStringLiteral("pin"));
            task.cancel();
        }
    });
    DialogAnswerer answerer;
    // The confirmation opens only if the search was allowed to finish.
    queue_replace(answerer, while_replacing);
    w.edit_replace();
    // Shows that the cancel came partway, with some occurrences replaced but not all 3007;
    // otherwise there would have been nothing to roll back.
    if (while_replacing)
        QVERIFY(replaced_when_cancelled > 0 && replaced_when_cancelled < 3007);
    QCOMPARE(ed->toPlainText(), before);
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(ed->document()->availableUndoSteps(), undo_steps);
    // The partial replacement must not remain as a redo step either, or the user could bring it
    // back.
    QCOMPARE(ed->document()->availableRedoSteps(), 0);
    QCOMPARE(selection(ed), qMakePair(30, 36));
    QVERIFY(ed->search_results().isEmpty());
    // The undo now has to take back the "tail" insertion and nothing else.
    ed->undo();
    QCOMPARE(ed->toPlainText(), text);
}

void TestSearchCommands::replace_with_empty_text_leaves_empty_ranges()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("a x b x c"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("accept"), type(QStringLiteral("x")));
    answerer.answer(QStringLiteral("accept"), type(QString()));
    answerer.answer(QStringLiteral("Yes"));
    answerer.answer(QStringLiteral("Yes"));
    answerer.answer(QStringLiteral("OK"));
    w.edit_replace();
    QCOMPARE(ed->toPlainText(), QStringLiteral("a  b  c"));
    // Removed matches keep a place of length 0. The second "x" was at 6 and moves to 5 once the
    // first is gone.
    QCOMPARE(ed->search_results(), (QList<QPair<int, int>>{{2, 0}, {5, 0}}));
    for (const auto &s : ed->extraSelections())
        QVERIFY(!s.cursor.hasSelection()); // nothing highlighted but the band
    // Navigation still works on empty ranges: it goes from the first to the second and puts the
    // cursor at 5, with nothing to select.
    w.search().find_again(true);
    QCOMPARE(ed->textCursor().position(), 5);
}

void TestSearchCommands::clear_commands()
{
    EditorMain w;
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), QStringLiteral("ab ab"));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), QStringLiteral("ab"));
    // Opened in the left group as well, so that left and this tab share a group and only one of
    // them can be current.
    CodeEditor *hidden_tab = w.workspace().new_tab(w.workspace().left(), QStringLiteral("ab"));
    for (CodeEditor *ed : {left, right, hidden_tab}) {
        ed->set_search_results({{0, 2}, {3, 2}}, QColor(Qt::red));
        ed->set_differences({{0, 2}}, QColor(Qt::red));
        // A known current index makes the later step forward land on the second result.
        ed->set_current_search_index(0);
    }
    // The current tabs and the target are set explicitly, because opening tabs may have changed
    // them and the two clear commands depend on them.
    w.workspace().left()->setCurrentWidget(left);
    w.workspace().right()->setCurrentWidget(right);
    w.workspace().set_target(left);
    w.clear_search_highlight();
    QVERIFY(left->search_layer().is_empty());
    // Clearing the search highlight leaves the comparison marks of the same editor alone.
    QVERIFY(!left->diff_layer().is_empty());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Search highlight cleared."));
    w.search().find_again(true); // the stored results are still walked
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Result 2 of 2"));

    // This one clears both layers, and in the current editors of both groups, not just in the
    // target.
    w.clear_all_highlights();
    for (CodeEditor *ed : {left, right}) {
        QVERIFY(ed->search_layer().is_empty());
        QVERIFY(ed->diff_layer().is_empty());
    }
    QVERIFY(!hidden_tab->diff_layer().is_empty()); // not current: kept
    QVERIFY(!hidden_tab->search_layer().is_empty());
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("All highlights cleared (search & compare)."));
}

void TestSearchCommands::commands_without_document()
{
    EditorMain w;
    DialogAnswerer answerer;
    w.edit_find();
    w.edit_replace();
    w.search().find_again(true);
    w.clear_search_highlight();
    // No answers were queued, so the commands must return before they open any dialog.
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    // Unlike the commands above, this one reports success even when no editor is open.
    w.clear_all_highlights();
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("All highlights cleared (search & compare)."));
}

VEXLIN_TEST_MAIN(TestSearchCommands)
#include "tst_searchcommands.moc"
