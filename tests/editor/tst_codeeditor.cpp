// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "editor/codeeditor.h"
#include "editor/pythonhighlighter.h"
#include "editor/rulerlayout.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("line %1").arg(i + 1));
    return out.join(QLatin1Char('\n'));
}

// Taken from the editor's own font metrics, so the expected ruler widths hold under whatever font
// the platform supplies.
int nine_advance(const CodeEditor &ed)
{
    return ed.fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

// Lines that wrap into several rows in a narrow editor.
QString long_lines(int count)
{
    QStringList out;
    // "words " is six characters, so a line is its number followed by 120 characters, far wider
    // than the 400 and 500 pixel widgets the tests use.
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("line %1 ").arg(i + 1) + QStringLiteral("words ").repeated(20));
    return out.join(QLatin1Char('\n'));
}

// Puts the first four characters of every line into the search layer and installs the layers.
void highlight_every_line(CodeEditor &ed)
{
    // Pairs are start position and length. Length 4 covers the word "line", with which the text
    // from both lines() and long_lines() begins.
    QList<QPair<int, int>> every_line;
    for (QTextBlock b = ed.document()->begin(); b.isValid(); b = b.next())
        every_line.append({b.position(), 4});
    ed.set_search_results(every_line, QColor(Qt::yellow));
    ed.highlight_current_line();
}

// Works out the blocks on screen from geometry alone, as an independent answer to compare the
// editor's own selections with. The walk starts at the first visible block and stops at the first
// one whose top lies at or below the viewport's bottom edge, so a block cut off by that edge still
// counts.
QList<int> visible_blocks(const CodeEditor &ed)
{
    QList<int> blocks;
    for (QTextBlock b = ed.firstVisibleBlock(); b.isValid(); b = b.next()) {
        // blockBoundingGeometry() is in content coordinates; adding contentOffset() turns it into
        // viewport coordinates, without which the comparison with the viewport height would be
        // wrong once the editor is scrolled.
        if (ed.blockBoundingGeometry(b).translated(ed.contentOffset()).top()
            >= ed.viewport()->height())
            break;
        blocks.append(b.blockNumber());
    }
    return blocks;
}

// Lists the blocks that carry a range selection. The current-line band has a cursor without a
// selection, so hasSelection() leaves it out. Duplicates are kept, so a block highlighted twice
// makes the comparison with visible_blocks() fail.
QList<int> highlighted_blocks(const CodeEditor &ed)
{
    QList<int> blocks;
    for (const auto &selection : ed.extraSelections()) {
        if (selection.cursor.hasSelection())
            blocks.append(selection.cursor.block().blockNumber());
    }
    // visible_blocks() is in ascending order, and two QLists compare equal only in the same order.
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

} // namespace

// Drives a real CodeEditor through its public calls and through Qt key, mouse and focus events,
// then reads back geometry, text and extraSelections(). The slots ending in _data fill the table
// for the slot of the same name, which runs once per row. Tests that depend on geometry first wait
// for the window to be exposed, since scroll ranges and visible blocks mean little before that.
// Results the editor may deliver from the event loop are awaited with the QTRY macros.
class TestCodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void construction_defaults();
    void ruler_width_grows_with_digits();
    void ruler_labels_data();
    void ruler_labels();
    void ruler_numbers_wrapped_lines_once();
    void ruler_and_left_bar_placement();
    void scroll_bars_are_linked();
    void keys_data();
    void keys();
    void layers_are_installed_in_order();
    void read_only_has_no_band();
    void a_new_document_takes_keys_at_once();
    void copy_gives_the_plain_text_data();
    void copy_gives_the_plain_text();
    void click_and_focus_make_target();
    void only_visible_ranges_become_selections();
    void layers_follow_wrap_and_zoom();
    void hidden_editor_shown_gets_its_visible_layers_data();
    void hidden_editor_shown_gets_its_visible_layers();
    void lines_in_view_coloured_before_the_rest();
};

