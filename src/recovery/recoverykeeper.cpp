// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/recoverykeeper.h"

#include "editor/codeeditor.h"
#include "recovery/backupformat.h"
#include "tasks/documentsnapshot.h"
#include "workspace/workspace.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextDocument>

namespace {

// A slice of copying stays well under the 50 ms that typing notices.
constexpr qint64 slice_budget_ns = 4'000'000;

// The system's reason when the backup could not be written whole, else empty. Unbuffered, so
// that every write reports its own failure: QSaveFile ignores a failed flush on commit.
QString
write_backup(const QString &file, const backup_format::Header &header, QList<QString> pieces)
{
    // QTextDocument separates its blocks with U+2029. Replacing it with LF exchanges one unit for
    // one, so the length and the stored cursor position still fit the text.
    for (QString &piece : pieces) {
        for (QChar &c : piece) {
            if (c == QChar::ParagraphSeparator)
                c = QLatin1Char('\n');
        }
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so the previous
    // backup survives until the new one is complete.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return out.errorString();
    if (!backup_format::write(out, header, pieces)) {
        // Read before cancelWriting(), so that the text is that of the failed write.
        QString reason = out.errorString();
        out.cancelWriting();
        return reason;
    }
    return out.commit() ? QString() : out.errorString();
}

} // namespace

RecoveryKeeper::RecoveryKeeper(Workspace &workspace, const QString &root, QObject *parent)
    : QObject(parent)
    , _workspace(workspace)
    , _session(root)
{
    // One thread makes the writer a queue: jobs run in the order they were started. _forget()
    // relies on this to remove a file only after earlier writes of it.
    _writer.setMaxThreadCount(1);
    // Without a session nothing is connected and no editor is watched, so the keeper stays idle
    // and file_of() gives an empty path.
    if (!_session.start())
        return;
    // _idle starts again with each edit, while _longest runs on from the first one. Backups
    // therefore come in a pause, or after longest_ms of typing without one.
    _idle.setSingleShot(true);
    _idle.setInterval(idle_ms);
    _longest.setSingleShot(true);
    _longest.setInterval(longest_ms);
    _slicer.setSingleShot(true);
    // An interval of zero runs one slice per turn of the event loop, so input and painting get
    // their turn between slices.
    _slicer.setInterval(0);
    connect(&_idle, &QTimer::timeout, this, &RecoveryKeeper::_back_up_dirty);
    connect(&_longest, &QTimer::timeout, this, &RecoveryKeeper::_back_up_dirty);
    connect(&_slicer, &QTimer::timeout, this, &RecoveryKeeper::_slice);
    _retry.setSingleShot(true);
    _retry.setInterval(retry_ms);
    connect(&_retry, &QTimer::timeout, this, &RecoveryKeeper::_back_up_dirty);
    connect(&workspace, &Workspace::editor_attached, this, &RecoveryKeeper::_watch);
    connect(
        &workspace, &Workspace::changes_discarded, this, [this](CodeEditor *ed) { _forget(ed); });
    for (CodeEditor *ed : workspace.editors())
        _watch(ed);
}

RecoveryKeeper::~RecoveryKeeper()
{
    // Waits for queued jobs as well as the running one. Documents that are still dirty or only
    // partly copied are not written here.
    _writer.waitForDone();
}

// The id stays the same as long as the editor is watched, so its backups replace each other in one
// file.
QString RecoveryKeeper::file_of(CodeEditor *ed) const
{
    const auto doc = _docs.constFind(ed);
    return doc == _docs.cend() || !_session.started() ? QString() : _session.file_for(doc->id);
}

void RecoveryKeeper::adopt(CodeEditor *ed, const QString &file)
{
    const QString own = file_of(ed);
    // QFile::rename() does not overwrite: if the editor already has a backup of its own, this
    // fails and the document stays dirty.
    if (own.isEmpty() || !QFile::rename(file, own))
        return; // stays dirty: the next round writes it
    _docs[ed].dirty = false;
}

void RecoveryKeeper::end_session()
{
    if (!_session.started())
        return;
    // Signals are cut first, so that nothing below can start a new round of backups.
    disconnect(&_workspace, nullptr, this, nullptr);
    for (auto it = _docs.cbegin(); it != _docs.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    // The connections from the editors' states and documents remain, but _touch() and _forget()
    // find no entry and return.
    _docs.clear();
    _idle.stop();
    _longest.stop();
    _slicer.stop();
    _retry.stop();
    _cancel_snapshot(_copying);
    _queue.clear();
    // Writes already queued must end before the session does, or they could put files back after
    // it.
    _writer.waitForDone();
    _session.end();
}

void RecoveryKeeper::_watch(CodeEditor *ed)
{
    if (!ed || !_session.started())
        return;
    // The connections are made once per editor. An editor attached again only gets the _touch()
    // below, as its pane or index, which the header records, may have changed.
    if (!_docs.contains(ed)) {
        _docs.insert(ed, Doc{_next_id++, false});
        _follow_document(ed);
        // A load or a comparison hands the editor a new document: the copy of the old one
        // stops, and the new one is followed.
        connect(ed, &CodeEditor::document_replaced, this, [this, ed] {
            _cancel_snapshot(ed);
            _follow_document(ed);
            _touch(ed);
        });
        connect(&ed->state(), &DocumentState::path_changed, this, [this, ed] { _touch(ed); });
        connect(&ed->state(), &DocumentState::encoding_changed, this, [this, ed] { _touch(ed); });
        connect(&ed->state(), &DocumentState::mode_changed, this, [this, ed] { _touch(ed); });
        connect(
            &ed->state(), &DocumentState::line_endings_changed, this, [this, ed] { _touch(ed); });
        // By now the CodeEditor part is already destroyed, so the pointer serves only as a key,
        // and the entry is erased with it.
        connect(ed, &QObject::destroyed, this, [this](QObject *gone) { _forget(gone, true); });
    }
    _touch(ed); // new, or moved to another place
}

void RecoveryKeeper::_follow_document(CodeEditor *ed)
{
    QTextDocument *document = ed->document();
    connect(document, &QTextDocument::contentsChanged, this, [this, ed] { _touch(ed); });
    connect(document, &QTextDocument::modificationChanged, this, [this, ed](bool modified) {
        if (modified)
            _touch(ed);
        else
            _forget(ed); // saved, or undone back to the saved text
    });
}

// Unmodified documents are ignored, so opening a file or moving its tab writes no backup.
void RecoveryKeeper::_touch(CodeEditor *ed)
{
    auto doc = _docs.find(ed);
    if (doc == _docs.end() || !ed->document()->isModified())
        return;
    doc->dirty = true;
    _idle.start();
    if (!_longest.isActive())
        _longest.start();
}

// Saved, discarded or gone: its backup goes, after any write of it still queued.
void RecoveryKeeper::_forget(QObject *ed, bool gone)
{
    auto doc = _docs.find(ed);
    if (doc == _docs.end())
        return;
    doc->dirty = false;
    // Stops a copy under way before the removal is queued; otherwise its write would come later
    // and bring the file back.
    _cancel_snapshot(ed);
    const QString file = _session.file_for(doc->id);
    // Clears an earlier failure of this document, which no longer needs a backup.
    _note_result(doc->id, QString());
    if (gone)
        _docs.erase(doc);
    _writer.start([file] { QFile::remove(file); });
}

void RecoveryKeeper::_back_up_dirty()
{
    _idle.stop();
    _longest.stop();
    for (auto it = _docs.begin(); it != _docs.end(); ++it) {
        if (!it->dirty)
            continue;
        // Cleared when the copy is queued, not when it is written, so an edit made in between sets
        // it again and leads to another round.
        it->dirty = false;
        auto *ed = static_cast<CodeEditor *>(it.key());
        if (_copying == ed || _queue.contains(ed))
            continue; // the copy under way follows the edits
        _queue.append(ed);
    }
    if (!_queue.isEmpty())
        _slicer.start();
}

// Copies one document at a time, at most one slice per call. With the 4 ms budget, a copy that
// needs 10 ms takes about three calls.
void RecoveryKeeper::_slice()
{
    if (!_snapshot) {
        // An editor destroyed while it waited has become a null QPointer, and the loop passes over
        // it.
        while (!_queue.isEmpty() && !_copying)
            _copying = _queue.takeFirst();
        if (!_copying)
            return;
        _snapshot = std::make_unique<DocumentSnapshot>(_copying->document());
    }
    if (_snapshot->copy_for(slice_budget_ns)) {
        QList<QString> pieces = _snapshot->take_pieces();
        _snapshot.reset();
        _finish_snapshot(std::move(pieces));
    }
    if (_snapshot || !_queue.isEmpty())
        _slicer.start();
}

void RecoveryKeeper::_finish_snapshot(QList<QString> pieces)
{
    // Frees _copying first, so that the next slice can take another editor whichever way this
    // method ends.
    CodeEditor *ed = std::exchange(_copying, nullptr);
    const auto doc = _docs.constFind(ed);
    QTabWidget *pane = _workspace.pane_of(ed);
    // The document may have been saved or left its pane during the copying; the copy is then
    // dropped.
    if (!ed || !pane || doc == _docs.cend() || !ed->document()->isModified())
        return;
    backup_format::Header header;
    header.path = ed->state().path();
    header.encoding = ed->state().encoding();
    header.opened_encoding = ed->state().opened_encoding();
    header.mode = ed->state().mode_name();
    header.file_line_endings = ed->state().file_line_endings();
    header.line_ending = ed->state().line_ending();
    header.line_ending_chosen = ed->state().line_ending_chosen();
    // The same values that RecoveryCommands::_restore() reads: 1 is the right pane, 0 the left.
    header.pane = pane == _workspace.right() ? 1 : 0;
    header.index = pane->indexOf(ed);
    header.cursor = ed->textCursor().position();
    header.saved_at = QDateTime::currentDateTimeUtc();
    const int id = doc->id;
    const QString file = _session.file_for(id);
    // The keeper outlives its writer's tasks (its destructor waits for them); a notice that
    // arrives after the keeper has gone is dropped with it.
    _writer.start([this, id, file, header, pieces = std::move(pieces)]() mutable {
        const QString failure = write_backup(file, header, std::move(pieces));
        // Called from the writer's thread, this is queued to the keeper's own, so _failures and
        // _docs are used on that thread alone.
        QMetaObject::invokeMethod(this, [this, id, file, failure] {
            _note_result(id, failure);
            if (failure.isEmpty())
                emit written(file);
        });
    });
}

void RecoveryKeeper::_cancel_snapshot(QObject *ed)
{
    _queue.removeIf([ed](const QPointer<CodeEditor> &queued) { return !queued || queued == ed; });
    // QPointers are cleared before destroyed() is emitted, so when the copied editor itself is
    // gone, _copying is already null. That case must go on to drop the snapshot; only a living,
    // different editor keeps its copy.
    if (_copying.data() != ed && _copying)
        return;
    _copying = nullptr;
    _snapshot.reset();
}

// A failed backup is tried again until one succeeds; meanwhile failing() says why.
void RecoveryKeeper::_note_result(int id, const QString &failure)
{
    const bool was_failing = !_failures.isEmpty();
    if (failure.isEmpty()) {
        _failures.remove(id);
    } else {
        _failures.insert(id, failure);
        for (auto it = _docs.begin(); it != _docs.end(); ++it) {
            // _back_up_dirty() cleared the flag when it queued the copy, so without this the retry
            // would find nothing to do.
            if (it->id == id && static_cast<CodeEditor *>(it.key())->document()->isModified())
                it->dirty = true;
        }
        _retry.start();
    }
    // Emits for every failure, since its reason may be new, and when the last failure clears. If
    // documents 3 and 5 are failing and 3 succeeds, nothing is emitted; when 5 succeeds too, the
    // signal carries an empty text.
    if (was_failing != !_failures.isEmpty() || !failure.isEmpty())
        emit failing_changed(failing());
}

QString RecoveryKeeper::failing() const
{
    // With several documents failing, the reason of just one of them is given.
    return _failures.isEmpty() ? QString() : _failures.cbegin().value();
}
