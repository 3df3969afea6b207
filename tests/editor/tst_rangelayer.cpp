// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/rangelayer.h"
#include "search/searchranges.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

using Spans = QList<QPair<int, int>>; // [start, end) pairs

namespace {

// Drops the format ids and sorts by start, then end. Ranges sharing a start may be held in either
// order, so two lists compared through this differ only when the spans themselves differ.
Spans spans_of(const QList<LayerRange> &ranges)
{
    Spans spans;
    for (const LayerRange &range : ranges)
        spans.append({range.start, range.end});
    std::sort(spans.begin(), spans.end());
    return spans;
}

// The reference: selections kept by the document itself, anchor at the start.
struct LiveSelections
{
    // The document adjusts each of these cursors on every edit, so they show where Qt itself moves
    // a selection without any arithmetic here.
    std::vector<QTextCursor> cursors;

    // Must run before the edits under test, because a cursor only tracks changes made after it was
    // placed. Each span has to lie within the document's valid cursor positions.
    LiveSelections(QTextDocument *document, const Spans &spans)
    {
        for (const auto &[start, end] : spans) {
            QTextCursor cursor(document);
            cursor.setPosition(start);
            // KeepAnchor leaves the anchor at the start and moves only the position. spans()
            // relies on this when it reads the pair back as start and end.
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursors.push_back(cursor);
        }
    }

    Spans spans() const
    {
        Spans spans;
        for (const QTextCursor &cursor : cursors)
            spans.append({cursor.anchor(), cursor.position()});
        std::sort(spans.begin(), spans.end());
        return spans;
    }
};

// Replaces `removed` characters at `position` by `added` letters, as one edit of the document.
void edit(QTextDocument *document, int position, int removed, int added)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
    // insertText() first removes the selection, so removal and insertion reach the document as a
    // single replacement. With nothing added and nothing selected, the other branch leaves the
    // text unchanged.
    if (added > 0)
        cursor.insertText(QString(added, QLatin1Char('+')));
    else
        cursor.removeSelectedText();
}

// Reference answer for ranges_meeting(), found by testing every range. It keeps the input order,
// so its result can be compared directly with the layer's list.
QList<LayerRange> brute_force_meeting(const QList<LayerRange> &ranges, int from, int to)
{
    QList<LayerRange> met;
    for (const LayerRange &range : ranges) {
        // The window is half-open, and a collapsed range counts as one character wide. For {8, 8},
        // the window 8 to 9 meets it because 8 < 9 and 9 > 8, while 5 to 8 does not because 8 < 8
        // fails. An empty window meets nothing.
        if (from < to && range.start < to && std::max(range.end, range.start + 1) > from)
            met.append(range);
    }
    return met;
}

} // namespace

// Checks RangeLayer against cursors that the document moves itself, and its window query against a
// plain scan. Changes reach a layer in one of two ways: a test passes them to apply_change() by
// hand, or calls follow() and lets the document's own edits drive the layer. Doing both for one
// edit would apply it twice.
class TestRangeLayer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each slot once per row of the slot with the same name plus _data, so the two
    // names must stay in step.
    void one_edit_moves_ranges_like_selections_data();
    void one_edit_moves_ranges_like_selections();
    void random_edits_match_live_selections_data();
    void random_edits_match_live_selections();
    void format_changes_leave_ranges_alone();
    void edit_block_keeps_ranges_outside_its_span();
    void whole_text_replacement_and_clear();
    void ranges_meeting_a_window_data();
    void ranges_meeting_a_window();
    void fill_sorts_and_keeps_formats();
    void stops_following_a_deleted_document();
};

