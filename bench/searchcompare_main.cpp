// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// Find, replace, the line comparison and the range layer on a large generated document, each
// against the fastest plain way Qt offers for the same result, measured in this run; every row
// is the best of RUNS runs on both sides. Ratios read "reference time / our time": above 1 we
// are faster.
// Usage: bench_searchcompare [lines, default 1000000] [runs, default 3]
#include "compare/linecompare.h"
#include "editor/rangelayer.h"
#include "search/searchranges.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace search_ranges;

namespace {

// Times the program's own search, replace, comparison and highlight code beside Qt-only references
// and prints the figures in three sections. main() builds one generated text and hands it, or the
// same lines as a list, to bench_search, bench_compare and bench_layer in turn. The first two
// check that both sides gave the same result and print a "!!" line if not, but the run goes on.
// The third works on a live QPlainTextEdit whose document changes from step to step, so its order
// of steps matters. The line count and number of runs are globals that main() sets before anything
// reads them.
int line_count = 1'000'000;
int runs = 3;
constexpr int every = 10; // one occurrence per ten lines: 100,000 in a million

double once_ms(const std::function<void()> &work)
{
    // The clock covers the call through std::function as well, which is the same small cost on
    // both sides. Nanoseconds become milliseconds, so 1,500,000 ns reads 1.5.
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Best of `runs`: the machine is shared, and the fastest run is the one least disturbed.
double time_ms(const std::function<void()> &work)
{
    // Larger than any real timing, so the first run replaces it. That needs runs to be at least 1,
    // which main() enforces.
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, once_ms(work));
    return best;
}

// The faster of two references for the same result, with its name.
struct Reference
{
    double ms;
    const char *name;
};

// On a tie the first one wins. The time is copied unchanged, and bench_search relies on that when
// it compares it with == to find out which reference was chosen.
Reference faster(Reference a, Reference b)
{
    return a.ms <= b.ms ? a : b;
}

// The notion of a word character used for the hand-written whole-word check: Unicode letters and
// numbers plus the underscore.
bool is_word(QChar c)
{
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

// True when exactly one side of the position is a word character; the start and end of the text
// count as non-word. In "a needle(" position 2 lies between a space and "n", so it is a boundary.
// In "needle1" position 6 lies between "e" and "1", so it is not.
bool word_boundary(QStringView text, qsizetype at)
{
    return (at > 0 && is_word(text[at - 1])) != (at < text.size() && is_word(text[at]));
}

// Replacement written by hand: indexOf, for whole words a look at the neighbours, one reserved
// result, and the occurrences listed as ours lists them. (Qt 6.4's QString::replace moves the
// rest of the text once per 1,024 occurrences, which is slow on a large text with many.)
QString replace_by_hand(
    QStringView text, QStringView find, QStringView with, bool whole_words, Ranges &found)
{
    found.clear();
    QString result;
    result.reserve(text.size());
    // End of the last occurrence replaced. Text from here on has not been copied to the result
    // yet.
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(find); at >= 0;) {
        const qsizetype end = at + find.size();
        if (!whole_words || (word_boundary(text, at) && word_boundary(text, end))) {
            // Copies the untouched stretch before the match, then the replacement. For "a needle
            // b" with "pin", the match runs from 2 to 8: "a " and "pin" are appended, done becomes
            // 8, and the tail " b" follows after the loop.
            result.append(text.sliced(done, at - done));
            result.append(with);
            // Offsets refer to the original text, not to the result, so that the list can be
            // compared with the occurrences replace_all reports.
            found.append({int(at), int(find.size())});
            done = end;
            // Goes on behind the match, so replaced occurrences never overlap.
            at = text.indexOf(find, end);
        } else {
            // A rejected match moves the search on by one character only, since an overlapping one
            // may still qualify. done stays where it is, so the rejected text is copied with the
            // next stretch.
            at = text.indexOf(find, at + 1);
        }
    }
    // With no match at all done is still 0, and this copies the whole text.
    result.append(text.sliced(done));
    return result;
}

// Prints our time, the reference and the ratio: 20 ms against a reference of 50 ms gives x2.5. A
// time of zero prints x0.0 instead of dividing by it.
void row(const char *what, double ms, double reference_ms, const char *reference)
{
    std::printf("  %-46s %10.3f ms   %-40s %10.3f ms   x%.1f\n",
                what,
                ms,
                reference,
                reference_ms,
                ms > 0 ? reference_ms / ms : 0.0);
}

void figure(const char *what, double ms)
{
    std::printf("  %-46s %10.3f ms\n", what, ms);
}

QStringList make_lines(quint32 seed, const QString &needle)
{
    static const QStringList words{QStringLiteral("alpha"),
                                   QStringLiteral("beta"),
                                   QStringLiteral("gamma"),
                                   QStringLiteral("delta"),
                                   QStringLiteral("epsilon"),
                                   QStringLiteral("zeta")};
    QRandomGenerator random(seed);
    QStringList lines;
    lines.reserve(line_count);
    for (int i = 0; i < line_count; ++i) {
        QString line = QStringLiteral("%1 = ").arg(i);
        for (int w = 0; w < 5; ++w)
            line += words[random.bounded(int(words.size()))] + QLatin1Char(' ');
        if (i % every == 0)
            line += needle + QStringLiteral("();");
        lines.append(line);
    }
    return lines;
}

// Builds the plain Qt form of a highlight, a live QTextCursor per range. The first setPosition
// sets the anchor and the second, with KeepAnchor, stretches the selection over the length.
QList<QTextEdit::ExtraSelection> selections_for(QTextDocument *document,
                                                const QList<QPair<int, int>> &ranges,
                                                const QTextCharFormat &format)
{
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(ranges.size());
    for (const auto &[offset, length] : ranges) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(offset);
        selection.cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
        selection.format = format;
        selections.append(selection);
    }
    return selections;
}

