// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "diskwatch/documentwatcher.h"

#include "diskwatch/documentreload.h"
#include "documents/documenttext.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <utility>

namespace {

// Writers seldom change a file in one step (truncate, then write; write, then rename): a short
// pause lets them finish, so that one change is one look and a half-written file is rarely read.
constexpr int settle_ms = 100;
// A file replaced by moving the old one aside first is missing for as long as the writer needs
// to write the new one.
constexpr int second_look_ms = 1000;

QString folder_of(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

DocumentWatcher::DocumentWatcher(CommandHost &host)
    : _host(host)
{
    _settle.setSingleShot(true);
    _settle.setInterval(settle_ms);
    _second_look.setSingleShot(true);
    _second_look.setInterval(second_look_ms);
    // A coarse timer may fire a little early, and the file would then look missing too briefly.
    _second_look.setTimerType(Qt::PreciseTimer);
    _clock.start();
    connect(&_settle, &QTimer::timeout, this, &DocumentWatcher::_check_noted);
    connect(&_second_look, &QTimer::timeout, this, [this] {
        for (auto it = _gone.cbegin(); it != _gone.cend(); ++it)
            _noted.insert(it.key());
        _check_noted();
    });
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentWatcher::_note);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, &DocumentWatcher::_note_folder);
    // Every tab that appears, moves or changes its path or modified state is retitled.
    connect(&host.workspace(), &Workspace::title_changed, this, &DocumentWatcher::_follow);
}

void DocumentWatcher::set_writing(CodeEditor *ed, bool writing)
{
    auto it = _records.find(ed);
    if (it == _records.end() || it->writing == writing)
        return;
    it->writing = writing;
    // Another program may have written meanwhile.
    if (!writing)
        _note(it->path);
}

void DocumentWatcher::adopt(CodeEditor *ed, const FileStamp &stamp)
{
    const QString path = ed->state().path();
    auto it = _records.find(ed);
    if (it == _records.end() || path.isEmpty())
        return;
    const QString old = std::exchange(it->path, path);
    it->stamp = stamp;
    it->writing = false;
    // A save by rename leaves the watch on the old file.
    _arm(path);
    if (old != path)
        _drop_if_unused(old);
    // A file that changed while it loaded is looked at now that its text is in.
    if (!(file_stamp(path) == stamp))
        _note(path);
}

bool DocumentWatcher::may_overwrite(CodeEditor *ed)
{
    const auto it = _records.constFind(ed);
    if (it == _records.constEnd() || it->path != ed->state().path())
        return true;
    const FileStamp now = file_stamp(it->path);
    if (!now.exists || now == it->stamp)
        return true;
    return ask_overwrite(it->path);
}

bool DocumentWatcher::ask_overwrite(const QString &path)
{
    QMessageBox box(QMessageBox::Warning,
                    tr("Overwrite Changed File"),
                    tr("%1 was changed by another program since it was last opened or saved "
                       "here.\n\nOverwrite it with your version?")
                        .arg(CodeEditor::title_for(path, false)),
                    QMessageBox::NoButton,
                    _host.dialog_parent());
    QPushButton *overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    _show(box);
    return box.clickedButton() == overwrite;
}

// Starts, moves or ends the watch of `ed`'s file when its path is new to the watcher.
void DocumentWatcher::_follow(CodeEditor *ed)
{
    const QString path = ed->state().path();
    auto it = _records.find(ed);
    const QString old = it != _records.end() ? it->path : QString();
    if (old == path)
        return;
    if (it == _records.end()) {
        connect(ed, &QObject::destroyed, this, [this, ed] {
            _reloads.remove(ed);
            const QString gone = _records.take(ed).path;
            _drop_if_unused(gone);
        });
    }
    _records.insert(ed, {path, file_stamp(path)});
    if (!path.isEmpty())
        _arm(path);
    _drop_if_unused(old);
}

// Points the watch at the file now at `path`: a file replaced by rename is a new file, and a
// watch stays with the old one.
void DocumentWatcher::_arm(const QString &path)
{
    if (_watcher.files().contains(path))
        _watcher.removePath(path);
    if (QFileInfo(path).isFile() && _watcher.addPath(path))
        _missing.remove(path);
    else
        _missing.insert(path);
    _watch_folders();
}

