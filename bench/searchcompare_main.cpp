// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linecompare.h"
#include "editor/rangelayer.h"
#include "search/searchranges.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <functional>

using namespace search_ranges;

namespace {

constexpr int line_count = 1'000'000;
constexpr int every = 10; // one occurrence per ten lines: 100,000

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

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
    return {top.block().position(), last.position() + last.length()};
}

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
    qsizetype regex_count = 0;
    const double regex_find = time_ms([&] {
        const QRegularExpression re(QRegularExpression::escape(needle));
        for (auto it = re.globalMatch(text); it.hasNext(); it.next())
            ++regex_count;
    });
    std::printf("  occurrences: %lld (regular expression: %lld)\n",
                qlonglong(found.size()),
                qlonglong(regex_count));
    row("find_all (overlapping scan)", find, regex_find, "regex global match");

    ReplaceResult plain;
    const double replace = time_ms(
        [&] { plain = replace_all(text, needle, QStringLiteral("pin"), MatchMode::Plain); });
    QString qt_replaced;
    const double qt_replace = time_ms([&] {
        qt_replaced = text;
        qt_replaced.replace(needle, QStringLiteral("pin"));
    });
    row("replace_all, plain", replace, qt_replace, "QString::replace");
    if (qt_replaced != plain.text)
        std::printf("  !! plain replacement differs from QString::replace\n");

    ReplaceResult whole;
    const double whole_word = time_ms(
        [&] { whole = replace_all(text, needle, QStringLiteral("pin"), MatchMode::WholeWord); });
    QString regex_replaced;
    const double regex_whole = time_ms([&] {
        regex_replaced = text;
        regex_replaced.replace(QRegularExpression(QStringLiteral("\\b")
                                                      + QRegularExpression::escape(needle)
                                                      + QStringLiteral("\\b"),
                                                  QRegularExpression::UseUnicodePropertiesOption),
                               QStringLiteral("pin"));
    });
    row("replace_all, whole word", whole_word, regex_whole, "QString::replace(\\b regex \\b)");
    if (regex_replaced != whole.text)
        std::printf("  !! whole-word replacement differs from the regular expression\n");
    std::printf("  whole-word occurrences: %lld\n", qlonglong(whole.occurrences.size()));
    figure("replace_preview", time_ms([&] { replace_preview(text, plain.occurrences); }));
}