void TestCodeEditor::construction_defaults()
{
    CodeEditor ed;
    QCOMPARE(ed.state().encoding(), QStringLiteral("utf-8"));
    QVERIFY(ed.state().path().isEmpty());
    QCOMPARE(ed.mode(), QStringLiteral("Plain Text"));
    QCOMPARE(ed.highlighter(), nullptr);
    QCOMPARE(ed.current_search_index(), -1);
    QCOMPARE(ed.wordWrapMode(), QTextOption::NoWrap);
    QCOMPARE(ed.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ed.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ed.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(ed.left_scroll_bar()->width(), 14);
    QCOMPARE(ed.left_scroll_bar()->parentWidget(), &ed);
    // An empty document still has one block, so the ruler is one digit wide plus 4 and 12 pixels
    // of padding.
    QCOMPARE(ed.line_number_area_width(), 4 + nine_advance(ed) + 12);
    // The viewport margin has to hold both the ruler and the 14 pixel scroll bar to its left; a
    // smaller one would put text underneath them.
    QCOMPARE(ed.viewportMargins().left(), ed.line_number_area_width() + 14);
    QCOMPARE(ed.line_area()->sizeHint(), QSize(ed.line_number_area_width(), 0));
    // With this attribute Qt does not erase the widget before painting, so the ruler's paint code
    // must fill its whole area itself.
    QVERIFY(ed.line_area()->testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestCodeEditor::ruler_width_grows_with_digits()
{
    CodeEditor ed;
    ed.setPlainText(lines(99));
    const int width99 = ed.line_number_area_width();
    QCOMPARE(width99, 4 + 2 * nine_advance(ed) + 12);
    const int margin99 = ed.viewportMargins().left();
    // The 100th block takes the count from two digits to three, so ruler and margin must both grow
    // by exactly one digit's width.
    ed.appendPlainText(QStringLiteral("line 100"));
    QCOMPARE(ed.blockCount(), 100);
    QCOMPARE(ed.line_number_area_width(), width99 + nine_advance(ed));
    QCOMPARE(ed.viewportMargins().left(), margin99 + nine_advance(ed));
    // Zero still takes one digit. The other values sit on either side of the step from one digit
    // to two, plus one large power of ten.
    QCOMPARE(ruler_digits(0), 1);
    QCOMPARE(ruler_digits(9), 1);
    QCOMPARE(ruler_digits(10), 2);
    QCOMPARE(ruler_digits(1000000), 7);
}

// Each row gives the y of the first block, its zero-based number, the heights of the blocks from
// there on and the height of the area to fill. Expected labels pair a y with a zero-based row, so
// row 0 is the line shown as 1.
void TestCodeEditor::ruler_labels_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("first_row");
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<RulerLabel>>("expected");

    QTest::newRow("wrapped block: the next number waits for the next block")
        << 0.0 << 0 << QList<double>{60, 20, 20} << 200
        << QList<RulerLabel>{{0, 0}, {60, 1}, {80, 2}};
    QTest::newRow("last block: nothing is numbered below it")
        << 0.0 << 0 << QList<double>{20, 20, 20} << 200
        << QList<RulerLabel>{{0, 0}, {20, 1}, {40, 2}};
    // Tops run -5, 15, 35, 55. The first is kept because part of its 20 pixel row still shows, and
    // the last because 55 is less than the height of 60.
    QTest::newRow("scrolled by a partial line: the cut label stays with its row")
        << -5.0 << 10 << QList<double>{20, 20, 20, 20} << 60
        << QList<RulerLabel>{{-5, 10}, {15, 11}, {35, 12}, {55, 13}};
    // The first block spans -40 to 20, but its numbered row ends at -20, above the area. Its
    // wrapped rows stay unnumbered, and the next block gets its label at 20.
    QTest::newRow("wrapped block whose first row is scrolled off gets no label")
        << -40.0 << 10 << QList<double>{60, 20} << 41 << QList<RulerLabel>{{20, 11}};
    // The third block would start at 40, which equals the height and so is already outside; just
    // two labels remain.
    QTest::newRow("block at the top edge: label at 0 shows number + 1")
        << 0.0 << 10 << QList<double>{20, 20, 20} << 40 << QList<RulerLabel>{{0, 10}, {20, 11}};
    // The tops are 3.7 and 23.7, and both lose their fraction: 3 and 23. Rounding to nearest would
    // give 4 and 24.
    QTest::newRow("fractional top is dropped to a whole pixel")
        << 3.7 << 0 << QList<double>{20, 20} << 30 << QList<RulerLabel>{{3, 0}, {23, 1}};
    // The second block has height 0, so the third also starts at 20. It still counts in the
    // numbering, which is why the label there has row 2 and not 1.
    QTest::newRow("hidden block takes no room and no label")
        << 0.0 << 0 << QList<double>{20, 0, 20} << 100 << QList<RulerLabel>{{0, 0}, {20, 2}};
}

void TestCodeEditor::ruler_labels()
{
    QFETCH(double, top);
    QFETCH(int, first_row);
    QFETCH(QList<double>, heights);
    QFETCH(int, height);
    QFETCH(QList<RulerLabel>, expected);
    // The leading :: is needed because this test slot has the same name as the free function and
    // would hide it. The 20 is the height of one text row.
    const QList<RulerLabel> got = ::ruler_labels(top, first_row, heights, 20, height);
    // QCOMPARE returns from the test on failure, so the loop below runs only with lists of equal
    // length and at(i) stays in range.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).y, expected.at(i).y);
        QCOMPARE(got.at(i).row, expected.at(i).row);
    }
}

void TestCodeEditor::ruler_numbers_wrapped_lines_once()
{
    CodeEditor ed;
    // The second line is 400 characters long, so at a width of 300 pixels it has to wrap.
    ed.resize(300, 300);
    ed.setWordWrapMode(QTextOption::WordWrap);
    ed.setPlainText(QStringLiteral("one\n") + QStringLiteral("a long wrapped line ").repeated(20)
                    + QStringLiteral("\nthree\nfour"));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    const int pitch = ed.fontMetrics().height();
    // Gives the top of a block in viewport coordinates. Block numbers count from 0, so number 2 is
    // the line labelled 3.
    const auto top_of = [&ed](int number) {
        const QTextBlock block = ed.document()->findBlockByNumber(number);
        return ed.blockBoundingGeometry(block).translated(ed.contentOffset()).top();
    };
    QVERIFY(top_of(2) - top_of(1) > 2 * pitch); // line 2 fills several rows

    const QList<RulerLabel> labels = ed.line_number_labels();
    // Guards the at(2) calls that follow, which would assert on a shorter list.
    QVERIFY(labels.size() > 2);
    QCOMPARE(labels.at(2).row, 2);
    QCOMPARE(labels.at(2).y, int(std::floor(top_of(2)))); // "3" at the top of line 3
    // Nothing is numbered below the last line.
    QCOMPARE(labels.size(), 4);
    for (int number = 0; number < 4; ++number) {
        QCOMPARE(labels.at(number).row, number);
        QCOMPARE(labels.at(number).y, int(std::floor(top_of(number))));
    }
}

void TestCodeEditor::ruler_and_left_bar_placement()
{
    CodeEditor ed;
    ed.resize(600, 400);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    const QRect cr = ed.contentsRect();
    // From the left edge of the contents come the 14 pixel scroll bar, then the ruler, both over
    // the full height; the text begins after them.
    QCOMPARE(ed.left_scroll_bar()->geometry(), QRect(cr.left(), cr.top(), 14, cr.height()));
    QCOMPARE(ed.line_area()->geometry(),
             QRect(cr.left() + 14, cr.top(), ed.line_number_area_width(), cr.height()));
    ed.setPlainText(lines(150)); // three digits: the ruler is placed again, wider
    // The new width may reach the ruler's geometry only after a turn of the event loop, so this
    // waits for it. The next check then pins the value itself: three digits plus 16 pixels.
    QTRY_COMPARE(ed.line_area()->width(), ed.line_number_area_width());
    QCOMPARE(ed.line_area()->width(), 4 + 3 * nine_advance(ed) + 12);
}

void TestCodeEditor::scroll_bars_are_linked()
{
    CodeEditor ed;
    ed.resize(400, 200);
    ed.setPlainText(lines(500));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    QScrollBar *main_bar = ed.verticalScrollBar();
    QScrollBar *left = ed.left_scroll_bar();
    // The scroll range depends on the layout and size of the shown editor. While the maximum is 0,
    // setValue() would be clamped and the checks below would prove nothing.
    QTRY_VERIFY(main_bar->maximum() > 0);
    QCOMPARE(left->minimum(), main_bar->minimum());
    QCOMPARE(left->maximum(), main_bar->maximum());
    // QPlainTextEdit scrolls vertically by text rows, and without wrapping a row is a block, so
    // value 120 puts block 120 at the top.
    left->setValue(120);
    QCOMPARE(main_bar->value(), 120);
    QCOMPARE(ed.firstVisibleBlock().blockNumber(), 120);
    // The link has to work in the other direction as well.
    main_bar->setValue(40);
    QCOMPARE(left->value(), 40);
}

// Anchor and position are cursor positions in UTF-16 code units; when they are equal there is a
// caret and no selection.
void TestCodeEditor::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    const int none = Qt::NoModifier;
    QTest::newRow("Tab inserts four spaces")
        << "ab" << 1 << 1 << int(Qt::Key_Tab) << none << "a    b";
    QTest::newRow("Tab replaces the selection")
        << "abcd" << 1 << 3 << int(Qt::Key_Tab) << none << "a    d";
    QTest::newRow("Ctrl+Tab is left to the base class")
        << "ab" << 1 << 1 << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "ab";
    QTest::newRow("Backspace at position 0 changes nothing")
        << "ab" << 0 << 0 << int(Qt::Key_Backspace) << none << "ab";
    QTest::newRow("Backspace deletes one character")
        << "abc" << 2 << 2 << int(Qt::Key_Backspace) << none << "ac";
    // The emoji takes two code units, 1 and 2, so position 3 is right behind it. Removing a single
    // unit would leave half a pair in the text.
    QTest::newRow("Backspace deletes a surrogate pair whole")
        << QStringLiteral("a\U0001F600b") << 3 << 3 << int(Qt::Key_Backspace) << none << "ab";
    QTest::newRow("Backspace removes the selection")
        << "abcdef" << 1 << 4 << int(Qt::Key_Backspace) << none << "aef";
}

