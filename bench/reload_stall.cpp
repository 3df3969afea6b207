// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// The longest GUI-thread stall while a large file that another program changed is reloaded into
// its unmodified tab, and while a start finds a large backup left by a crash and restores it.
// A 5 ms timer on the GUI thread records the longest gap between its ticks (StallProbe):
//  - reload, one line changed: from the moment the file has been replaced until the reload is
//    one more undo step of the document;
//  - reload, every line changed: the same, and the undo that takes it back;
//  - start-up up to the recovery box: reading and checking the backups, until the box shows;
//  - Restore: from the click until the restored tab holds its text.
//
// Usage: bench_reload [SIZE_MB]   (default 50: about 1,000,000 lines)
#include "app/editormain.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "recovery/backupformat.h"
#include "recovery/recoverysession.h"
#include "stallprobe.h"
#include "workspace/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QSysInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// A tree whose tabs fill synchronously has no loading state.
template<typename Editor>
bool still_loading(Editor *ed)
{
    if constexpr (requires { ed->state().loading(); })
        return ed->state().loading();
    else
        return false;
}

// Runs the event loop until `done` holds; a bench that never gets there says so and ends.
void run_until(const std::function<bool()> &done, const char *what)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(300000, &loop, [what] {
        std::fprintf(stderr, "gave up waiting for %s\n", what);
        std::exit(1);
    });
    if (!done())
        loop.exec();
}

// 52 bytes a line, so that 50 MB is about a million lines.
QByteArray lines_text(qsizetype size, bool upper)
{
    QByteArray text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i) {
        text += upper ? "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG "
                      : "The quick brown fox jumps over the lazy dog ";
        text += QByteArray::number(i).rightJustified(7, '0');
        text += '\n';
    }
    return text;
}

void replace_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void report(const char *what, const StallProbe &probe)
{
    std::printf("%-36s longest GUI-thread stall %8.1f ms  (ended at %.0f of %.0f ms)\n",
                what,
                probe.longest_ms(),
                probe.longest_ended_at_ms(),
                probe.elapsed_ms());
}

CodeEditor *
measure_reload(EditorMain &window, const QString &path, const QByteArray &now, const char *what)
{
    CodeEditor *ed = window.documents().open_in(window.workspace().left(), path);
    run_until([ed] { return !still_loading(ed); }, "the file to open");
    QTextDocument *document = ed->document();
    const int steps = document->availableUndoSteps();
    // Written before the probe starts: the write is the other program's time, not ours. The
    // watcher hears of it from the event loop.
    replace_file(path, now);
    StallProbe probe;
    probe.start();
    // A large change goes in over a while, the tab loading meanwhile.
    run_until(
        [&] {
            return ed->document() == document && document->availableUndoSteps() > steps
                   && !still_loading(ed);
        },
        "the reload");
    probe.stop();
    report(what, probe);
    if (ed->document()->characterCount() - 1 != now.size())
        std::printf("    the reloaded text has the wrong length\n");
    return ed;
}

// Closes `ed`'s tab without a question and waits until the editor, and its watch, are gone.
void close_unasked(EditorMain &window, CodeEditor *ed)
{
    ed->document()->setModified(false);
    const QPointer<CodeEditor> editor = ed;
    QTabWidget *pane = window.workspace().left();
    window.documents().close_tab(pane, pane->indexOf(ed));
    run_until([&] { return !editor; }, "the tab to close");
}

// A run that ended without closing, holding one backup of `text`.
void leave_backup(const QString &text)
{
    const QString folder = QDir(RecoverySession::default_root()).filePath(QStringLiteral("dead"));
    QDir().mkpath(folder);
    QFile lock(RecoverySession::lock_of(folder));
    if (!lock.open(QIODevice::WriteOnly))
        std::exit(1);
    lock.write("2147483646\nvexlin\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    backup_format::Header header;
    header.encoding = QStringLiteral("utf-8");
    header.mode = QStringLiteral("Plain Text");
    header.saved_at = QDateTime::currentDateTimeUtc();
    QFile out(QDir(folder).filePath(QStringLiteral("1.vxrec")));
    if (!out.open(QIODevice::WriteOnly) || !backup_format::write(out, header, {text}))
        std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", data.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlin"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel Software"));
    const int size_mb = argc > 1 ? std::atoi(argv[1]) : 50;
    const qsizetype size = qsizetype(size_mb) * 1024 * 1024;

    const QByteArray original = lines_text(size, false);
    QByteArray one_line = original;
    one_line.replace(original.size() / 2 - original.size() / 2 % 52, 3, "THE");
    const QByteArray throughout = lines_text(size, true);
    std::printf(
        "%d MB file of %lld lines\n", size_mb, static_cast<long long>(original.count('\n')));

    EditorMain window;
    window.resize(1200, 800);
    window.show();
    const QString path = data.filePath(QStringLiteral("large.txt"));
    replace_file(path, original);
    // One tab at a time: each tab of a changed file reloads.
    close_unasked(window, measure_reload(window, path, one_line, "reload, one line changed:"));
    replace_file(path, original);
    CodeEditor *reloaded = measure_reload(window, path, throughout, "reload, every line changed:");
    // The user takes that reload back: one step of Qt's own undo, on the GUI thread.
    StallProbe undo;
    undo.start();
    reloaded->undo();
    undo.stop();
    if (!reloaded->document()->firstBlock().text().startsWith(QLatin1String("The quick")))
        std::printf("    the undo did not bring the old text back\n");
    report("Ctrl+Z of that reload:", undo);
    close_unasked(window, reloaded);

    const QString backup_text = QString::fromLatin1(original);
    leave_backup(backup_text);
    StallProbe to_box;
    StallProbe restore;
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (asked || !box || box->windowTitle() != QLatin1String("Recover Unsaved Work"))
            return;
        asked = true;
        to_box.stop();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Restore")) {
                restore.start();
                button->click();
            }
        }
    });
    answer.start(1);
    const int tabs = window.workspace().editors().size();
    to_box.start();
    if (!window.find_left_work()) {
        std::fputs("the backup was not found\n", stderr);
        return 1;
    }
    window.offer_left_work();
    run_until(
        [&] {
            const QList<CodeEditor *> editors = window.workspace().editors();
            return editors.size() > tabs && !still_loading(editors.last())
                   && editors.last()->document()->characterCount() - 1 == backup_text.size();
        },
        "the restored tab");
    restore.stop();
    report("start-up up to the recovery box:", to_box);
    report("Restore:", restore);
    return 0;
}