void bench_compare(const QStringList &left)
{
    std::printf("\nLine comparison (%d lines, every %dth differs)\n", line_count, every);
    QStringList right = left;
    for (int i = 5; i < right.size(); i += every)
        right[i] += QStringLiteral("x");
    for (int i = 0; i < right.size(); i += 7)
        right[i] += QStringLiteral(" \t\u00A0");
    line_compare::Comparison result;
    const double ours = time_ms([&] { result = line_compare::compare(left, right); });
    qsizetype naive_count = 0;
    const double naive = time_ms([&] {
        // What a first version would write: trimmed copies of both lines, compared.
        static const QRegularExpression trailing(QStringLiteral("\\s+$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        const qsizetype n = std::max(left.size(), right.size());
        for (qsizetype i = 0; i < n; ++i) {
            QString a = left.value(i);
            QString b = right.value(i);
            a.remove(trailing);
            b.remove(trailing);
            naive_count += a != b;
        }
    });
    std::printf("  differing pairs: %lld on the left, %lld on the right (naive: %lld)\n",
                qlonglong(result.left.lines.size()),
                qlonglong(result.right.lines.size()),
                qlonglong(naive_count));
    row("line_compare::compare", ours, naive, "regex-trimmed copies per line");
}

void bench_layer(const QString &text, const QString &needle)
{
    std::printf("\nHighlight layer (%d lines, 100,000 ranges) in a visible QPlainTextEdit\n",
                line_count);
    QPlainTextEdit edit;
    edit.resize(900, 700);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    figure("setPlainText (setup)", time_ms([&] { edit.setPlainText(text); }));
    edit.show();
    QCoreApplication::processEvents();
    QTextDocument *document = edit.document();
    const Ranges ranges = find_all(edit.toPlainText(), needle);
    QTextCharFormat format;
    format.setBackground(find_colour());
    const auto repaint = [&] {
        edit.viewport()->repaint();
    };
    const auto keystroke = [&] {
        QTextCursor cursor(document);
        cursor.setPosition(3);
        cursor.insertText(QStringLiteral("k"));
    };
    const auto move_cursor = [&](int block) {
        QTextCursor cursor(document->findBlockByNumber(block));
        edit.setTextCursor(cursor);
    };

    const double bare_keystroke = time_ms([&] {
        keystroke();
        repaint();
    });

    // The naive layer: one live cursor per occurrence, all installed.
    QList<QTextEdit::ExtraSelection> naive;
    const double naive_build = time_ms([&] { naive = selections_for(document, ranges, format); });
    const double naive_install = time_ms([&] {
        edit.setExtraSelections(naive);
        repaint();
    });
    const double naive_keystroke = time_ms([&] {
        keystroke();
        repaint();
    });
    const double naive_move = time_ms([&] {
        move_cursor(500);
        // A cursor move rebuilds the band and reinstalls every layer.
        QList<QTextEdit::ExtraSelection> all;
        QTextEdit::ExtraSelection band;
        band.cursor = edit.textCursor();
        band.format.setBackground(QColor(255, 255, 0, 80));
        band.format.setProperty(QTextFormat::FullWidthSelection, true);
        all.append(band);
        all += naive;
        edit.setExtraSelections(all);
        repaint();
    });
    const double naive_clear = time_ms([&] {
        edit.setExtraSelections({});
        naive.clear();
        repaint();
    });

    // The range layer: plain ranges, only the visible ones installed.
    RangeLayer layer;
    layer.follow(document);
    const Ranges shifted = find_all(edit.toPlainText(), needle);
    const double fill = time_ms([&] { layer.fill(shifted, format); });
    const double install = time_ms([&] {
        edit.setExtraSelections(visible_selections(edit, layer));
        repaint();
    });
    const double layer_keystroke = time_ms([&] {
        keystroke();
        edit.setExtraSelections(visible_selections(edit, layer));
        repaint();
    });
    const double layer_move = time_ms([&] {
        move_cursor(600);
        QList<QTextEdit::ExtraSelection> all;
        QTextEdit::ExtraSelection band;
        band.cursor = edit.textCursor();
        band.format.setBackground(QColor(255, 255, 0, 80));
        band.format.setProperty(QTextFormat::FullWidthSelection, true);
        all.append(band);
        all += visible_selections(edit, layer);
        edit.setExtraSelections(all);
        repaint();
    });
    const auto [from, to] = visible_span(edit);
    qsizetype met = 0;
    const double query = time_ms([&] {
        for (int i = 0; i < 1000; ++i)
            met += layer.ranges_meeting(from, to).size();
    });
    const double shift = time_ms([&] {
        for (int i = 0; i < 100; ++i)
            layer.apply_change(3, 0, 1);
    });
    const double clear = time_ms([&] {
        layer.clear();
        edit.setExtraSelections({});
        repaint();
    });

    row("fill 100,000 ranges", fill, naive_build, "build 100,000 ExtraSelections");
    row("install the visible ones + paint", install, naive_install, "install all + paint");
    row("keystroke + reinstall + paint",
        layer_keystroke,
        naive_keystroke,
        "keystroke + paint, all alive");
    row("cursor move: rebuild layers + paint",
        layer_move,
        naive_move,
        "cursor move: reinstall all + paint");
    row("clear + paint", clear, naive_clear, "clear all + paint");
    std::printf("  keystroke + paint without any highlights: %.3f ms\n", bare_keystroke);
    std::printf("  %-46s %10.3f us\n", "ranges_meeting(visible span), per query", query);
    std::printf("  (%lld ranges met per query)\n", qlonglong(met / 1000));
    std::printf("  %-46s %10.3f us\n", "apply_change at the start, per edit", shift * 10);
    layer.follow(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString needle = QStringLiteral("needle");
    QString text;
    const double generate = time_ms([&] { text = make_lines(1, needle).join(QLatin1Char('\n')); });
    std::printf("generated the document in %.0f ms\n", generate);
    bench_search(text, needle);
    bench_compare(make_lines(1, needle));
    bench_layer(text, needle);
    return 0;
}