// The visible part of the editor, as a document range.
QPair<int, int> visible_span(QPlainTextEdit &edit)
{
    const QTextCursor top = edit.cursorForPosition(QPoint(0, 0));
    const QTextCursor bottom
        = edit.cursorForPosition(QPoint(edit.viewport()->width(), edit.viewport()->height()));
    const QTextBlock last = bottom.block();
    // The span covers whole blocks, so with wrapping off a range scrolled out to the side still
    // counts. A block's length includes its separator, which makes the end exclusive.
    return {top.block().position(), last.position() + last.length()};
}

// Turns only the ranges that meet the visible blocks into selections, so the number of cursors
// follows the window size and not the document. Layer ranges hold a start and an end, unlike the
// offset and length pairs in selections_for, and their format is looked up through the layer.
QList<QTextEdit::ExtraSelection> visible_selections(QPlainTextEdit &edit, const RangeLayer &layer)
{
    const auto [from, to] = visible_span(edit);
    QList<QTextEdit::ExtraSelection> selections;
    for (const LayerRange &range : layer.ranges_meeting(from, to)) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(edit.document());
        selection.cursor.setPosition(range.start);
        selection.cursor.setPosition(range.end, QTextCursor::KeepAnchor);
        selection.format = layer.format(range.format);
        selections.append(selection);
    }
    return selections;
}