void DocumentWatcher::_drop_if_unused(const QString &path)
{
    if (path.isEmpty())
        return;
    for (const Record &record : std::as_const(_records)) {
        if (record.path == path)
            return;
    }
    if (_watcher.files().contains(path))
        _watcher.removePath(path);
    _missing.remove(path);
    _gone.remove(path);
    _watch_folders();
}

// A file that is missing (deleted, or not written yet) has no watch of its own; its folder
// tells when it comes back.
void DocumentWatcher::_watch_folders()
{
    QSet<QString> wanted;
    for (const QString &path : std::as_const(_missing)) {
        const QString folder = folder_of(path);
        if (QFileInfo(folder).isDir())
            wanted.insert(folder);
    }
    const QStringList watched = _watcher.directories();
    for (const QString &folder : watched) {
        if (!wanted.contains(folder))
            _watcher.removePath(folder);
    }
    for (const QString &folder : std::as_const(wanted)) {
        if (!watched.contains(folder))
            _watcher.addPath(folder);
    }
}

void DocumentWatcher::_note(const QString &path)
{
    _noted.insert(path);
    if (!_settle.isActive())
        _settle.start();
}

void DocumentWatcher::_note_folder(const QString &folder)
{
    for (const QString &path : std::as_const(_missing)) {
        if (folder_of(path) == folder)
            _note(path);
    }
}

void DocumentWatcher::_check_noted()
{
    const QSet<QString> paths = std::exchange(_noted, {});
    for (const QString &path : paths)
        _check(path);
}

void DocumentWatcher::_check(const QString &path)
{
    _arm(path);
    const FileStamp now = file_stamp(path);
    // Missing for the whole second look, not merely at an earlier look: a change in the folder
    // (the new file written beside it) brings a look sooner.
    const auto gone = _gone.constFind(path);
    const bool gone_before = gone != _gone.cend() && _clock.elapsed() - *gone >= second_look_ms;
    bool look_again = false;
    QList<QPointer<CodeEditor>> editors;
    for (CodeEditor *ed : _host.workspace().editors()) {
        if (ed->state().path() == path && _records.contains(ed))
            editors.append(ed);
    }
    // A box below runs its own event loop: an editor may close and records may change.
    for (const QPointer<CodeEditor> &ed : std::as_const(editors)) {
        if (!ed || !_records.contains(ed) || _records.value(ed).path != path)
            continue;
        // Its text is still on its way, its own save is writing, or a reload runs; adopt() or
        // the reload looks again when that is done.
        if (ed->state().loading() || _records.value(ed).writing || _reloads.contains(ed))
            continue;
        const DiskCheck check{
            _records.value(ed).stamp, now, ed->document()->isModified(), _box_open, gone_before};
        switch (disk_reaction(check)) {
        case DiskReaction::None:
            break;
        case DiskReaction::Reload:
            _reload(ed);
            break;
        case DiskReaction::Ask:
            _ask(ed);
            break;
        case DiskReaction::Defer:
            _deferred.insert(path);
            break;
        case DiskReaction::Recheck:
            look_again = true;
            break;
        case DiskReaction::MarkDeleted:
            _records[ed].stamp = now;
            _mark_deleted(ed);
            break;
        }
    }
    if (look_again) {
        if (!_gone.contains(path))
            _gone.insert(path, _clock.elapsed());
        _second_look.start();
    } else {
        _gone.remove(path);
    }
}

// Reads the file as File > Open does, on a worker; _reloaded() puts its text in.
void DocumentWatcher::_reload(CodeEditor *ed)
{
    const QString path = ed->state().path();
    // Taken before the read: a change made while reading shows as a change afterwards.
    const FileStamp stamp = file_stamp(path);
    auto *reload = new DocumentReload(
        ed->document(),
        path,
        DocumentReload::Options{_host.settings().default_encoding, _host.memory_free()},
        ed);
    connect(reload, &DocumentReload::finished, this, [this, ed] { _reloaded(ed); });
    _reloads.insert(ed, {reload, stamp});
    reload->start();
}

