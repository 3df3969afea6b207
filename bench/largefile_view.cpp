// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Opens each file given on the command line in a window as a user would, and times what the
// large-file view does with it; the references (wc -l, grep -F -c) read the same file in the
// same run. Every figure is the best of RUNS runs. Files whose only line is long (a minified
// JSON file) are timed for End and, after Edit, for one key typed in the normal editor.
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "largefile/largefile.h"
#include "largefile/largefilecommands.h"
#include "largefile/largefileview.h"
#include "stallprobe.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Returns the smallest figure that run reports over runs calls. Each call measures itself, so a
// callback can put the view back to its starting position without that time counting. With runs at
// 0 the result would be the largest double; main keeps the count at 1 or more.
double best_of(int runs, const std::function<double()> &run)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

// Reads one figure from the process's status file. The field is matched as a line prefix, so it
// carries its colon: "VmRSS:" on a line ending in "123456 kB" gives 123456. The result is -1 if
// the file can't be opened or no line matches.
qint64 status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The time includes starting the process and waiting for it to exit, not just its work on the
// file.
double run_ms(const QString &program, const QStringList &arguments)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, arguments);
    // -1 turns off QProcess's default limit of 30 seconds, which a very large file could exceed.
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

// Polls the condition while running the event loop, so timers, painting and results posted from
// other threads still get through. There is no time limit: the condition must come true at some
// point.
void wait_for(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// sendEvent delivers directly, so the widget has handled both events when this returns. Painting
// they only schedule is still pending, which is why callers repaint afterwards.
void key(QWidget *w, int k, Qt::KeyboardModifiers m = {}, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, m, text);
    QApplication::sendEvent(w, &release);
}

// Both opening times count from the same start, so indexed_ms is never below first_screen_ms. The
// view belongs to the window's tabs and the pointer dangles after close_all; it is null if the
// file opened as another kind of page.
struct Opened
{
    LargeFileView *view = nullptr;
    double first_screen_ms = 0;
    double indexed_ms = 0;
    double stall_ms = 0;
};

Opened open(EditorMain &w, const QString &path)
{
    Opened o;
    StallProbe probe;
    // Started ahead of open_in, so that work done inside that call counts as a stall too.
    probe.start();
    QElapsedTimer t;
    t.start();
    w.documents().open_in(w.workspace().left(), path);
    o.view = qobject_cast<LargeFileView *>(w.workspace().left()->currentWidget());
    if (!o.view)
        return o;
    wait_for([&o] { return !o.view->visible_text().isEmpty(); });
    // Paints at once instead of queueing an update, so the first-screen time includes drawing the
    // text.
    o.view->repaint();
    o.first_screen_ms = double(t.nsecsElapsed()) / 1e6;
    wait_for([&o] { return o.view->file().indexed(); });
    o.indexed_ms = double(t.nsecsElapsed()) / 1e6;
    probe.stop();
    o.stall_ms = probe.longest_ms();
    return o;
}

// removeTab only detaches a page, so each one is deleted here. Any view pointer kept from an
// earlier open is invalid afterwards.
void close_all(EditorMain &w)
{
    while (QWidget *page = w.workspace().left()->currentWidget()) {
        w.workspace().left()->removeTab(w.workspace().left()->indexOf(page));
        delete page;
    }
}