void TestCodeEditor::keys()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    CodeEditor ed;
    ed.setPlainText(text);
    QTextCursor cursor = ed.textCursor();
    cursor.setPosition(anchor);
    // KeepAnchor leaves the anchor where the line above put it, so the text between the two
    // positions becomes the selection. Equal values leave a plain caret.
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    ed.setTextCursor(cursor);
    // The event goes directly to the widget, so the editor needs neither a window on screen nor
    // the focus.
    QTest::keyClick(&ed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ed.toPlainText(), expected);
}

// Pins the order of the installed selections: the current-line band first, then search results,
// then differences. Both layers cover the same four characters, so their colours and places in the
// list are what tells them apart.
void TestCodeEditor::layers_are_installed_in_order()
{
    CodeEditor ed;
    ed.setPlainText(lines(5));
    ed.set_search_results({{0, 4}}, QColor(Qt::green));
    ed.set_differences({{0, 4}}, QColor(Qt::red));
    ed.highlight_current_line();

    // A failing QCOMPARE in here returns from the lambda alone. The test is still marked as
    // failed, but the steps after the call go on running.
    auto check = [&ed](int band_line) {
        const auto selections = ed.extraSelections();
        QCOMPARE(selections.size(), 3);
        QCOMPARE(selections.at(0).format.background().color(), QColor(255, 255, 0, 80));
        QVERIFY(selections.at(0).format.property(QTextFormat::FullWidthSelection).toBool());
        // The band covers its row through FullWidthSelection, so its cursor needs a position but
        // no selected text.
        QVERIFY(!selections.at(0).cursor.hasSelection());
        QCOMPARE(selections.at(0).cursor.blockNumber(), band_line);
        QCOMPARE(selections.at(1).format.background().color(), QColor(Qt::green));
        QCOMPARE(selections.at(1).cursor.selectionStart(), 0);
        QCOMPARE(selections.at(1).cursor.selectionEnd(), 4);
        QCOMPARE(selections.at(2).format.background().color(), QColor(Qt::red));
    };
    check(0);
    QTextCursor cursor = ed.textCursor();
    cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 3);
    ed.setTextCursor(cursor); // moving the cursor keeps both layers, moves only the band
    check(3);

    // Removing the search layer must leave the band and the differences, which move up from index
    // 2 to index 1.
    ed.clear_search_highlight();
    QCOMPARE(ed.extraSelections().size(), 2);
    QCOMPARE(ed.extraSelections().at(1).format.background().color(), QColor(Qt::red));
}

