// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// The everyday commands on a 1,000,000-line (about 50 MB) document opened through the window,
// with a stall probe on the GUI thread: Save, Select All and Copy, Word Wrap on and off, zoom,
// Undo, and closing the tab. These are not long commands, but a user runs them on any file, and
// each one that holds the window for long is one to look at.
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include "dialoganswerer.h"
#include "stallprobe.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <cstdio>

namespace {

// Runs `command` from the event loop, as a menu would, and returns the longest stall from its
// start until the loop has been idle for a few ticks after it.
template<typename F>
void measure(const char *name, F &&command)
{
    StallProbe probe;
    probe.start();
    bool done = false;
    QTimer::singleShot(0, [&] {
        command();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int ticks = probe.ticks();
    while (probe.ticks() < ticks + 4)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    std::printf("  %-36s longest stall %8.1f ms   total %8.1f ms\n",
                name,
                probe.longest_ms(),
                probe.elapsed_ms());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = qEnvironmentVariableIntValue("LINES_COUNT") > 0
                          ? qEnvironmentVariableIntValue("LINES_COUNT")
                          : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < lines; ++i)
            file.write(QStringLiteral("plain line number %1 with a few more words to fill\n")
                           .arg(i)
                           .toUtf8());
    }
    EditorMain w;
    w.resize(1200, 800);
    w.show();
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    while (ed->state().loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%d lines, %.1f MB\n", lines, double(QFile(path).size()) / 1e6);
    DialogAnswerer answerer;
    const auto act = [&w](const char *id) {
        w.action(QString::fromLatin1(id))->trigger();
    };

    measure("type a key", [&] { QTest::keyClick(ed, Qt::Key_X); });
    measure("Save", [&] { act("save_act"); });
    measure("Select All", [&] { act("select_all_act"); });
    measure("Copy (all)", [&] { act("copy_act"); });
    measure("Undo (the key)", [&] {
        ed->moveCursor(QTextCursor::Start);
        act("undo_act");
    });
    measure("Word Wrap on", [&] { act("word_wrap_act"); });
    measure("Word Wrap off", [&] { act("word_wrap_act"); });
    measure("Zoom In", [&] { act("zoom_in_act"); });
    measure("Zoom Out", [&] { act("zoom_out_act"); });
    measure("Go to the end (Ctrl+End)",
            [&] { QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier); });
    answerer.answer(QStringLiteral("Discard"));
    measure("type, then Close (Discard)", [&] {
        QTest::keyClick(ed, Qt::Key_Y);
        act("close_tab_act");
    });
    return 0;
}
