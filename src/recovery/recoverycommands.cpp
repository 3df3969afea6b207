// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/recoverycommands.h"

#include "documents/documentcommands.h"

#include "editor/codeeditor.h"
#include "recovery/recoverykeeper.h"
#include "tasks/documentbuild.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace {

// A plain-text document of `text` built on a worker (a 50 MB text takes seconds), while the
// window goes on painting. User input waits meanwhile: nothing may change the tabs that the
// restore is filling.
std::unique_ptr<QTextDocument> built_in_worker(QString text, const DocumentLook &look)
{
    // Filled by the worker and read here only after wait(), so the two threads never use it at the
    // same time.
    std::unique_ptr<QTextDocument> document;
    QThread *home = QThread::currentThread();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        document = build_plain_document(
            std::move(text), look, [](qsizetype, qsizetype) { return true; });
        // Must run on the worker: a QObject can only be pushed to another thread by the thread it
        // belongs to.
        document->moveToThread(home);
    }));
    QEventLoop loop;
    // Connected before the start so that the signal cannot be missed. The loop belongs to this
    // thread, so quit() arrives as a queued call and takes effect even if the worker finishes
    // before exec() begins.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while it still runs.
    worker->wait();
    finish_plain_document(*document);
    return document;
}

} // namespace

// `documents` may be null; then _restore() skips the check for files that changed after their
// backup.
RecoveryCommands::RecoveryCommands(CommandHost &host,
                                   RecoveryKeeper &keeper,
                                   DocumentCommands *documents)
    : _host(host)
    , _keeper(keeper)
    , _documents(documents)
{}

bool RecoveryCommands::find_left_work(QWidget *progress_parent)
{
    LongTask task(progress_parent ? progress_parent : _host.dialog_parent(),
                  tr("Reading the backups of unsaved work\u2026"));
    // The worker fills this local, and it replaces _left only when the task succeeds. A cancelled
    // reading thus leaves _left as it was.
    LeftBackups left;
    const QString root = _keeper.session().root();
    const QString own = _keeper.session().folder();
    if (!task.run_in_worker([&](LongTask &task) {
            left = LeftBackups::claim(root, own, [&task](qsizetype read, qsizetype total) {
                return task.report(read, total);
            });
        }))
        return false;
    _left = std::move(left);
    return !_left.empty();
}

// One line per backup, in the order claim() sorted them, so the unreadable ones are listed last.
QString RecoveryCommands::box_text(const LeftBackups &left)
{
    QStringList lines;
    for (const LeftBackups::Found &found : left.found()) {
        if (found.ok) {
            const backup_format::Header &header = found.backup.header;
            // Both values go into one arg() call, which replaces the markers in a single pass: a
            // "%2" inside a file name stays as it is. The time is stored in UTC and shown as local
            // time.
            lines.append(tr("%1 (backed up %2)")
                             .arg(CodeEditor::title_for(header.path, false),
                                  header.saved_at.toLocalTime().toString(
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        } else {
            lines.append(tr("%1 cannot be read (%2); the file is kept")
                             .arg(QFileInfo(found.file).fileName(), found.error));
        }
    }
    return tr("Vexlin did not close normally. Unsaved work was kept for:\n\n%1\n\nRestore the "
              "documents, discard the backups, or decide at the next start?")
        .arg(lines.join(QLatin1Char('\n')));
}

// Each answer empties _left, so a second call returns at once without asking.
void RecoveryCommands::offer_left_work()
{
    if (_left.empty())
        return;
    QMessageBox box(QMessageBox::Question,
                    tr("Recover Unsaved Work"),
                    box_text(_left),
                    QMessageBox::NoButton,
                    _host.dialog_parent());
    QPushButton *restore = box.addButton(tr("Restore"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton *later = box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    // Escape and closing the box count as Later, the answer that deletes nothing.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore) {
        // Must come before dispose(): restoring lets the keeper move the backup files into its own
        // session, and dispose() then deletes the old folders with whatever remains in them.
        _restore();
        _left.dispose();
    } else if (box.clickedButton() == discard) {
        _left.dispose();
    } else {
        _left.keep();
    }
}

// Runs in the order claim() sorted by, pane and then index, so the tabs of each pane are opened in
// their former sequence.
void RecoveryCommands::_restore()
{
    Workspace &workspace = _host.workspace();
    const bool dark = _host.settings().dark_mode;
    for (const LeftBackups::Found &found : _left.found()) {
        if (!found.ok)
            continue;
        const backup_format::Header &header = found.backup.header;
        // Any pane value other than 1 goes to the left.
        QTabWidget *pane = header.pane == 1 ? workspace.right() : workspace.left();
        if (pane == workspace.right())
            workspace.set_compare_mode(CompareMode::Compare);
        CodeEditor *ed = workspace.new_tab(pane);
        // Comes first, because the cursor position and the modified flag set below belong to the
        // new document. The look is taken from the document being replaced.
        ed->replace_document(built_in_worker(found.backup.text, DocumentLook::of(*ed->document())));
        ed->state().set_path(header.path);
        ed->state().set_encoding(header.encoding);
        ed->state().set_opened_encoding(header.opened_encoding);
        // A backup does not say whether the file had a mark; one of these identifiers used to
        // come only from a mark, so the save keeps writing it.
        ed->state().set_opened_mark(byte_order_mark_of(header.opened_encoding));
        ed->state().set_file_line_endings(header.file_line_endings);
        ed->state().set_line_ending(header.line_ending, header.line_ending_chosen);
        ed->set_mode(header.mode, dark);
        QTextCursor cursor = ed->textCursor();
        // characterCount() includes the final paragraph separator, so the last valid position is
        // one less: for "abc" it is 4 - 1 = 3, and a stored cursor of 10 ends up at 3. An empty
        // document gives 0.
        cursor.setPosition(qBound(0, header.cursor, ed->document()->characterCount() - 1));
        ed->setTextCursor(cursor);
        // Must come before adopt(). The change of the flag makes the keeper mark the document
        // dirty, and adopt() clears that again once the old file serves as its backup.
        ed->document()->setModified(true);
        _keeper.adopt(ed, found.file);
        // The text never saw a version of its file written after the backup.
        const QFileInfo file(header.path);
        // An untitled document has an empty path and fails isFile(). The two times are compared as
        // instants, so local time against UTC does not matter: a file written at 12:05 counts as
        // newer than a backup of 12:00.
        if (_documents && file.isFile() && file.lastModified() > header.saved_at)
            _documents->mark_file_unseen(ed);
    }
}