void TestCodeEditor::read_only_has_no_band()
{
    CodeEditor ed;
    ed.setPlainText(lines(3));
    ed.set_differences({{0, 4}}, QColor(Qt::red));
    ed.setReadOnly(true);
    ed.highlight_current_line();
    // Without the band the differences layer comes first in the list, at index 0.
    QCOMPARE(ed.extraSelections().size(), 1);
    QCOMPARE(ed.extraSelections().at(0).format.background().color(), QColor(Qt::red));
}

// The editor settles on a document it has just taken a turn of the event loop later; a key typed
// in between still goes into the text, and the band comes back.
void TestCodeEditor::a_new_document_takes_keys_at_once()
{
    CodeEditor ed;
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    // Loading makes the editor read-only, and set_loading(false) has to lift that before the key
    // arrives, or the key would be ignored.
    ed.state().set_loading(true);
    QVERIFY(ed.isReadOnly());
    auto document = std::make_unique<QTextDocument>();
    // QPlainTextEdit works only with a document laid out by QPlainTextDocumentLayout, so the
    // layout is set before the editor gets the document. The document owns the layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(lines(3));
    // Ownership moves to the editor, and the local pointer is empty from here on.
    ed.replace_document(std::move(document));
    ed.state().set_loading(false);
    // Sent without running the event loop in between, so that the key meets the editor before its
    // deferred work is done. The cursor of the new document is at the start, hence the text must
    // begin with x.
    QTest::keyClick(&ed, Qt::Key_X);
    QVERIFY2(ed.toPlainText().startsWith(QLatin1Char('x')), qPrintable(ed.toPlainText()));
    QVERIFY(!ed.isReadOnly());
    // The waiting here runs the event loop, which gives the deferred work its turn and brings the
    // band back.
    QTRY_COMPARE(ed.extraSelections().size(), 1);
    QVERIFY(ed.extraSelections().at(0).format.property(QTextFormat::FullWidthSelection).toBool());
}

