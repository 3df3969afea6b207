// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Opening a large file into a running window, as a user waits for it: a 5 ms timer on the GUI
// thread records the longest gap between its ticks (the longest time the window could not
// repaint or answer), from the command until the tab is complete and painted; beside it the time
// until the first screen of text is painted, the time until the tab is fully loaded, and the
// process's peak memory. Builds against a tree whose open is synchronous too (it is then loaded
// when open_in returns), so that the figures before and after a change come from one program.
//
// Usage: bench_open_stall FILE
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

long peak_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A tree without loads on a worker has no loading state: there the tab is complete at once.
template<typename Editor>
bool still_loading(Editor *ed)
{
    if constexpr (requires { ed->state().loading(); })
        return ed->state().loading();
    else
        return false;
}

class PaintWatch : public QObject
{
public:
    explicit PaintWatch(CodeEditor *ed)
        : _ed(ed)
    {}
    std::function<void()> on_text_painted;
    std::function<void()> on_paint;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (_ed->document()->characterCount() > 1 && on_text_painted)
                on_text_painted();
            if (on_paint)
                on_paint();
        }
        return false;
    }

private:
    CodeEditor *_ed;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    EditorMain window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    const long base_kib = peak_kib();

    QElapsedTimer clock;
    qint64 last_tick = 0;
    qint64 longest_gap = 0;
    qint64 longest_gap_end = 0;
    QTimer probe;
    probe.setInterval(5);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last_tick > longest_gap) {
            longest_gap = now - last_tick;
            longest_gap_end = now;
        }
        last_tick = now;
    });

    double first_text_ms = -1;
    double loaded_ms = -1;
    double done_ms = -1;
    clock.start();
    probe.start();
    CodeEditor *ed = window.documents().open_in(window.workspace().left(), path);
    if (!ed)
        return 1;
    PaintWatch watch(ed);
    watch.on_text_painted = [&] {
        if (first_text_ms < 0)
            first_text_ms = double(clock.nsecsElapsed()) / 1e6;
    };
    watch.on_paint = [&] {
        if (loaded_ms >= 0 && done_ms < 0)
            done_ms = double(clock.nsecsElapsed()) / 1e6;
    };
    ed->viewport()->installEventFilter(&watch);
    ed->viewport()->update();
    while (done_ms < 0) {
        if (loaded_ms < 0 && !still_loading(ed)) {
            loaded_ms = double(clock.nsecsElapsed()) / 1e6;
            ed->viewport()->update();
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // The gap still open when the last paint came counts too.
    longest_gap = std::max(longest_gap, clock.nsecsElapsed() - last_tick);
    std::printf("stall %.1f ms (ending at %.1f ms) first-text %.1f ms loaded %.1f ms painted %.1f "
                "ms peak %.1f MB "
                "(start %.1f MB) lines %d\n",
                double(longest_gap) / 1e6,
                double(longest_gap_end) / 1e6,
                first_text_ms,
                loaded_ms,
                done_ms,
                double(peak_kib()) / 1024.0,
                double(base_kib) / 1024.0,
                ed->document()->blockCount());
    return 0;
}
