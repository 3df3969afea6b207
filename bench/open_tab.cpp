// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Opening a large file into a tab until its first paint of the loaded text, against Qt's floor:
// a bare QPlainTextEdit that reads the same file, decodes it with Qt's decoder for its known
// encoding and paints once. Both times start before the file is read. One mode per process, so
// that the peak memory of each is its own. The platform is the caller's (offscreen when unset);
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON set, the timer starts once Qt's accessibility bridge is
// active, as a user with a screen reader or another assistive tool has it.
//
// Usage: bench_open_tab floor FILE QT_ENCODING_NAME | editor FILE | open FILE
//        (editor: a bare CodeEditor, no window)
// Prints "mode=... ms=... peak_mb=... start_mb=... stall_ms=... a11y=0|1", stall_ms being the
// longest gap of a 5 ms timer on the GUI thread while the file opened.
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "stallprobe.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTabWidget>

#include <cstdio>
#include <functional>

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

// Notes a paint of the viewport once `ready` holds: an editor that shows its tab before the
// text has arrived has not opened the file yet.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<bool()> ready)
        : _ready(std::move(ready))
    {}

    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && _ready())
            painted = true;
        return false;
    }

private:
    std::function<bool()> _ready;
};

void wait_for_paint(
    QWidget *viewport, std::function<bool()> ready = [] { return true; })
{
    PaintWatch watch(std::move(ready));
    viewport->installEventFilter(&watch);
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    viewport->removeEventFilter(&watch);
}

// Qt connects its accessibility bridge to the bus asynchronously, after the first events.
bool wait_for_accessibility()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return QAccessible::isActive();
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return QAccessible::isActive();
}

// What the bare widget can do at best: the whole file in one read, Qt's own decoder for the
// encoding the caller names (the floor knows it; detection is work of ours it does not do).
QString floor_read(const QString &path, const QString &encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(qPrintable(encoding));
    if (!decoder.isValid())
        qFatal("Qt has no decoder named %s", qPrintable(encoding));
    return decoder.decode(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const long base_kib = peak_kib();
    double ms = 0;
    StallProbe probe;
    bool accessible = false;
    if (mode == QLatin1String("floor")) {
        if (argc < 4)
            return 2;
        const QString encoding = QString::fromLocal8Bit(argv[3]);
        QPlainTextEdit edit;
        edit.resize(1200, 800);
        accessible = wait_for_accessibility();
        QElapsedTimer timer;
        timer.start();
        probe.start();
        edit.setPlainText(floor_read(path, encoding));
        edit.show();
        wait_for_paint(edit.viewport());
        probe.stop();
        ms = double(timer.nsecsElapsed()) / 1e6;
    } else if (mode == QLatin1String("editor")) {
        CodeEditor edit;
        edit.resize(1200, 800);
        accessible = wait_for_accessibility();
        QElapsedTimer timer;
        timer.start();
        probe.start();
        LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"));
        edit.setPlainText(loaded.text);
        loaded.text.clear();
        edit.show();
        wait_for_paint(edit.viewport());
        probe.stop();
        ms = double(timer.nsecsElapsed()) / 1e6;
    } else {
        EditorMain window;
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        accessible = wait_for_accessibility();
        QElapsedTimer timer;
        timer.start();
        probe.start();
        CodeEditor *ed = window.documents().open_in(window.workspace().left(), path);
        if (!ed)
            return 1;
        // A tab that loads in the background stays read-only until its text is complete.
        wait_for_paint(ed->viewport(),
                       [ed] { return !ed->isReadOnly() && !ed->document()->isEmpty(); });
        probe.stop();
        ms = double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("mode=%s ms=%.1f peak_mb=%.1f start_mb=%.1f stall_ms=%.1f a11y=%d\n",
                qPrintable(mode),
                ms,
                double(peak_kib()) / 1024.0,
                double(base_kib) / 1024.0,
                probe.longest_ms(),
                accessible ? 1 : 0);
    return 0;
}