// The values of a row are streamed in the order of these columns and must have their types.
void TestRangeLayer::one_edit_moves_ranges_like_selections_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("expected_start");
    QTest::addColumn<int>("expected_end");

    QTest::newRow("insertion before the range moves it") << 5 << 8 << 2 << 0 << 3 << 8 << 11;
    // An end at or after the insertion point moves by the inserted length. Here 5 and 8 both
    // qualify and become 8 and 11.
    QTest::newRow("insertion at the start goes before it") << 5 << 8 << 5 << 0 << 3 << 8 << 11;
    QTest::newRow("insertion inside widens it") << 5 << 8 << 6 << 0 << 3 << 5 << 11;
    // The same rule applied to the end: 8 is at the insertion point and moves to 11, while 5 lies
    // before it and stays, so the range grows.
    QTest::newRow("insertion at the end joins it") << 5 << 8 << 8 << 0 << 3 << 5 << 11;
    QTest::newRow("insertion after leaves it") << 5 << 8 << 9 << 0 << 3 << 5 << 8;
    QTest::newRow("insertion at a collapsed range moves it past the text")
        << 5 << 5 << 5 << 0 << 3 << 8 << 8;
    QTest::newRow("removal before the range pulls it back") << 5 << 8 << 0 << 2 << 0 << 3 << 6;
    // Characters 3 to 6 go. The start at 5 was among them and falls back to 3, and the end drops
    // by three to 5.
    QTest::newRow("removal over the start cuts the head") << 5 << 8 << 3 << 3 << 0 << 3 << 5;
    QTest::newRow("removal over the end cuts the tail") << 5 << 8 << 7 << 3 << 0 << 5 << 7;
    QTest::newRow("removal of the whole range collapses it") << 5 << 8 << 4 << 6 << 0 << 4 << 4;
    QTest::newRow("removal of exactly the range collapses it") << 5 << 8 << 5 << 3 << 0 << 5 << 5;
    QTest::newRow("removal inside shrinks it") << 5 << 10 << 6 << 2 << 0 << 5 << 8;
    QTest::newRow("removal ending at the start pulls it back") << 5 << 8 << 2 << 3 << 0 << 2 << 5;
    QTest::newRow("removal starting at the end leaves it") << 5 << 8 << 8 << 3 << 0 << 5 << 8;
    // The removal brings both ends to 5, then the two new characters inserted there push both to
    // 7.
    QTest::newRow("replacing the range's text leaves it empty after the new text")
        << 5 << 8 << 5 << 3 << 2 << 7 << 7;
    QTest::newRow("replacement over the start") << 5 << 8 << 3 << 3 << 1 << 4 << 6;
    // The end at 8 falls back to 7, where the removal began, and the four new characters then
    // carry it to 11. The start at 5 is untouched.
    QTest::newRow("replacement over the end") << 5 << 8 << 7 << 3 << 4 << 5 << 11;
    QTest::newRow("replacement inside") << 5 << 10 << 6 << 2 << 5 << 5 << 13;
    QTest::newRow("replacement around the range") << 5 << 8 << 4 << 6 << 2 << 6 << 6;
    QTest::newRow("replacement before the range") << 5 << 8 << 1 << 2 << 4 << 7 << 10;
}

void TestRangeLayer::one_edit_moves_ranges_like_selections()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(int, expected_start);
    QFETCH(int, expected_end);

    QTextDocument document(QStringLiteral("abcdefghijklmnopqrst"));
    LiveSelections live(&document, {{start, end}});
    RangeLayer layer;
    // The layer follows no document in this test, so the edit is handed to apply_change() below
    // with the same three numbers.
    layer.set_ranges({{start, end, 0}});
    edit(&document, position, removed, added);
    layer.apply_change(position, removed, added);

    const Spans expected{{expected_start, expected_end}};
    // Checking the cursors first separates a wrong row in the table from a wrong result of the
    // layer.
    QCOMPARE(live.spans(), expected);
    QCOMPARE(spans_of(layer.ranges()), expected);
}

void TestRangeLayer::random_edits_match_live_selections_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("with_formats");
    QTest::addColumn<bool>("with_undo");

    // The seeds are fixed, so a failing step comes back on every run.
    QTest::newRow("typing and deleting") << 1u << false << false;
    QTest::newRow("typing and deleting, another seed") << 7u << false << false;
    QTest::newRow("with format changes") << 2u << true << false;
    QTest::newRow("with undo and redo") << 3u << false << true;
    QTest::newRow("everything") << 4u << true << true;
    QTest::newRow("everything, another seed") << 5u << true << true;
}