void TestCodeEditor::copy_gives_the_plain_text_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("rich");
    // The repeated text is 9 code units long, so this row copies 90 units and the next 270,000, on
    // either side of the size at which the editor stops offering HTML.
    QTest::newRow("a small selection, Qt's rich copy") << 10 << true;
    QTest::newRow("a large selection, its plain text alone") << 30'000 << false;
}

// Either way the clipboard's text is what Qt's own copy gives: LF for the line breaks, a space
// for a no-break space, surrogate pairs whole.
void TestCodeEditor::copy_gives_the_plain_text()
{
    QFETCH(int, repeat);
    QFETCH(bool, rich);
    CodeEditor ed;
    ed.setPlainText(QStringLiteral("a\u00A0b \U0001F600\u2028c\n").repeated(repeat));
    ed.selectAll();
    // Text left over from an earlier row or program must not be able to satisfy the comparison.
    QApplication::clipboard()->clear();
    ed.copy();
    QCOMPARE(QApplication::clipboard()->text(), ed.toPlainText());
    // The text is the same in both cases; whether HTML comes with it shows which way of copying
    // was used.
    QCOMPARE(QApplication::clipboard()->mimeData()->hasHtml(), rich);
}

void TestCodeEditor::click_and_focus_make_target()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), QStringLiteral("left"));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), QStringLiteral("right"));
    // An encoding unlike that of the left editor makes a change of target visible in the window's
    // encoding label.
    right->state().set_encoding(QStringLiteral("utf-16-be"));
    // A widget that is not visible cannot take the focus, and the steps below need the right side
    // to receive it.
    w.workspace().right()->show();
    // The editor announces that it was chosen; the window's workspace hears it.
    w.workspace().set_target(left);
    emit right->activated(right);
    QCOMPARE(w.target(), right);
    w.workspace().set_target(left);
    // The press alone has to change the target; the release comes after the check, to end the
    // click.
    QTest::mousePress(right->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    QCOMPARE(w.target(), right);
    QTest::mouseRelease(right->viewport(), Qt::LeftButton, {}, QPoint(40, 5));

    w.workspace().set_target(left);
    // A value put in by hand, so the last check passes only if the change of focus really rewrote
    // the label.
    w.encoding_label()->setText(QStringLiteral("UTF-8"));
    left->setFocus();
    // The focus must have settled on the left editor first; otherwise moving it to the right one
    // might not be a change at all.
    QTRY_VERIFY(left->hasFocus());
    right->setFocus();
    QTRY_COMPARE(w.target(), right);
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-16"));
}