// The repaint is synchronous and inside the clock, so the figure runs from the action to the
// finished drawing.
double timed_ms(QWidget *view, const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    view->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

void bench_text(EditorMain &w, const QString &path, int runs, const QByteArray &needle)
{
    const double gib = double(QFileInfo(path).size()) / double(1 << 30);
    std::printf("\n%s (%.2f GiB)\n", qPrintable(QFileInfo(path).fileName()), gib);
    // Taken before the first open, as the baseline for the memory figure at the end.
    const qint64 rss_before = status_kib("VmRSS:");
    Opened best;
    // Each minimum is kept separately, so the printed figures may come from different runs. They
    // start at the largest double so that the first run replaces them.
    best.first_screen_ms = best.indexed_ms = best.stall_ms = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        close_all(w);
        const Opened o = open(w, path);
        if (!o.view) {
            std::printf("  not opened in the large-file view\n");
            return;
        }
        best.first_screen_ms = std::min(best.first_screen_ms, o.first_screen_ms);
        best.indexed_ms = std::min(best.indexed_ms, o.indexed_ms);
        best.stall_ms = std::min(best.stall_ms, o.stall_ms);
        // The next round's close_all deletes this view, so only the last one survives the loop;
        // the measurements below use it.
        best.view = o.view;
    }
    LargeFileView *view = best.view;
    const double wc = best_of(runs, [&] {
        return run_ms(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    });
    std::printf("  first screen            %9.1f ms\n", best.first_screen_ms);
    std::printf("  complete index          %9.1f ms   wc -l %9.1f ms   ratio %.2f\n",
                best.indexed_ms,
                wc,
                best.indexed_ms / wc);
    std::printf("  lines                   %9lld        index %lld bytes (%.4f bytes per byte)\n",
                view->file().line_count(),
                view->file().index_memory(),
                double(view->file().index_memory()) / double(view->file().size()));
    std::printf("  longest stall, opening  %9.1f ms\n", best.stall_ms);

    view->setFocus();
    const double end = best_of(runs, [&] {
        // Going back to the top is outside the clock. Without it, the second run would already be
        // at the end and the best time would be that of a key that moves nothing.
        key(view, Qt::Key_Home, Qt::ControlModifier);
        view->repaint();
        return timed_ms(view, [&] { key(view, Qt::Key_End, Qt::ControlModifier); });
    });
    std::printf("  Ctrl+End                %9.1f ms\n", end);
    const qint64 middle = view->file().line_count() / 2;
    const double go = best_of(runs, [&] {
        key(view, Qt::Key_Home, Qt::ControlModifier);
        view->repaint();
        return timed_ms(view, [&] { view->go_to_line(middle); });
    });
    std::printf("  Go to Line %-12lld %9.1f ms\n", middle, go);

    // The search itself, as Find runs it in its worker, then through the command under its
    // progress dialog with the stall probe running.
    qint64 total = 0;
    const double find = best_of(runs, [&] {
        QElapsedTimer t;
        t.start();
        view->file().find(needle, 1000000, &total, {});
        return double(t.nsecsElapsed()) / 1e6;
    });
    // Only grep's time is used; the count it prints is dropped.
    const double grep = best_of(runs, [&] {
        return run_ms(
            QStringLiteral("grep"),
            {QStringLiteral("-F"), QStringLiteral("-c"), QString::fromLatin1(needle), path});
    });
    // Bytes divided by milliseconds and then by 1e6 gives decimal GB/s: 2e9 bytes in 500 ms is
    // 4.00. The heading's size is in GiB, so the two units differ.
    std::printf(
        "  Find (%lld found)        %9.1f ms   %.2f GB/s   grep -F -c %9.1f ms   ratio %.2f\n",
        total,
        find,
        double(view->file().size()) / find / 1e6,
        grep,
        find / grep);
    StallProbe probe;
    probe.start();
    w.large_files().find_text(view, QString::fromLatin1(needle));
    probe.stop();
    std::printf("  Find command            %9.1f ms   longest stall %.1f ms (found at line %lld)\n",
                probe.elapsed_ms(),
                probe.longest_ms(),
                view->cursor().line + 1);
    // VmHWM is the highest resident size so far, so it is read after the searches to take them in
    // as well.
    const qint64 hwm = status_kib("VmHWM:");
    // The status figures are in KiB. A growth of 10240 KiB on a 1 GiB file prints as 10.0 MiB and
    // 0.98%.
    std::printf("  peak resident memory    %9.1f MiB beyond the %.1f MiB before opening (%.2f%% of "
                "the file); the view reads with pread, so the page cache is not in it\n",
                double(hwm - rss_before) / 1024,
                double(rss_before) / 1024,
                100.0 * double(hwm - rss_before) * 1024 / double(view->file().size()));
    close_all(w);
}

void bench_one_line(EditorMain &w, const QString &path, int runs)
{
    std::printf("\n%s (%.1f MB, one line)\n",
                qPrintable(QFileInfo(path).fileName()),
                double(QFileInfo(path).size()) / 1e6);
    Opened best;
    // indexed_ms is left out because no index time is printed for these files.
    best.first_screen_ms = best.stall_ms = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        close_all(w);
        const Opened o = open(w, path);
        if (!o.view) {
            std::printf("  not opened in the large-file view\n");
            return;
        }
        best.first_screen_ms = std::min(best.first_screen_ms, o.first_screen_ms);
        best.stall_ms = std::min(best.stall_ms, o.stall_ms);
        best.view = o.view;
    }
    LargeFileView *view = best.view;
    std::printf("  first screen            %9.1f ms   longest stall %.1f ms\n",
                best.first_screen_ms,
                best.stall_ms);
    view->setFocus();
    const double end = best_of(runs, [&] {
        key(view, Qt::Key_Home);
        view->repaint();
        return timed_ms(view, [&] { key(view, Qt::Key_End); });
    });
    std::printf("  End                     %9.1f ms   (column %lld, scrolled to %d)\n",
                end,
                view->cursor().column,
                view->horizontalScrollBar()->value());

    // Edit: the normal editor, with its whole layout of the one line.
    QElapsedTimer t;
    t.start();
    // Emits the view's own signal, so whatever is connected to it runs as for a real request. The
    // view isn't used after this, since an editor is expected in its place.
    emit view->edit_requested(view);
    auto *ed = qobject_cast<CodeEditor *>(w.workspace().left()->currentWidget());
    if (!ed) {
        std::printf("  Edit did not open an editor\n");
        return;
    }
    // The text must be complete before the repaint, or the time would cover only part of the line.
    wait_for([ed] { return !ed->state().loading(); });
    ed->repaint();
    std::printf("  Edit, to the editor's first paint %9.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    ed->setFocus();
    ed->moveCursor(QTextCursor::End);
    // Each run adds one more x at the end of the line, so three runs leave it three characters
    // longer.
    const double typed = best_of(
        runs, [&] { return timed_ms(ed, [&] { key(ed, Qt::Key_X, {}, QStringLiteral("x")); }); });
    std::printf("  a key in the editor     %9.1f ms   (the normal editor lays the whole line out "
                "again)\n",
                typed);
    close_all(w);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and data go to a temporary folder, so the user's own neither affect the run nor
    // change. The variables must be set before anything reads them. Declared first, the folder is
    // removed only after the window and application are gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_largefile NEEDLE FILE...\n");
        return 2;
    }
    // RUNS set to 0 or to something that isn't a number gives 1: the loops need one pass to have a
    // view to measure.
    const int runs
        = qEnvironmentVariableIsSet("RUNS") ? std::max(1, qEnvironmentVariableIntValue("RUNS")) : 3;
    // The temporary QSettings writes its value when it is destroyed at the end of the statement,
    // before the window below is built.
    if (qEnvironmentVariableIsSet("LARGE_FILE_BYTES")) // smaller files for a quick try
        QSettings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"))
            .setValue(QStringLiteral("large_file_bytes"), qgetenv("LARGE_FILE_BYTES").toLongLong());
    EditorMain w;
    w.resize(1400, 900);
    // The window must be visible, since repaint does nothing on a hidden widget.
    w.show();
    const QByteArray needle = args.first().toUtf8();
    for (const QString &path : args.mid(1)) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // Only the first 1048576 bytes are examined, so a file whose first newline comes later is
        // also measured as one line.
        const bool one_line = !f.read(1 << 20).contains('\n');
        if (one_line)
            bench_one_line(w, path, runs);
        else
            bench_text(w, path, runs, needle);
    }
    return 0;
}
