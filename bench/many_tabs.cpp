// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// What adding one more tab costs with many tabs open: a hand-off of TABS missing paths (each an
// empty tab bearing its path) into a shown window, timed by batches of 100 tabs; the first
// batch is the reference. Prints the ratio of the last batch to the first.
#include "app/editormain.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // The window's settings and recovery folder go to a folder of this run, not the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int asked = qEnvironmentVariableIntValue("TABS");
    const int tabs = qMax(200, asked > 0 ? asked : 2000);
    constexpr int batch = 100;
    QTemporaryDir dir;
    EditorMain w;
    w.show();
    QApplication::processEvents();
    double first_ms = 0;
    double last_ms = 0;
    for (int done = 0; done < tabs; done += batch) {
        QStringList paths;
        for (int i = done; i < done + batch; ++i)
            paths.append(dir.filePath(QStringLiteral("missing-%1.txt").arg(i)));
        QElapsedTimer timer;
        timer.start();
        w.receive_handoff(paths);
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (done == 0)
            first_ms = ms;
        last_ms = ms;
        if ((done / batch) % 10 == 0 || done + batch >= tabs)
            std::printf("tabs %5d..%5d: %8.2f ms per 100 tabs\n", done, done + batch, ms);
    }
    std::printf(
        "per-tab cost with %d open / with 0 open: %.1fx\n", tabs - batch, last_ms / first_ms);
    return 0;
}
