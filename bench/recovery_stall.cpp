// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// How long the GUI thread stalls while a large modified document is backed up for recovery:
// a 5 ms timer on the GUI thread records the longest gap between its ticks, from an edit until
// the backup that follows it is written. Once with the document left alone, once with a key
// typed at its start every 50 ms while the backup runs (the copy then follows the edits).
//
// Usage: bench_recovery [SIZE_MB]   (default 50)
#include "app/editormain.h"
#include "editor/codeeditor.h"
#include "recovery/recoverykeeper.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include "stallprobe.h"

#include <cstdio>
#include <cstdlib>

namespace {

void wait_for_backup(RecoveryKeeper &keeper)
{
    QEventLoop loop;
    QObject::connect(&keeper, &RecoveryKeeper::written, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, [] {
        std::fputs("no backup within two minutes\n", stderr);
        std::exit(1);
    });
    loop.exec();
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", data.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlin"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel Software"));
    const int size_mb = argc > 1 ? std::atoi(argv[1]) : 50;
    const qsizetype size = qsizetype(size_mb) * 1024 * 1024;

    QString text;
    text.reserve(size + 100);
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog, line %1\n").arg(i);

    EditorMain window;
    window.resize(1200, 800);
    window.show();
    RecoveryKeeper &keeper = window.recovery_keeper();
    CodeEditor *ed = window.workspace().new_tab(window.workspace().left(), std::move(text));
    wait_for_backup(keeper); // the first backup of the new document
    StallProbe meter;
    meter.start();
    settle(1000);
    const double baseline = meter.longest_ms();

    const auto measure = [&](bool typing) {
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [ed] {
            QTextCursor(ed->document()).insertText(QStringLiteral("k"));
        });
        QTextCursor cursor(ed->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("x")); // the edit the backup follows
        meter.start();
        if (typing)
            QTimer::singleShot(RecoveryKeeper::idle_ms, &typist, [&typist] { typist.start(50); });
        wait_for_backup(keeper);
        typist.stop();
        meter.stop();
        std::printf("%-34s longest GUI-thread stall %6.1f ms  (%d ticks of 5 ms; written "
                    "%.0f ms after the edit)\n",
                    typing ? "backup while typing at the start:" : "backup, document left alone:",
                    meter.longest_ms(),
                    meter.ticks(),
                    meter.elapsed_ms());
    };
    std::printf("%d MB document, %lld characters in %d lines\n",
                size_mb,
                static_cast<long long>(ed->document()->characterCount()),
                ed->document()->blockCount());
    std::printf("%-34s longest GUI-thread stall %6.1f ms  (1 s without a backup)\n",
                "idle window:",
                baseline);
    measure(false);
    measure(true);
    return 0;
}