// Puts the file's text in as one undoable step that changes only what differs.
void DocumentWatcher::_reloaded(CodeEditor *ed)
{
    const auto it = _reloads.find(ed);
    if (it == _reloads.end())
        return;
    DocumentReload *reload = it->reload;
    const QString path = ed->state().path();
    // The user's edit wins: the file is looked at again, now as a change under unsaved work.
    if (reload->edited()) {
        _end_reload(ed);
        _note(path);
        return;
    }
    const LoadedText &loaded = reload->result();
    _records[ed].stamp = it->stamp;
    if (!loaded.ok) {
        _end_reload(ed);
        // The text no longer matches any file: closing must ask.
        ed->document()->setModified(true);
        QMessageBox box(QMessageBox::Critical,
                        tr("Open Error"),
                        loaded.error,
                        QMessageBox::Ok,
                        _host.dialog_parent());
        _show(box);
        return;
    }
    // A touch or a change of permissions alone changes nothing the user could undo.
    if (reload->change().same_plain && loaded.encoding == ed->state().encoding()) {
        ed->state().set_reading_loss(loaded.loss);
        _end_reload(ed);
        ed->document()->setModified(false);
        return;
    }
    const int position = ed->textCursor().position();
    const int scrolled = ed->verticalScrollBar()->value();
    connect(reload, &DocumentReload::applied, this, [this, ed, reload, position, scrolled, path] {
        ed->state().set_loading(false);
        QTextCursor cursor = ed->textCursor();
        cursor.setPosition(qMin(position, ed->document()->characterCount() - 1));
        ed->setTextCursor(cursor);
        ed->verticalScrollBar()->setValue(scrolled);
        ed->state().set_encoding(reload->result().encoding);
        ed->state().set_opened_encoding(reload->result().encoding);
        ed->state().set_reading_loss(reload->result().loss);
        ed->state().set_opened_mark(reload->result().mark);
        ed->state().read_line_endings(reload->result().line_endings,
                                      _host.settings().keep_line_endings);
        ed->document()->setModified(false);
        _end_reload(ed);
        _host.show_status(
            tr("Reloaded %1: it changed on disk").arg(CodeEditor::title_for(path, false)), 4000);
    });
    // A large change goes in over a while: the tab takes no edits and no commands meanwhile.
    ed->state().set_loading(true);
    reload->apply();
}

// The reload of `ed` has ended; a change of the file since it was read is looked at now.
void DocumentWatcher::_end_reload(CodeEditor *ed)
{
    const auto it = _reloads.find(ed);
    if (it == _reloads.end())
        return;
    // Perhaps inside a signal of the reload: it goes once that is over.
    if (it->reload)
        it->reload->deleteLater();
    const FileStamp stamp = it->stamp;
    _reloads.erase(it);
    const QString path = ed->state().path();
    if (!(file_stamp(path) == stamp))
        _note(path);
}

void DocumentWatcher::_ask(CodeEditor *ed)
{
    const QString path = ed->state().path();
    QMessageBox box(QMessageBox::Question,
                    tr("File Changed on Disk"),
                    tr("%1 was changed by another program.\n\nReload it and lose your changes, "
                       "or keep your version?")
                        .arg(CodeEditor::title_for(path, false)),
                    QMessageBox::NoButton,
                    _host.dialog_parent());
    QPushButton *reload = box.addButton(tr("Reload"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(tr("Keep Mine"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    QPointer<CodeEditor> guard(ed);
    _show(box);
    if (!guard || !_records.contains(guard) || _records.value(guard).path != path)
        return;
    if (box.clickedButton() == reload)
        _reload(guard);
    else // the user has seen the file as it is now: the next save may replace it
        _records[guard].stamp = file_stamp(path);
}

void DocumentWatcher::_mark_deleted(CodeEditor *ed)
{
    ed->document()->setModified(true);
    _host.show_status(
        tr("%1 was deleted on disk").arg(CodeEditor::title_for(ed->state().path(), false)), 6000);
}

// Changes that arrive while the box is open are looked at once it is answered, against what
// the answer made of the document: several changes give one question.
int DocumentWatcher::_show(QMessageBox &box)
{
    const bool nested = std::exchange(_box_open, true);
    const int result = box.exec();
    _box_open = nested;
    if (!_box_open && !_deferred.isEmpty()) {
        _noted.unite(std::exchange(_deferred, {}));
        _settle.start();
    }
    return result;
}
