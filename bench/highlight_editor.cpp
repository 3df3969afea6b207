// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// A large Python file in a CodeEditor: time from reading the file to the first painted screen
// and to the end of the colouring, then the time per keystroke typed inside a triple-quoted
// string near the top, with and without a change of a line's end state. The reference is the
// same editor in Plain Text mode, measured in this run.
// Usage: bench_highlight_editor FILE (its third line must lie inside a triple-quoted string)
#include "editor/codeeditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// Notes the time of every paint of the editor's viewport.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer &clock)
        : _clock(clock)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (first_paint < 0)
                first_paint = _clock.nsecsElapsed() / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

    int paints = 0;
    double first_paint = -1; // ms

private:
    const QElapsedTimer &_clock;
};

struct OpenTimes
{
    double read = 0;     // file read and decoded
    double set_text = 0; // after setPlainText
    double set_mode = 0; // after set_mode
    double first_paint = 0;
    double coloured = 0; // last line has its state
};

OpenTimes open_file(CodeEditor &editor, const QString &path, const QString &mode)
{
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(clock);
    editor.viewport()->installEventFilter(&watch);

    OpenTimes times;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return times;
    const QString text = QString::fromUtf8(file.readAll());
    times.read = clock.nsecsElapsed() / 1e6;
    editor.setPlainText(text);
    times.set_text = clock.nsecsElapsed() / 1e6;
    editor.set_mode(mode);
    times.set_mode = clock.nsecsElapsed() / 1e6;
    editor.resize(1000, 800);
    editor.show();

    const bool python = mode == QLatin1String("python");
    double coloured = python ? -1 : times.set_mode;
    while (watch.first_paint < 0 || coloured < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (coloured < 0 && editor.document()->lastBlock().userState() != -1)
            coloured = clock.nsecsElapsed() / 1e6;
    }
    times.first_paint = watch.first_paint;
    times.coloured = coloured;
    editor.viewport()->removeEventFilter(&watch);
    return times;
}

struct KeyTimes
{
    QList<double> ms;     // key handled (with its re-colouring), then repainted
    QList<double> key_ms; // the key event alone
    int paints = 0;
};

// Types each character of `keys` with the cursor at the end of the third line, letting the
// editor handle the key, re-colour and repaint before the next one.
KeyTimes type_keys(CodeEditor &editor, const QString &keys)
{
    QTextCursor cursor(editor.document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(clock);
    editor.viewport()->installEventFilter(&watch);
    KeyTimes times;
    for (QChar key : keys) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&editor, key.toLatin1());
        times.key_ms << timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        times.ms << timer.nsecsElapsed() / 1e6;
    }
    times.paints = watch.paints;
    editor.viewport()->removeEventFilter(&watch);
    return times;
}

// A repaint of the whole viewport with nothing changed, median of 21.
double repaint_ms(CodeEditor &editor)
{
    QList<double> ms;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        editor.viewport()->repaint();
        ms << timer.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

QList<int> block_states(const QTextDocument &document)
{
    QList<int> states;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        states << block.userState();
    return states;
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(i);
}

void print_open(const char *what, const OpenTimes &t)
{
    std::printf("  %-12s read %7.1f  setPlainText %7.1f  set_mode %7.1f  first paint %7.1f  "
                "coloured %7.1f  (ms from the start)\n",
                what,
                t.read,
                t.set_text,
                t.set_mode,
                t.first_paint,
                t.coloured);
}

void print_keys(const char *what, const KeyTimes &t, double reference_median)
{
    const double median = percentile(t.ms, 0.5);
    std::printf("  %-30s median %6.2f ms (key alone %5.2f ms)  p90 %6.2f ms  max %6.2f ms  "
                "(%d keys, %d paints)  %5.2fx plain text\n",
                what,
                median,
                percentile(t.key_ms, 0.5),
                percentile(t.ms, 0.9),
                *std::max_element(t.ms.begin(), t.ms.end()),
                int(t.ms.size()),
                t.paints,
                median / reference_median);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_highlight_editor FILE\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString keys = QStringLiteral("the quick brown fox jumps over the lazy dog again");

    CodeEditor plain;
    const OpenTimes plain_open = open_file(plain, path, QStringLiteral("plain text"));
    const KeyTimes plain_keys = type_keys(plain, keys);
    const double plain_repaint = repaint_ms(plain);
    plain.hide();

    CodeEditor python;
    const OpenTimes python_open = open_file(python, path, QStringLiteral("python"));
    const KeyTimes python_keys = type_keys(python, keys);
    const double python_repaint = repaint_ms(python);
    if (python.document()->findBlockByNumber(2).userState() == 0)
        std::printf("warning: the third line is not inside a triple-quoted string\n");

    // The third quote closes the string early, and lines below change their end states until
    // the strings of the file pair up again.
    const int lines = python.document()->blockCount();
    const QList<int> states_before = block_states(*python.document());
    const KeyTimes closing = type_keys(python, QStringLiteral("\"\"\""));
    const double closing_ms = closing.ms.last();
    const QList<int> states_after = block_states(*python.document());
    int changed = 0;
    for (qsizetype i = 0; i < states_before.size(); ++i)
        changed += states_before.at(i) != states_after.at(i);

    std::printf("File: %s, %d lines\n", qPrintable(path), lines);
    std::printf("Opening (plain text is the reference):\n");
    print_open("plain text", plain_open);
    print_open("python", python_open);
    std::printf("  python: first paint %.1f ms and end of colouring %.1f ms after set_mode\n",
                python_open.first_paint - python_open.set_mode,
                python_open.coloured - python_open.set_mode);
    std::printf("Typing inside a triple-quoted string near the top (key, re-colouring and "
                "repaint):\n");
    const double reference = percentile(plain_keys.ms, 0.5);
    print_keys("plain text", plain_keys, reference);
    print_keys("python, no end state changes", python_keys, reference);
    std::printf("  whole viewport repainted with nothing changed: plain text %.2f ms, python "
                "%.2f ms\n",
                plain_repaint,
                python_repaint);
    std::printf("  python, a quote that closes the string early: %.1f ms (%d lines changed their "
                "end state)\n",
                closing_ms,
                changed);
    return 0;
}
