// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// A large Python file in a shown CodeEditor, coloured two ways in the same run: by one
// whole-file pass of QSyntaxHighlighter (the colouring before the slices, the reference) and by
// the editor's Python mode, which colours in slices from the event loop. For each: the time
// from the start of the colouring to the first paint that shows the lines in view coloured, the
// longest gap of a 5 ms timer on the GUI thread while the colouring runs, the time until every
// line is coloured, and the time from a key press (posted every 50 ms while the colouring runs,
// the first at its start) until the editor has handled it and painted. Best of N runs each.
// Usage: bench_colouring_progressive FILE [N, default 3]
#include "colouringreference.h"
#include "editor/codeeditor.h"
#include "editor/pythonhighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Notes when its paints and key presses are done.
class TimedEditor : public CodeEditor
{
public:
    QElapsedTimer clock;
    double last_paint_end = -1; // ms on `clock`
    QList<double> paint_ends;
    double longest_paint = 0;
    double first_coloured_paint = -1;
    QList<double> key_handled; // ms on `clock`, in order

    // Whether the first and last line in view have their colours (an end state) yet.
    bool view_coloured() const
    {
        const QTextBlock first = firstVisibleBlock();
        const QTextBlock last = cursorForPosition(viewport()->rect().bottomLeft()).block();
        return first.userState() != -1 && last.userState() != -1;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const bool coloured = view_coloured();
        const double start = ms();
        CodeEditor::paintEvent(event);
        last_paint_end = ms();
        longest_paint = std::max(longest_paint, last_paint_end - start);
        paint_ends << last_paint_end;
        if (coloured && first_coloured_paint < 0)
            first_coloured_paint = last_paint_end;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        CodeEditor::keyPressEvent(event);
        key_handled << ms();
    }

private:
    double ms() const { return clock.isValid() ? clock.nsecsElapsed() / 1e6 : 0; }
};

struct Figures
{
    double first_paint = 0; // ms from the start of the colouring
    double stall = 0;       // longest gap of the 5 ms timer, ms
    double stall_at = 0;    // when that gap ended, ms from the start of the colouring
    double longest_paint = 0;
    double total = 0;     // until every line is coloured, ms
    double worst_key = 0; // ms from posting a key to the end of the paint that shows it
    double median_key = 0;
    int keys = 0;
};

enum class Kind { WholeFile, Slices };

// One run: a fresh editor with the text, shown and painted, then the colouring.
Figures run(const QString &text, Kind kind, bool typing)
{
    TimedEditor editor;
    editor.setPlainText(text);
    editor.resize(1000, 800);
    editor.show();
    QTextCursor cursor(editor.document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    while (editor.last_paint_end < 0 || !editor.clock.isValid()) {
        editor.clock.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();

    Figures figures;
    QList<double> posted;
    double last_tick = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(5);
    std::unique_ptr<WholeFileHighlighter> whole_file;
    auto coloured = [&] {
        if (kind == Kind::WholeFile)
            return editor.document()->lastBlock().userState() != -1;
        const auto *python = qobject_cast<const PythonHighlighter *>(editor.highlighter());
        return python && python->complete();
    };
    auto post_key = [&] {
        posted << editor.clock.nsecsElapsed() / 1e6;
        QCoreApplication::postEvent(
            &editor,
            new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::postEvent(
            &editor,
            new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    };
    double next_key = 0;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const double now = editor.clock.nsecsElapsed() / 1e6;
        if (now - last_tick > figures.stall) {
            figures.stall = now - last_tick;
            figures.stall_at = now;
        }
        last_tick = now;
        if (figures.total == 0 && coloured())
            figures.total = now;
        if (typing && figures.total == 0 && now >= next_key) {
            post_key();
            next_key = now + 50;
        }
        const bool keys_shown
            = editor.key_handled.size() == posted.size()
              && (posted.isEmpty() || editor.last_paint_end > editor.key_handled.last());
        if (figures.total > 0 && editor.first_coloured_paint >= 0 && keys_shown)
            loop.quit();
    });

    editor.first_coloured_paint = -1;
    editor.paint_ends.clear();
    editor.longest_paint = 0;
    editor.clock.start();
    if (kind == Kind::WholeFile)
        whole_file = std::make_unique<WholeFileHighlighter>(editor.document());
    else
        editor.set_mode(QStringLiteral("python"));
    if (typing) {
        post_key();
        next_key = 50;
    }
    last_tick = editor.clock.nsecsElapsed() / 1e6;
    probe.start();
    loop.exec();

    figures.first_paint = editor.first_coloured_paint;
    figures.longest_paint = editor.longest_paint;
    // A key's latency runs to the end of the first paint after it was handled.
    QList<double> latencies;
    for (qsizetype i = 0; i < posted.size() && i < editor.key_handled.size(); ++i) {
        const auto shown = std::upper_bound(
            editor.paint_ends.begin(), editor.paint_ends.end(), editor.key_handled.at(i));
        if (shown != editor.paint_ends.end())
            latencies << *shown - posted.at(i);
    }
    figures.keys = int(latencies.size());
    if (!latencies.isEmpty()) {
        std::sort(latencies.begin(), latencies.end());
        figures.worst_key = latencies.last();
        figures.median_key = latencies.at(latencies.size() / 2);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_colouring_progressive FILE [N]\n");
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;

    Figures best[2];
    for (int k = 0; k < 2; ++k) {
        const Kind kind = k == 0 ? Kind::WholeFile : Kind::Slices;
        for (int i = 0; i < repeats; ++i) {
            const Figures timing = run(text, kind, false);
            const Figures typing = run(text, kind, true);
            Figures &b = best[k];
            const bool first = i == 0;
            b.first_paint
                = first ? timing.first_paint : std::min(b.first_paint, timing.first_paint);
            if (first || timing.stall < b.stall) {
                b.stall = timing.stall;
                b.stall_at = timing.stall_at;
                b.longest_paint = timing.longest_paint;
            }
            b.total = first ? timing.total : std::min(b.total, timing.total);
            if (first || typing.worst_key < b.worst_key) {
                b.worst_key = typing.worst_key;
                b.median_key = typing.median_key;
                b.keys = typing.keys;
            }
        }
    }

    std::printf("Colouring %lld Python lines in a shown editor, best of %d (ms)\n",
                qlonglong(lines),
                repeats);
    std::printf("  %-44s %10s %10s %8s   %s\n", "", "whole-file", "slices", "ratio", "target");
    auto row = [](const char *what, double today, double now, const char *target) {
        std::printf("  %-44s %10.1f %10.1f %7.2fx   %s\n", what, today, now, now / today, target);
    };
    row("first paint with the lines in view coloured",
        best[0].first_paint,
        best[1].first_paint,
        "< 200 ms");
    row("longest GUI stall while colouring (5 ms timer)", best[0].stall, best[1].stall, "< 50 ms");
    row("total colouring time", best[0].total, best[1].total, "<= 1.3x whole-file");
    row("key typed while colouring: worst latency",
        best[0].worst_key,
        best[1].worst_key,
        "< 16 ms");
    row("key typed while colouring: median latency", best[0].median_key, best[1].median_key, "");
    std::printf("  the longest stall ended %.1f ms (whole-file) and %.1f ms (slices) after the "
                "start; the longest paint in those runs took %.1f and %.1f ms\n",
                best[0].stall_at,
                best[1].stall_at,
                best[0].longest_paint,
                best[1].longest_paint);
    std::printf(
        "  keys typed while colouring: whole-file %d, slices %d\n", best[0].keys, best[1].keys);
    return 0;
}