void TestCodeEditor::only_visible_ranges_become_selections()
{
    CodeEditor ed;
    ed.resize(400, 200);
    ed.setPlainText(lines(2000));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    highlight_every_line(ed);
    const auto visible = [&ed] {
        QList<int> blocks;
        for (const auto &s : ed.extraSelections()) {
            if (s.cursor.hasSelection())
                blocks.append(s.cursor.block().blockNumber());
        }
        return blocks;
    };
    QList<int> shown = visible();
    QVERIFY(!shown.isEmpty());
    // The layer holds 2000 ranges, but a 200 pixel high editor shows far fewer than 100 rows. A
    // larger number would mean that off-screen ranges were installed too.
    QVERIFY(shown.size() < 100);
    QCOMPARE(shown.first(), 0);
    // Scrolling brings the lines now on screen into the layer's selections.
    ed.verticalScrollBar()->setValue(1500);
    shown = visible();
    QVERIFY(!shown.isEmpty());
    // The selections are not sorted here, so this also checks that they come in document order,
    // from the first visible block on.
    QCOMPARE(shown.first(), ed.firstVisibleBlock().blockNumber());
    QVERIFY(shown.contains(1500));
    // An edit above shifts the ranges as text cursors would.
    QTextCursor(ed.document()).insertText(QStringLiteral("XX"));
    ed.highlight_current_line();
    const auto all = ed.search_layer().ranges();
    QCOMPARE(all.at(0).start, 2);
    QCOMPARE(all.at(1).start, ed.document()->findBlockByNumber(1).position());
}

void TestCodeEditor::layers_follow_wrap_and_zoom()
{
    CodeEditor ed;
    ed.resize(400, 300);
    ed.setPlainText(long_lines(1000));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    highlight_every_line(ed);
    QCOMPARE(highlighted_blocks(ed), visible_blocks(ed));

    // Keeps the number of blocks on screen before each change. The comparisons with it show that
    // the layout really changed, without which highlights left as they were would match as well.
    qsizetype shown = visible_blocks(ed).size();
    ed.setWordWrapMode(QTextOption::WordWrap);
    // Awaited and not compared at once, as the editor may renew its layers from the event loop
    // after a change of layout.
    QTRY_COMPARE(highlighted_blocks(ed), visible_blocks(ed));
    QVERIFY(visible_blocks(ed).size() < shown);

    // Zoom as the window does: the same font at another point size.
    QFont font = ed.font();
    // pointSize() is -1 for a font sized in pixels, so this test relies on the editor's font being
    // sized in points.
    const int size = font.pointSize();
    shown = visible_blocks(ed).size();
    font.setPointSize(2 * size);
    ed.setFont(font);
    QTRY_COMPARE(highlighted_blocks(ed), visible_blocks(ed));
    QVERIFY(visible_blocks(ed).size() < shown);

    shown = visible_blocks(ed).size();
    // Goes below the starting size but not under 6 points: a font of 9 goes to 18 above and to 7
    // here, so the rows get lower and more blocks fit.
    font.setPointSize(std::max(6, size - 2));
    ed.setFont(font);
    QTRY_COMPARE(highlighted_blocks(ed), visible_blocks(ed));
    QVERIFY(visible_blocks(ed).size() > shown);

    ed.setWordWrapMode(QTextOption::NoWrap);
    QTRY_COMPARE(highlighted_blocks(ed), visible_blocks(ed));
}

void TestCodeEditor::hidden_editor_shown_gets_its_visible_layers_data()
{
    QTest::addColumn<bool>("wrap_before");
    QTest::addColumn<bool>("measured_while_hidden");

    QTest::newRow("Word Wrap switched on while hidden") << false << false;
    QTest::newRow("Word Wrap switched off while hidden") << true << false;
    // Lines measured while hidden are not laid out again when shown: only the show can tell.
    QTest::newRow("lines measured again while hidden") << false << true;
}

