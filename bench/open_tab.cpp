// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Opening a large file into a tab until its first paint, against Qt's floor: a bare
// QPlainTextEdit given the same final text and painted once. One mode per process, so that the
// peak memory of each is its own.
//
// Usage: bench_open_tab floor|editor|open FILE   (editor: a bare CodeEditor, no window)
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "editor/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>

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

class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void wait_for_paint(QWidget *viewport)
{
    PaintWatch watch;
    viewport->installEventFilter(&watch);
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    viewport->removeEventFilter(&watch);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const long base_kib = peak_kib();
    double ms = 0;
    if (mode == QLatin1String("floor")) {
        LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"));
        QPlainTextEdit edit;
        edit.resize(1200, 800);
        QElapsedTimer timer;
        timer.start();
        edit.setPlainText(loaded.text);
        loaded.text.clear();
        edit.show();
        wait_for_paint(edit.viewport());
        ms = double(timer.nsecsElapsed()) / 1e6;
    } else if (mode == QLatin1String("editor")) {
        LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"));
        CodeEditor edit;
        edit.resize(1200, 800);
        QElapsedTimer timer;
        timer.start();
        edit.setPlainText(loaded.text);
        loaded.text.clear();
        edit.show();
        wait_for_paint(edit.viewport());
        ms = double(timer.nsecsElapsed()) / 1e6;
    } else {
        EditorMain window;
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        CodeEditor *ed = window.documents().open_in(window.workspace().left(), path);
        if (!ed)
            return 1;
        wait_for_paint(ed->viewport());
        ms = double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("%s %.1f ms peak %.1f MB (start %.1f MB)\n",
                qPrintable(mode),
                ms,
                double(peak_kib()) / 1024.0,
                double(base_kib) / 1024.0);
    return 0;
}