void TestRangeLayer::random_edits_match_live_selections()
{
    QFETCH(quint32, seed);
    QFETCH(bool, with_formats);
    QFETCH(bool, with_undo);
    QRandomGenerator random(seed);

    QStringList lines;
    // Each line holds two runs of three letters, and in each run the searched text can start at
    // two neighbouring places.
    for (int i = 0; i < 30; ++i)
        lines.append(QStringLiteral("line %1 aaa ab def aaab").arg(i));
    QTextDocument document(lines.join(QLatin1Char('\n')));

    // One layer of overlapping occurrences of one text, which never reach past each other, and
    // one that adds nested and collapsed ranges in a second format.
    Spans occurrences;
    for (const auto &[offset, length] :
         search_ranges::find_all(document.toPlainText(), QStringLiteral("aa")))
        occurrences.append({offset, offset + length});
    Spans mixed = occurrences;
    for (int i = 0; i < 40; ++i) {
        // characterCount() includes the final paragraph separator, so the last valid cursor
        // position is one less. The bound excludes its upper limit, which keeps the start valid,
        // and the end is clamped to match.
        const int start = random.bounded(document.characterCount());
        const int end = std::min(document.characterCount() - 1, start + random.bounded(60));
        // Every fifth range is collapsed on purpose. Others can be too, when the random length is
        // 0 or the start is the last position.
        mixed.append({start, i % 5 == 0 ? start : end});
    }
    LiveSelections live_occurrences(&document, occurrences);
    LiveSelections live_mixed(&document, mixed);
    RangeLayer occurrence_layer;
    QList<LayerRange> ranges;
    for (const auto &[start, end] : occurrences)
        ranges.append({start, end, 0});
    occurrence_layer.set_ranges(ranges);
    RangeLayer mixed_layer;
    QTextCharFormat other;
    other.setBackground(Qt::red);
    const int other_id = mixed_layer.add_format(other);
    ranges.clear();
    // The random ranges come after the occurrences, so this list is not in start order when it is
    // handed over, yet check() expects the layer's own list to be sorted.
    for (qsizetype i = 0; i < mixed.size(); ++i)
        ranges.append({mixed[i].first, mixed[i].second, i % 2 ? other_id : 0});
    mixed_layer.set_ranges(ranges);
    // From here on the edits reach both layers through the document, and the loop below never
    // calls apply_change().
    occurrence_layer.follow(&document);
    mixed_layer.follow(&document);

    // Returns false after recording a failure, since qFail() does not leave the function and the
    // caller has to stop. It draws its windows from the same generator as the edits, so an added
    // or removed draw changes every later step.
    const auto check = [&](int step, int kind) {
        for (const auto &[layer, live] : {std::pair{&occurrence_layer, &live_occurrences},
                                          std::pair{&mixed_layer, &live_mixed}}) {
            if (spans_of(layer->ranges()) != live->spans()) {
                QTest::qFail(qPrintable(QStringLiteral("step %1 (kind %2) moved the ranges apart")
                                            .arg(step)
                                            .arg(kind)),
                             __FILE__,
                             __LINE__);
                return false;
            }
            const auto &kept = layer->ranges();
            // Only the starts are compared, because ranges with equal starts have no fixed order
            // among themselves.
            if (!std::is_sorted(
                    kept.cbegin(), kept.cend(), [](const LayerRange &a, const LayerRange &b) {
                        return a.start < b.start;
                    })) {
                QTest::qFail("ranges out of order", __FILE__, __LINE__);
                return false;
            }
            // The window may be empty or run past the end of the text, and both must agree with
            // the scan.
            const int from = random.bounded(document.characterCount());
            const int to = from + random.bounded(80);
            if (layer->ranges_meeting(from, to) != brute_force_meeting(kept, from, to)) {
                QTest::qFail("query disagrees with a scan of all ranges", __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    };
    // Compares the state before any edit, so a bad setup is not blamed on step 0.
    QVERIFY(check(-1, -1));

    for (int step = 0; step < 400; ++step) {
        const int last = document.characterCount() - 1;
        const int position = random.bounded(last + 1);
        // Limits the span to the text after the position, so that the selection never passes the
        // last valid position.
        const int span = std::min(last - position, int(random.bounded(8)));
        const int kind = random.bounded(with_undo ? 7 : 5);
        // A short text always gets an insertion, whatever kind was drawn, so removals cannot use
        // it up. The kind printed in a failure may therefore not be the action taken.
        if (kind == 0 || last < 20) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            // One insertion in three contains a line break and splits a block.
            cursor.insertText(random.bounded(3) ? QStringLiteral("xy") : QStringLiteral("a\nb"));
        } else if (kind == 1) {
            edit(&document, position, span, 0);
        } else if (kind == 2) {
            edit(&document, position, span, 1 + random.bounded(4));
        } else if (kind == 3 || kind == 4) {
            if (with_formats) {
                QTextCursor cursor(&document);
                cursor.setPosition(position);
                cursor.setPosition(position + span, QTextCursor::KeepAnchor);
                QTextCharFormat format;
                format.setBackground(step % 2 ? Qt::green : Qt::blue);
                // Recolours text without changing it. The live cursors stay put, and so must the
                // ranges.
                cursor.mergeCharFormat(format);
            } else {
                edit(&document, position, std::min(1, last - position), 0);
            }
        } else if (kind == 5) {
            // One undo may revert several merged edits at once, so the change can be larger than
            // any single step.
            document.undo();
        } else {
            document.redo();
        }
        if (!check(step, kind))
            return;
    }
    // Ranges whose text was removed stay as collapsed ones, so the counts must not drop.
    QCOMPARE(occurrence_layer.size(), occurrences.size());
    QCOMPARE(mixed_layer.size(), mixed.size());
}

void TestRangeLayer::format_changes_leave_ranges_alone()
{
    QTextDocument document(QStringLiteral("one two\nthree four"));
    const Spans spans{{0, 3}, {4, 7}, {8, 8}, {8, 13}};
    RangeLayer layer;
    // fill() takes start and length where set_ranges() takes start and end: {4, 3} here is the
    // span {4, 7} above.
    layer.fill({{0, 3}, {4, 3}, {8, 0}, {8, 5}}, QTextCharFormat());
    layer.follow(&document);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat tint;
    tint.setBackground(Qt::red);
    // If this were handled like a replacement of the whole text, every range would collapse, as in
    // the replacement rows of the single-edit test.
    cursor.mergeCharFormat(tint);
    cursor.setCharFormat(QTextCharFormat());
    QCOMPARE(spans_of(layer.ranges()), spans);
    // And the undo of a format change is still no edit of the text.
    document.undo();
    QCOMPARE(spans_of(layer.ranges()), spans);
}

void TestRangeLayer::edit_block_keeps_ranges_outside_its_span()
{
    QTextDocument document(QStringLiteral("aaaa bbbb cccc dddd eeee"));
    const Spans spans{{0, 4}, {10, 14}, {20, 24}};
    LiveSelections live(&document, spans);
    RangeLayer layer;
    layer.fill({{0, 4}, {10, 4}, {20, 4}}, QTextCharFormat());
    layer.follow(&document);
    QTextCursor cursor(&document);
    // The block joins both insertions into one reported change that reaches from the first to the
    // second.
    cursor.beginEditBlock();
    cursor.setPosition(6);
    cursor.insertText(QStringLiteral("++"));
    // This position already counts the two characters inserted before it, so it is 15 in the
    // original text. The middle range, 10 to 14, lies between the two insertions.
    cursor.setPosition(17);
    cursor.insertText(QStringLiteral("+++"));
    cursor.endEditBlock();
    // Only the first and the last range lie outside the span the document reports as changed.
    const Spans expected = live.spans();
    const Spans actual = spans_of(layer.ranges());
    QCOMPARE(actual.first(), expected.first());
    QCOMPARE(actual.last(), expected.last());
    // The last range moves by both insertions: 20 + 2 + 3 = 25 and 24 + 5 = 29.
    QCOMPARE(actual.last(), (QPair<int, int>(25, 29)));
}

void TestRangeLayer::whole_text_replacement_and_clear()
{
    QTextDocument document(QStringLiteral("alpha beta gamma"));
    const Spans spans{{0, 5}, {6, 10}, {11, 16}};
    LiveSelections live(&document, spans);
    RangeLayer layer;
    layer.fill({{0, 5}, {6, 4}, {11, 5}}, QTextCharFormat());
    layer.follow(&document);

    document.setPlainText(QStringLiteral("short"));
    QCOMPARE(spans_of(layer.ranges()), live.spans());
    // Removing the old text brings every end to 0, and the five new letters push them all to 5.
    // The three ranges remain, each collapsed.
    QCOMPARE(spans_of(layer.ranges()), (Spans{{5, 5}, {5, 5}, {5, 5}}));

    document.clear();
    QCOMPARE(spans_of(layer.ranges()), live.spans());
    // The text is empty here, so the insertion happens at position 0, where the collapsed ranges
    // are expected to move past it.
    QTextCursor(&document).insertText(QStringLiteral("new text"));
    QCOMPARE(spans_of(layer.ranges()), live.spans());
}

void TestRangeLayer::ranges_meeting_a_window_data()
{
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<Spans>("expected");

    // Includes touching ranges, two that share the start 8, and a gap from 12 to 20, so that the
    // windows below can fall exactly on these edges.
    const Spans lines{{0, 3}, {3, 8}, {8, 8}, {8, 12}, {20, 30}};
    QTest::newRow("window inside one range") << lines << 22 << 25 << Spans{{20, 30}};
    QTest::newRow("a range ending at the window's start is outside")
        << lines << 12 << 20 << Spans{};
    QTest::newRow("a range starting at the window's end is outside")
        << lines << 0 << 3 << Spans{{0, 3}};
    QTest::newRow("a collapsed range at the window's start is inside")
        << lines << 8 << 9 << Spans{{8, 8}, {8, 12}};
    QTest::newRow("a collapsed range at the window's end is outside")
        << lines << 5 << 8 << Spans{{3, 8}};
    QTest::newRow("empty window") << lines << 5 << 5 << Spans{};
    QTest::newRow("window over everything") << lines << 0 << 100 << lines;
    // The range {6, 8} ends before the window, but the earlier {0, 50} still reaches into it. A
    // search going back from the window cannot stop at the first range that has already ended.
    QTest::newRow("a long range reaching over later ones")
        << Spans{{0, 50}, {2, 4}, {6, 8}, {10, 12}} << 9 << 11 << Spans{{0, 50}, {10, 12}};
    QTest::newRow("window after every range") << lines << 40 << 50 << Spans{};
}

void TestRangeLayer::ranges_meeting_a_window()
{
    QFETCH(Spans, spans);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(Spans, expected);
    RangeLayer layer;
    QList<LayerRange> ranges;
    for (const auto &[start, end] : spans)
        ranges.append({start, end, 0});
    layer.set_ranges(ranges);
    const QList<LayerRange> met = layer.ranges_meeting(from, to);
    QCOMPARE(spans_of(met), expected);
    // The check above sorts and ignores formats, whereas this one also compares order and format
    // ids.
    QCOMPARE(met, brute_force_meeting(layer.ranges(), from, to));
}

void TestRangeLayer::fill_sorts_and_keeps_formats()
{
    RangeLayer layer;
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0, 180));
    // As spans these are {9, 11}, {1, 4} and {5, 5}, given out of order.
    layer.fill({{9, 2}, {1, 3}, {5, 0}}, yellow);
    QCOMPARE(spans_of(layer.ranges()), (Spans{{1, 4}, {5, 5}, {9, 11}}));
    // spans_of() sorts its result, so this is the check that the layer itself put the lowest start
    // first.
    QCOMPARE(layer.ranges().first().start, 1);
    const int id = layer.ranges().first().format;
    QCOMPARE(layer.format(id).background().color(), QColor(255, 255, 0, 180));
    // Adding an equal format again yields the id already in use.
    QCOMPARE(layer.add_format(yellow), id);

    layer.clear();
    QVERIFY(layer.is_empty());
    // Clearing drops the formats too: an id from before then gives a default format.
    QCOMPARE(layer.format(id), QTextCharFormat());
    // With no ranges left, a change has nothing to move and a query finds nothing.
    layer.apply_change(0, 0, 5);
    QVERIFY(layer.ranges_meeting(0, 100).isEmpty());
}

void TestRangeLayer::stops_following_a_deleted_document()
{
    RangeLayer layer;
    layer.fill({{2, 3}}, QTextCharFormat());
    {
        auto document = std::make_unique<QTextDocument>(QStringLiteral("some text"));
        layer.follow(document.get());
        QCOMPARE(layer.followed(), document.get());
        // A new cursor stands at position 0, so this insertion moves the range from {2, 5} to {3,
        // 6}.
        QTextCursor(document.get()).insertText(QStringLiteral("+"));
    }
    // The document was destroyed at the end of the scope. The layer must have let go of it while
    // keeping its ranges where the last edit left them.
    QCOMPARE(layer.followed(), nullptr);
    QCOMPARE(spans_of(layer.ranges()), (Spans{{3, 6}}));

    QTextDocument other(QStringLiteral("other"));
    layer.follow(&other);
    // Following nullptr detaches the layer. If it were still attached, the next insertion would
    // move the range to {5, 8}.
    layer.follow(nullptr);
    QTextCursor(&other).insertText(QStringLiteral("++"));
    QCOMPARE(spans_of(layer.ranges()), (Spans{{3, 6}}));
}

VEXLIN_TEST_MAIN_GUI(TestRangeLayer)
#include "tst_rangelayer.moc"