// Changes the wrap mode of an editor on a hidden tab and checks that its highlights fit the blocks
// in view once the tab is shown again. The hidden editor is first shown and highlighted in the
// opposite mode, so stale selections exist that must be replaced.
void TestCodeEditor::hidden_editor_shown_gets_its_visible_layers()
{
    QFETCH(bool, wrap_before);
    QFETCH(bool, measured_while_hidden);
    const auto wrap_mode = [](bool on) {
        return on ? QTextOption::WordWrap : QTextOption::NoWrap;
    };

    QTabWidget tabs;
    tabs.resize(500, 350);
    // Created without a parent; addTab() hands both editors to the tab widget, which deletes them
    // when it goes out of scope.
    auto *front = new CodeEditor;
    auto *back = new CodeEditor;
    back->setPlainText(long_lines(1000));
    back->setWordWrapMode(wrap_mode(wrap_before));
    tabs.addTab(front, QStringLiteral("front"));
    tabs.addTab(back, QStringLiteral("back"));
    // The back tab is the current one when the window opens, so that it gets a real size and
    // layout before it is hidden.
    tabs.setCurrentWidget(back);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    highlight_every_line(*back);
    const QList<int> before = visible_blocks(*back);
    QCOMPARE(highlighted_blocks(*back), before);

    // Word Wrap reaches the editors of the tabs that are not shown as well.
    tabs.setCurrentWidget(front);
    QVERIFY(!back->isVisible());
    back->setWordWrapMode(wrap_mode(!wrap_before));
    // Calling visible_blocks() measures the blocks and so lays them out in the new mode while the
    // editor is hidden. The different result confirms that the layout has already happened before
    // the tab is shown.
    if (measured_while_hidden)
        QVERIFY(visible_blocks(*back) != before);
    // Whatever the editor defers runs while it is still hidden, as it would before the user
    // comes back to the tab.
    QCoreApplication::sendPostedEvents();
    tabs.setCurrentWidget(back);
    QTRY_COMPARE(highlighted_blocks(*back), visible_blocks(*back));
    // If the view were unchanged, the old selections would pass the comparison above without any
    // update.
    QVERIFY(visible_blocks(*back) != before);
}

// A large Python file scrolled to its end before the slices get there: the lines in view take
// their colours first, and the slices still colour everything.
void TestCodeEditor::lines_in_view_coloured_before_the_rest()
{
    CodeEditor ed;
    ed.resize(600, 400);
    // Within this test the local list hides the lines() helper.
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("value = len(x)  # line %1").arg(i);
    ed.setPlainText(lines.join(QLatin1Char('\n')));
    ed.show();
    ed.set_mode(QStringLiteral("python"));
    const auto *python = qobject_cast<const PythonHighlighter *>(ed.highlighter());
    QVERIFY(python);
    // set_mode() must return before the whole text is coloured; if it did all the work at once,
    // the rest of the test would show nothing about order.
    QVERIFY(!python->complete());
    const QTextBlock last = ed.document()->lastBlock();
    // -1 is what Qt reports for a block whose state was not set, so the last line has not been
    // coloured yet.
    QCOMPARE(last.userState(), -1);

    ed.verticalScrollBar()->setValue(ed.verticalScrollBar()->maximum());
    QVERIFY(ed.firstVisibleBlock().blockNumber() > 99950);
    // Formats in the block's layout are the visible sign that the highlighter has been there.
    QTRY_VERIFY(!last.layout()->formats().isEmpty());
    // The count of coloured lines is still below the first line in view, so the end of the file
    // did not get its colours by the slices working down to it.
    QVERIFY2(python->coloured_lines() < ed.firstVisibleBlock().blockNumber(),
             qPrintable(QString::number(python->coloured_lines())));
    // Colouring 100,000 lines in slices can take longer than the usual five seconds of
    // QTRY_VERIFY.
    QTRY_VERIFY_WITH_TIMEOUT(python->complete(), 60000);
    // Once the slices have passed, the last line has a real state in place of -1: it ends outside
    // a triple-quoted string.
    QCOMPARE(last.userState(), int(PythonHighlighter::STATE_NONE));
}

// The moc file is included below because a class with Q_OBJECT declared in a .cpp file needs its
// generated code in the same translation unit.
VEXLIN_TEST_MAIN(TestCodeEditor)
#include "tst_codeeditor.moc"