void bench_search(const QString &text, const QString &needle)
{
    std::printf(
        "\nFind and replace (%d lines, %lld characters)\n", line_count, qlonglong(text.size()));
    Ranges found;
    const double find = time_ms([&] { found = find_all(text, needle); });
    Ranges by_index;
    const double index_find = time_ms([&] {
        // Emptied inside the timed work, because time_ms repeats it and the occurrences would
        // otherwise pile up over the runs.
        by_index.clear();
        const QStringView view(text);
        // Steps on by one character, not by the needle's length, to match the overlapping scan of
        // find_all.
        for (qsizetype at = view.indexOf(needle); at >= 0; at = view.indexOf(needle, at + 1))
            by_index.append({int(at), int(needle.size())});
    });
    Ranges by_matcher;
    const double matcher_find = time_ms([&] {
        by_matcher.clear();
        // Built inside the timed work, so preparing the matcher counts towards its time.
        const QStringMatcher matcher(needle);
        for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1))
            by_matcher.append({int(at), int(needle.size())});
    });
    std::printf("  occurrences: %lld (indexOf: %lld, QStringMatcher: %lld)\n",
                qlonglong(found.size()),
                qlonglong(by_index.size()),
                qlonglong(by_matcher.size()));
    if (by_index != found || by_matcher != found)
        std::printf("  !! the references find other occurrences\n");
    const Reference find_reference
        = faster({index_find, "QStringView::indexOf loop"}, {matcher_find, "QStringMatcher loop"});
    row("find_all (overlapping scan)", find, find_reference.ms, find_reference.name);

    ReplaceResult plain;
    const double replace = time_ms(
        [&] { plain = replace_all(text, needle, QStringLiteral("pin"), MatchMode::Plain); });
    QString qt_replaced;
    const double qt_replace = time_ms([&] {
        // The assignment only shares the text; the real copy happens when replace() changes it, so
        // that cost falls within the timing. It also gives each run the unreplaced text.
        qt_replaced = text;
        qt_replaced.replace(needle, QStringLiteral("pin"));
    });
    QString hand_plain;
    Ranges hand_plain_found;
    const double hand_replace = time_ms([&] {
        hand_plain = replace_by_hand(text, needle, QStringLiteral("pin"), false, hand_plain_found);
    });
    if (qt_replaced != plain.text || hand_plain != plain.text
        || hand_plain_found != plain.occurrences)
        std::printf("  !! plain replacement differs from a reference\n");
    const Reference plain_reference
        = faster({qt_replace, "QString::replace"}, {hand_replace, "indexOf + append, by hand"});
    row("replace_all, plain", replace, plain_reference.ms, plain_reference.name);
    // Prints the time of the reference that lost. faster() passed the winner's value through
    // untouched, so exact comparison of the doubles is enough; on a tie both numbers are the same.
    std::printf("  (the other reference: %.3f ms)\n",
                plain_reference.ms == qt_replace ? hand_replace : qt_replace);

    ReplaceResult whole;
    const double whole_word = time_ms(
        [&] { whole = replace_all(text, needle, QStringLiteral("pin"), MatchMode::WholeWord); });
    QString regex_replaced;
    // Unicode properties make \b treat letters and digits beyond ASCII as word characters, in line
    // with is_word(). The needle is escaped so that it is matched literally.
    const QRegularExpression word_regex(QStringLiteral("\\b") + QRegularExpression::escape(needle)
                                            + QStringLiteral("\\b"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    // Compiles the pattern before the clock starts, so the regex is timed on matching and
    // replacing only.
    word_regex.optimize();
    const double regex_whole = time_ms([&] {
        regex_replaced = text;
        regex_replaced.replace(word_regex, QStringLiteral("pin"));
    });
    QString hand_replaced;
    Ranges hand_found;
    const double hand_whole = time_ms([&] {
        hand_replaced = replace_by_hand(text, needle, QStringLiteral("pin"), true, hand_found);
    });
    if (regex_replaced != whole.text || hand_replaced != whole.text
        || hand_found != whole.occurrences)
        std::printf("  !! whole-word replacement differs from a reference\n");
    const Reference whole_reference = faster({regex_whole, "QString::replace(\\b regex \\b)"},
                                             {hand_whole, "indexOf + boundary check, by hand"});
    row("replace_all, whole word", whole_word, whole_reference.ms, whole_reference.name);
    std::printf("  (whole-word occurrences: %lld; the other reference: %.3f ms)\n",
                qlonglong(whole.occurrences.size()),
                whole_reference.ms == regex_whole ? hand_whole : regex_whole);
    // Uses the occurrences left by the plain replacement above, so that step has to come first.
    figure("replace_preview", time_ms([&] { replace_preview(text, plain.occurrences); }));
}

void bench_compare(const QStringList &left)
{
    std::printf("\nLine comparison (%d lines, every %dth differs)\n", line_count, every);
    // The list is shared until the first write, so the edits below leave the left side as it was.
    QStringList right = left;
    for (int i = 5; i < right.size(); i += every)
        right[i] += QStringLiteral("x");
    for (int i = 0; i < right.size(); i += 7)
        right[i] += QStringLiteral(" \t\u00A0");
    line_compare::Comparison result;
    const double ours = time_ms([&] { result = line_compare::compare(left, right); });
    // The same answer (the differing lines that hold text, on each side) with views trimmed in
    // place, no copies; ours also works out each line's range in the document.
    QList<int> on_left;
    QList<int> on_right;
    const double plain = time_ms([&] {
        on_left.clear();
        on_right.clear();
        const auto trimmed = [](QStringView line) {
            qsizetype end = line.size();
            while (end > 0 && line[end - 1].isSpace())
                --end;
            return line.first(end);
        };
        // When one side is shorter its missing lines stand as empty views. They then equal a blank
        // line on the other side, and an empty side is not listed.
        const qsizetype n = std::max(left.size(), right.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QStringView a = i < left.size() ? trimmed(left.at(i)) : QStringView();
            const QStringView b = i < right.size() ? trimmed(right.at(i)) : QStringView();
            if (a != b) {
                if (!a.isEmpty())
                    on_left.append(int(i));
                if (!b.isEmpty())
                    on_right.append(int(i));
            }
        }
    });
    std::printf("  differing lines: %lld on the left, %lld on the right (reference: %lld, %lld)\n",
                qlonglong(result.left.lines.size()),
                qlonglong(result.right.lines.size()),
                qlonglong(on_left.size()),
                qlonglong(on_right.size()));
    // With a million lines both lists should hold 5, 15, 25 and so on, 100,000 entries on each
    // side.
    if (on_left != result.left.lines || on_right != result.right.lines)
        std::printf("  !! the reference finds other lines\n");
    row("line_compare::compare", ours, plain, "trimmed views compared in place");
}

// A whole-width band on the cursor line, as the editor draws it.
QTextEdit::ExtraSelection cursor_band(QPlainTextEdit &edit)
{
    QTextEdit::ExtraSelection band;
    band.cursor = edit.textCursor();
    band.format.setBackground(QColor(255, 255, 0, 80));
    band.format.setProperty(QTextFormat::FullWidthSelection, true);
    return band;
}

// Best times in milliseconds over the runs. The naive_ fields belong to the layer of live cursors
// and their counterparts to RangeLayer. query and shift are totals for 1,000 and 100 calls, and
// met adds up the ranges returned by the 1,000 queries of the last run.
struct LayerTimes
{
    double bare_keystroke = 1e300;
    double naive_build = 1e300, naive_install = 1e300, naive_keystroke = 1e300;
    double naive_move = 1e300, naive_clear = 1e300;
    double fill = 1e300, install = 1e300, keystroke = 1e300, move = 1e300;
    double query = 1e300, shift = 1e300, clear = 1e300;
    qsizetype met = 0;
};

void keep_least(double &best, double ms)
{
    best = std::min(best, ms);
}

void bench_layer(const QString &text, const QString &needle)
{
    std::printf("\nHighlight layer (%d lines, one range per %d lines) in a visible "
                "QPlainTextEdit\n",
                line_count,
                every);
    QPlainTextEdit edit;
    edit.resize(900, 700);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    figure("setPlainText (setup)", once_ms([&] { edit.setPlainText(text); }));
    // The window is shown and its events handled before any step is timed, so that first layout
    // and painting do not land in the first measurement.
    edit.show();
    QCoreApplication::processEvents();
    QTextDocument *document = edit.document();
    QTextCharFormat format;
    format.setBackground(find_colour());
    // repaint() paints at once, within the timed step; update() would leave the painting to the
    // event loop, outside the clock.
    const auto repaint = [&] {
        edit.viewport()->repaint();
    };
    // Position 3 lies before the first needle, so each insertion moves all the highlights by one
    // character. This is the dearest place to type for a layer that has to keep its ranges in
    // step.
    const auto keystroke = [&] {
        QTextCursor cursor(document);
        cursor.setPosition(3);
        cursor.insertText(QStringLiteral("k"));
    };
    const auto move_cursor = [&](int block) {
        QTextCursor cursor(document->findBlockByNumber(block));
        edit.setTextCursor(cursor);
    };

    // Each step changes what the next one starts from, so the whole sequence runs `runs` times
    // and every step keeps its best.
    LayerTimes t;
    for (int run = 0; run < runs; ++run) {
        // Has to come first in the run, while no selections are installed. Later runs meet the
        // same state because the last timed step removes them.
        keep_least(t.bare_keystroke, once_ms([&] {
                       keystroke();
                       repaint();
                   }));

        // The plain Qt layer: one live cursor per occurrence, all installed.
        const Ranges ranges = find_all(edit.toPlainText(), needle);
        QList<QTextEdit::ExtraSelection> naive;
        keep_least(t.naive_build,
                   once_ms([&] { naive = selections_for(document, ranges, format); }));
        keep_least(t.naive_install, once_ms([&] {
                       edit.setExtraSelections(naive);
                       repaint();
                   }));
        // Qt adjusts the live cursors when the text changes, so this step carries the upkeep of
        // one cursor per occurrence.
        keep_least(t.naive_keystroke, once_ms([&] {
                       keystroke();
                       repaint();
                   }));
        keep_least(t.naive_move, once_ms([&] {
                       move_cursor(500 + run);
                       // A cursor move rebuilds the band and reinstalls every layer.
                       QList<QTextEdit::ExtraSelection> all{cursor_band(edit)};
                       all += naive;
                       edit.setExtraSelections(all);
                       repaint();
                   }));
        // Dropping both the installed list and our own releases the cursors within the timing. It
        // also keeps them from slowing down the edits of the range layer that follow.
        keep_least(t.naive_clear, once_ms([&] {
                       edit.setExtraSelections({});
                       naive.clear();
                       repaint();
                   }));

        // The range layer: plain ranges, only the visible ones installed.
        RangeLayer layer;
        layer.follow(document);
        // The keystroke of the plain layer moved the occurrences once more, so the earlier ranges
        // are one character behind.
        const Ranges shifted = find_all(edit.toPlainText(), needle);
        keep_least(t.fill, once_ms([&] { layer.fill(shifted, format); }));
        keep_least(t.install, once_ms([&] {
                       edit.setExtraSelections(visible_selections(edit, layer));
                       repaint();
                   }));
        // The insertion passes nothing to the layer directly; follow() above is the link between
        // the two. The visible selections are then rebuilt from the layer, which is part of the
        // price of this approach.
        keep_least(t.keystroke, once_ms([&] {
                       keystroke();
                       edit.setExtraSelections(visible_selections(edit, layer));
                       repaint();
                   }));
        // The selections are gathered after the cursor has moved, so they match the view as it
        // then stands.
        keep_least(t.move, once_ms([&] {
                       move_cursor(600 + run);
                       QList<QTextEdit::ExtraSelection> all{cursor_band(edit)};
                       all += visible_selections(edit, layer);
                       edit.setExtraSelections(all);
                       repaint();
                   }));
        const auto [from, to] = visible_span(edit);
        t.met = 0;
        keep_least(t.query, once_ms([&] {
                       for (int i = 0; i < 1000; ++i)
                           t.met += layer.ranges_meeting(from, to).size();
                   }));
        // Repeats a one-character insertion at position 3 on the layer alone. The document is not
        // edited, so afterwards the ranges no longer fit the text; nothing but clearing may
        // follow.
        keep_least(t.shift, once_ms([&] {
                       for (int i = 0; i < 100; ++i)
                           layer.apply_change(3, 0, 1);
                   }));
        keep_least(t.clear, once_ms([&] {
                       layer.clear();
                       edit.setExtraSelections({});
                       repaint();
                   }));
        layer.follow(nullptr);
    }

    row("fill the ranges", t.fill, t.naive_build, "build an ExtraSelection per range");
    row("install the visible ones + paint", t.install, t.naive_install, "install all + paint");
    row("keystroke + reinstall + paint",
        t.keystroke,
        t.naive_keystroke,
        "keystroke + paint, all alive");
    row("cursor move: rebuild layers + paint",
        t.move,
        t.naive_move,
        "cursor move: reinstall all + paint");
    row("clear + paint", t.clear, t.naive_clear, "clear all + paint");
    std::printf("  keystroke + paint without any highlights: %.3f ms\n", t.bare_keystroke);
    // The total in milliseconds for 1,000 calls is also the time per call in microseconds, so it
    // is printed unscaled.
    std::printf("  %-46s %10.3f us\n", "ranges_meeting(visible span), per query", t.query);
    std::printf("  (%lld ranges met per query)\n", qlonglong(t.met / 1000));
    // 100 calls were timed: a total of 2 ms is 0.02 ms or 20 us each, hence the factor of 10.
    std::printf("  %-46s %10.3f us\n", "apply_change at the start, per edit", t.shift * 10);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen there.
    // The offscreen one lets the editor be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least ten lines. atoi gives 0 for text that is not a number, so such an argument also
    // ends up as ten.
    if (argc > 1)
        line_count = std::max(every, std::atoi(argv[1]));
    if (argc > 2)
        runs = std::max(1, std::atoi(argv[2]));
    const QString needle = QStringLiteral("needle");
    QString text;
    const double generate = once_ms([&] { text = make_lines(1, needle).join(QLatin1Char('\n')); });
    std::printf(
        "generated the document in %.0f ms; every figure is the best of %d runs\n", generate, runs);
    bench_search(text, needle);
    // Same seed and needle as above, so the comparison works on the very lines that make up the
    // text.
    bench_compare(make_lines(1, needle));
    bench_layer(text, needle);
    return 0;
}
