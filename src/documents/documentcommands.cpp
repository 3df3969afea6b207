// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentcommands.h"

#include "diskwatch/documentwatcher.h"
#include "diskwatch/filestamp.h"
#include "documents/documentload.h"
#include "documents/documentpaths.h"
#include "documents/documenttext.h"
#include "documents/textloader.h"
#include "documents/textsaver.h"
#include "editor/codeeditor.h"
#include "tasks/documenttasks.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>

#include <utility>

// Carries out the document commands: it loads files into tabs, saves them, closes tabs and puts
// the questions these steps raise. An open makes its tab at once and starts a load from the event
// loop; the load's end comes back through a callback that either fills the tab or drops it. A save
// runs as a chain of checks and questions, with the encoding and writing on a worker. The list of
// running loads, the queue of held error boxes and the watcher's file stamps are shared between
// these paths, so a load must leave the list and settle its place in the queue however it ends.
DocumentCommands::DocumentCommands(CommandHost &host)
    : _host(host)
    , _watcher(std::make_unique<DocumentWatcher>(host))
    , _load_owner(std::make_unique<QObject>())
{}

DocumentCommands::~DocumentCommands()
{
    // Done in the body, before any member goes: the callbacks of a load capture this object and
    // use its lists, so the loads must be gone while those lists still exist.
    _load_owner.reset();
}

void DocumentCommands::file_new()
{
    Workspace &workspace = _host.workspace();
    // The new tab goes beside the target editor; with no pane found for it, the left pane takes
    // the tab.
    QTabWidget *pane = workspace.pane_of(_host.target());
    workspace.new_tab(pane ? pane : workspace.left(), QString());
}

CodeEditor *DocumentCommands::open_in(QTabWidget *pane, const QString &path)
{
    if (_divert && _divert(pane, path))
        return nullptr;
    // Taken before the read: a change made while reading shows as a change afterwards.
    const FileStamp stamp = file_stamp(path);
    // What can be refused without reading is refused before a tab appears.
    const QString refusal = refusal_before_reading(path, _host.memory_free());
    // The refusal is raised without a slot, so while boxes are held it lines up behind the opens
    // asked for earlier, which already have their places.
    if (!refusal.isEmpty()) {
        _critical(tr("Open Error"), refusal);
        return nullptr;
    }
    CodeEditor *ed = _host.workspace().new_tab(pane);
    // _finish_open() reads the path back from the state to choose the mode, so it is set before
    // the load starts.
    ed->state().set_path(path);
    ed->state().set_loading(true);
    // The tab may be destroyed before the load ends. The callback then finds null here and does
    // not touch the editor, but still settles the slot.
    const QPointer<CodeEditor> editor = ed;
    // While boxes are held, a box this load raises keeps the place of this open among them.
    int slot = 0;
    // The place is taken now, not when the load fails, because loads end in any order. It starts
    // as pending, and boxes behind it wait until the load's end fills it in.
    if (_holding_boxes) {
        slot = ++_last_slot;
        _held_boxes.append({slot, true, {}, {}});
    }
    // Counted after the refusals above, so a number belongs to an open that really started a load.
    const int order = ++_opens_asked;
    // A cancelled load or a vanished tab reports an empty text for its slot. Without that the slot
    // would stay pending and block the boxes queued after it.
    DocumentLoad *load
        = _start_load(path, ed, [this, editor, slot, order, stamp](DocumentLoad &load) {
              if (editor && !load.cancelled())
                  _finish_open(load, editor, slot, order, stamp);
              else
                  _critical(QString(), QString(), slot);
          });
    // The first lines show while the rest is built; the tab stays read-only.
    QObject::connect(load, &DocumentLoad::first_screen, ed, [ed](const QString &text) {
        // Once loading is over the tab holds the full document, and a late first screen must not
        // replace it with its few lines.
        if (!ed->state().loading() || text.isEmpty())
            return;
        ed->setPlainText(text);
        // The preview is not an edit, so the tab must not count as having unsaved changes.
        ed->document()->setModified(false);
    });
    // The load is the context object, so the connection ends with it and a later request from the
    // tab does nothing.
    QObject::connect(
        ed, &CodeEditor::cancel_load_requested, load, [this](CodeEditor *ed) { cancel_load(ed); });
    return ed;
}

void DocumentCommands::load_document(const QString &path,
                                     const QTextDocument *like,
                                     std::function<void(DocumentLoad &)> done)
{
    // Without an editor there is no tab to drop on cancel and none whose destruction ends the
    // load; the caller learns of the end through `done` alone.
    _start_load(path, nullptr, std::move(done), like);
}

DocumentLoad *DocumentCommands::_start_load(const QString &path,
                                            CodeEditor *ed,
                                            std::function<void(DocumentLoad &)> done,
                                            const QTextDocument *like)
{
    if (ed)
        like = ed->document();
    // A plain document supplies the look when the caller gave none. It lives on the stack until
    // this method returns, so `like` must not be used after that.
    QTextDocument plain;
    if (!like)
        like = &plain;
    auto *load = new DocumentLoad(
        path,
        {_host.settings().default_encoding, _host.memory_free(), DocumentLook::of(*like)},
        _load_owner.get());
    // The entry ties the load to its bar and its tab, so that _cancel() can clear away both when
    // given just the load.
    _loads.append({load, _progress_widget(load, QFileInfo(path).fileName()), ed});
    if (ed) {
        // A tab that goes without being closed (its window goes) takes its load along.
        QObject::connect(ed, &QObject::destroyed, load, [this, load] {
            // The entry goes first because it holds a plain pointer to the editor, which is being
            // destroyed. After a cancel that already removed the entry, this finds nothing and the
            // second cancel is all that happens.
            _forget(load);
            load->cancel();
        });
    }
    QObject::connect(load, &DocumentLoad::finished, load, [this, load, done = std::move(done)] {
        // The bar goes before `done` runs, since `done` may open a message box and would otherwise
        // leave a finished load on the status bar.
        _forget(load);
        // This only queues the deletion, so `load` is still valid for the call to `done` below,
        // which may take the document out of it.
        load->deleteLater();
        done(*load);
    });
    // Started from the event loop: whoever asked for the load can connect to it first.
    QMetaObject::invokeMethod(load, &DocumentLoad::start, Qt::QueuedConnection);
    return load;
}

QList<DocumentLoad *> DocumentCommands::running_loads() const
{
    // The list of loads will not do here, as a cancelled load leaves it at once. The owner keeps
    // such a load as a child until it is deleted.
    return _load_owner->findChildren<DocumentLoad *>(Qt::FindDirectChildrenOnly);
}

bool DocumentCommands::cancel_load(CodeEditor *ed)
{
    for (const Loading &loading : std::as_const(_loads)) {
        if (loading.ed == ed) {
            _cancel(loading.load);
            // Returning at once matters: _cancel() has just taken an entry out of the list this
            // loop walks, so the iterators must not be used again.
            return true;
        }
    }
    return false;
}

// The worker stops at its next piece and the load then frees itself with what it built; the
// tab and the bar go at once.
void DocumentCommands::_cancel(DocumentLoad *load)
{
    // The entry is taken out before the cancel, and the copy still names the tab to drop. When the
    // load later reports its end, _forget() finds no entry and has nothing more to clear.
    const Loading loading = _forget(load);
    load->cancel();
    if (loading.ed)
        _drop_tab(loading.ed);
}

// Takes a load off the list and its bar off the screen, and hands back the entry. A load that is
// no longer listed gives an empty entry, so the paths that end a load may call this one after
// another.
DocumentCommands::Loading DocumentCommands::_forget(DocumentLoad *load)
{
    for (qsizetype i = 0; i < _loads.size(); ++i) {
        if (_loads.at(i).load == load) {
            Loading loading = _loads.takeAt(i);
            // Deleted later because the call may come from a click on the Cancel button inside
            // this very widget.
            if (loading.progress)
                loading.progress->deleteLater();
            return loading;
        }
    }
    return {};
}

void DocumentCommands::_finish_open(
    DocumentLoad &load, CodeEditor *ed, int slot, int order, const FileStamp &stamp)
{
    // With three opens, if the third ends first, the highest number told becomes 3; the first then
    // compares 1 with 3 and shows no encoding message over the newer one.
    const bool latest = order > _opens_told;
    _opens_told = qMax(_opens_told, order);
    const LoadedText &loaded = load.result();
    if (!loaded.ok) {
        // The tab goes before the box is raised, so an empty tab does not stand behind the error
        // while the user reads it.
        _drop_tab(ed);
        _critical(tr("Open Error"), loaded.error, slot);
        return;
    }
    // Success settles the slot too, with an empty text: nothing is shown for it, and errors of
    // later opens can move up.
    _critical(QString(), QString(), slot);
    const Settings &settings = _host.settings();
    ed->replace_document(load.take_document());
    const QString path = ed->state().path();
    ed->state().set_encoding(loaded.encoding);
    // Kept apart from the current encoding, which the user may change. Saving compares the two to
    // decide whether the file's mark stays, and the question about an inexact reading names this
    // one.
    ed->state().set_opened_encoding(loaded.encoding);
    ed->state().set_reading_loss(loaded.loss);
    ed->state().set_opened_mark(loaded.mark);
    ed->state().read_line_endings(loaded.line_endings, settings.keep_line_endings);
    // Filling in the document and its state is not the user's work, so the tab starts out
    // unmodified.
    ed->document()->setModified(false);
    ed->set_mode(mode_for_path(path), settings.dark_mode);
    // Turned off after the text, encoding and line endings are in place, because others take this
    // flag as the sign that the document is complete.
    ed->state().set_loading(false);
    // The watcher gets the stamp taken before the read, not a fresh one, which would hide a write
    // that happened during the load.
    _watcher->adopt(ed, stamp);
    // The binary warning comes first, since it concerns losing data; the plain encoding note is
    // for files that are neither UTF-8 nor in the user's default encoding.
    if (latest && loaded.loss.binary) {
        _host.show_status(tr("Opened a binary file with %1 encoding: NULs and control bytes were "
                             "removed, and saving would not write it back as it was")
                              .arg(loaded.encoding.toUpper()),
                          6000);
    } else if (latest && loaded.encoding != QLatin1String("utf-8")
               && loaded.encoding != settings.default_encoding) {
        _host.show_status(tr("Opened with %1 encoding").arg(loaded.encoding.toUpper()), 4000);
    }
}

// A bar with the percentage and a Cancel button, on the status bar while `load` runs.
QWidget *DocumentCommands::_progress_widget(DocumentLoad *load, const QString &name)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("Loading %1").arg(name), box);
    auto *bar = new QProgressBar(box);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p%"));
    bar->setMaximumWidth(160);
    bar->setAccessibleName(tr("Loading %1").arg(name));
    auto *cancel = new QPushButton(tr("Cancel"), box);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(cancel);
    QObject::connect(load, &DocumentLoad::progress, bar, &QProgressBar::setValue);
    // With the load as context, a click after the load is deleted calls nothing.
    QObject::connect(cancel, &QPushButton::clicked, load, [this, load] { _cancel(load); });
    _host.show_status_widget(box);
    return box;
}

void DocumentCommands::_drop_tab(CodeEditor *ed)
{
    // Removing a tab does not delete its page, so the editor is deleted separately below.
    if (QTabWidget *pane = _host.workspace().pane_of(ed))
        pane->removeTab(pane->indexOf(ed));
    // Deferred because the request to cancel can come from a signal of this same editor, whose
    // code is still running.
    ed->deleteLater();
}

void DocumentCommands::file_open()
{
    Settings &settings = _host.settings();
    const QStringList paths
        = QFileDialog::getOpenFileNames(_host.dialog_parent(),
                                        tr("Open"),
                                        existing_folder_or_empty(settings.last_open_folder),
                                        tr("All Files (*.*)"));
    if (paths.isEmpty())
        return;
    // The first path speaks for all, as the dialog picks files from one folder.
    settings.last_open_folder = QFileInfo(paths.first()).absolutePath();
    _host.save_setting(Settings::Key::LastOpenFolder);
    Workspace &workspace = _host.workspace();
    // The right pane is used just when the target editor sits in it; with no target, or one
    // elsewhere, the files go left.
    QTabWidget *pane = workspace.pane_of(_host.target()) == workspace.right() ? workspace.right()
                                                                              : workspace.left();
    for (const QString &path : paths)
        open_in(pane, path);
}

void DocumentCommands::open_path_or_placeholder(const QString &path)
{
    // exists() follows links, so a link to nowhere counts as missing. The extra link test keeps it
    // from getting an empty tab that would save through the link.
    const QFileInfo info(path);
    QTabWidget *pane = _host.workspace().left();
    if (!info.exists() && !info.isSymLink())
        _host.workspace().new_tab(pane, QString())->state().set_path(path);
    else if (!info.isDir())
        // A named pipe, a device or a link that leads nowhere is not read: open_in() says why.
        open_in(pane, path);
}

bool DocumentCommands::open_paths(const QStringList &paths)
{
    // A hundred paths open without a question; the hundred and first brings it up.
    if (paths.size() > many_paths_question) {
        QMessageBox box(QMessageBox::Question,
                        tr("Open Many Files"),
                        tr("%L1 files are to be opened, each in a tab of its own.\n\nOpen them "
                           "all?")
                            .arg(paths.size()),
                        QMessageBox::NoButton,
                        _host.dialog_parent());
        QPushButton *open = box.addButton(tr("Open All"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        // Enter and Escape both mean Cancel, so a stray key press does not open hundreds of tabs.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() != open)
            return false;
    }
    if (paths.size() <= many_paths_question) {
        for (const QString &path : paths)
            open_path_or_placeholder(path);
        return true;
    }
    // A few milliseconds of tabs between the window's events: it keeps painting and the
    // progress dialog answers.
    constexpr qint64 slice_ns = 8'000'000;
    LongTask task(_host.dialog_parent(), tr("Opening %L1 files\u2026").arg(paths.size()));
    // Lives outside the slice function, so each slice goes on where the one before stopped.
    qsizetype next = 0;
    task.run_in_slices([&](LongTask &task) {
        QElapsedTimer slice;
        slice.start();
        // The clock is read between files, not within one, so a slow file can stretch its slice
        // past the 8 ms.
        while (next < paths.size() && slice.nsecsElapsed() < slice_ns)
            open_path_or_placeholder(paths.at(next++));
        task.report(next, paths.size());
        return next == paths.size();
    });
    // True means that the user did not decline the question, not that all the files were opened:
    // the progress dialog may have been cancelled partway.
    return true;
}

bool DocumentCommands::save(CodeEditor *ed)
{
    DocumentState &state = ed->state();
    // save_as() sets a path and calls back here, so the second pass goes on to the checks below.
    if (state.path().isEmpty())
        return save_as(ed);
    if (!_watcher->may_overwrite(ed))
        return false;
    if (!state.reading_loss().exact() && !_confirm_inexact_save(ed))
        return false;
    // A large document takes a moment to read, encode and write: the reading is sliced and the
    // rest runs on a worker, under a progress dialog. Cancel works while the text is read; once
    // the write has begun it finishes, and the file is whole either way.
    const QString path = state.path();
    const QString name = QFileInfo(path).fileName();
    // The file as the user agreed to replace it: a change after this, while the text is read
    // and written, is asked about before the new bytes take its place.
    const FileStamp agreed = file_stamp(path);
    // Kept until the question about lost characters is settled, because choosing UTF-8 there
    // encodes the same text a second time.
    std::optional<QString> text;
    // Still empty after encoding means that the encoding is unknown, which is reported as a save
    // error below.
    std::optional<EncodedForSave> encoded;
    // A file opened with a UTF-16 or UTF-32 mark keeps it while its encoding stays the one
    // detected: other programs may need the mark, and without it this editor could reopen the
    // file as something else.
    const auto encode = [&](LongTask &task) {
        const QByteArray keep_mark
            = state.encoding() == state.opened_encoding() ? state.opened_mark() : QByteArray();
        // Read here, before the worker starts, so the worker uses copies and not the live document
        // state. Reading them on each call also lets the second encoding pick up UTF-8.
        const QString encoding = state.encoding();
        const LineEnding line_ending = state.line_ending();
        task.run_in_worker([&](LongTask &) {
            encoded = encode_for_save_counted(*text, encoding, keep_mark, line_ending);
        });
    };
    {
        // The block ends the progress dialog before any question box opens.
        LongTask task(_host.dialog_parent(), tr("Saving %1\u2026").arg(name));
        std::optional<QString> raw = read_raw_text(*ed->document(), task);
        // No text means that the user cancelled while it was read; nothing has been written yet
        // and the document stays modified.
        if (!raw)
            return false;
        // The raw text is handed over, not copied, so that a large document is not kept twice in
        // memory.
        text = document_text::for_saving(std::exchange(*raw, QString()));
        encode(task);
    }
    if (encoded && encoded->lost > 0) {
        switch (_ask_characters_lost(state.encoding(), *encoded)) {
        case LostAnswer::Cancel:
            return false;
        case LostAnswer::SaveAsUtf8: {
            // The document keeps UTF-8 from here on, and encode() reads it from the state.
            state.set_encoding(QStringLiteral("utf-8"));
            LongTask task(_host.dialog_parent(), tr("Saving %1\u2026").arg(name));
            encode(task);
            break;
        }
        case LostAnswer::SaveAnyway:
            break;
        }
    }
    // The encoded bytes are all the write needs, so the text's memory is freed before it.
    text.reset();
    SavedText saved;
    if (!encoded) {
        saved.error = QCoreApplication::translate("documents", "Unknown encoding: %1")
                          .arg(state.encoding());
    } else {
        LongTask task(_host.dialog_parent(), tr("Saving %1\u2026").arg(name));
        // The failing and declined paths below switch this off again; the successful one hands the
        // watcher the new stamp with adopt().
        _watcher->set_writing(ed, true);
        task.run_in_worker(
            [&](LongTask &) { saved = save_bytes_file(path, encoded->bytes, agreed); });
    }
    // The file was no longer as agreed when the bytes were ready, so they wait for an answer. A
    // refusal drops them; consent lets finish_save() complete the save, and its outcome is judged
    // by the same check below.
    if (saved.waiting) {
        if (!_watcher->ask_overwrite(path)) {
            saved.waiting.reset();
            _watcher->set_writing(ed, false);
            return false;
        }
        finish_save(saved);
    }
    if (!saved.ok) {
        _watcher->set_writing(ed, false);
        QMessageBox::critical(_host.dialog_parent(),
                              tr("Save Error"),
                              tr("Failed to save file:\n%1").arg(saved.error));
        return false;
    }
    // The file now holds what the document holds, so the next save must not ask again about the
    // earlier reading.
    state.set_reading_loss({});
    ed->document()->setModified(false);
    // The file's own endings are now the ones just written. set_keep_line_endings() works from
    // this value when the user chose no style.
    ed->state().set_file_line_endings(state.line_ending());
    // Taken after the write, so that the watcher does not mistake this save for someone else's
    // change.
    _watcher->adopt(ed, file_stamp(state.path()));
    // Passing the three strings in one call replaces the markers in a single pass, so a file name
    // containing "%2" is shown as it is.
    _host.show_status(tr("\u2713 Saved: %1 (%2, %3 bytes)")
                          .arg(QFileInfo(state.path()).fileName(),
                               state.encoding().toUpper(),
                               QString::number(saved.size)),
                      4000);
    return true;
}

DocumentCommands::LostAnswer DocumentCommands::_ask_characters_lost(const QString &encoding,
                                                                    const EncodedForSave &encoded)
{
    QMessageBox box(QMessageBox::Warning,
                    tr("Characters Lost on Save"),
                    tr("%1 character(s) of this document cannot be written in %2, the first on "
                       "line %3.\n\nSaving in %2 writes each of them as \"?\".")
                        .arg(QString::number(encoded.lost),
                             encoding.toUpper(),
                             QString::number(encoded.first_lost_line)),
                    QMessageBox::NoButton,
                    _host.dialog_parent());
    QPushButton *utf8 = box.addButton(tr("Save as UTF-8"), QMessageBox::AcceptRole);
    QPushButton *anyway = box.addButton(tr("Save Anyway"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(utf8);
    box.setEscapeButton(cancel);
    box.exec();
    // Whatever is not one of the two saving buttons counts as Cancel, closing the box included.
    if (box.clickedButton() == utf8)
        return LostAnswer::SaveAsUtf8;
    if (box.clickedButton() == anyway)
        return LostAnswer::SaveAnyway;
    return LostAnswer::Cancel;
}

bool DocumentCommands::_confirm_inexact_save(CodeEditor *ed)
{
    const DocumentState &state = ed->state();
    const ReadingLoss loss = state.reading_loss();
    const QString name = QFileInfo(state.path()).fileName();
    // Names the encoding the file was read with, since that is where the loss happened; the user
    // may have picked another for the next save.
    const QString encoding = state.opened_encoding().isEmpty() ? state.encoding().toUpper()
                                                               : state.opened_encoding().toUpper();
    QString text = loss.binary
                       ? tr("\"%1\" is a binary file: it is mostly NULs and control bytes, which "
                            "no text encoding reads.")
                             .arg(name)
                       : tr("\"%1\" was not read exactly as %2.").arg(name, encoding);
    text += QStringLiteral("\n\n");
    text += tr("%1 byte sequence(s) could not be read as %2 and became \"\uFFFD\".")
                .arg(QString::number(loss.undecodable), encoding);
    text += QLatin1Char('\n');
    text += tr("%1 NUL or control character(s) were removed.")
                .arg(QString::number(loss.controls_removed));
    text += QStringLiteral("\n\n");
    text += tr("Saving writes the file without them.");
    QMessageBox box(QMessageBox::Warning,
                    tr("File Not Read Exactly"),
                    text,
                    QMessageBox::NoButton,
                    _host.dialog_parent());
    QPushButton *anyway = box.addButton(tr("Save Anyway"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == anyway;
}

void DocumentCommands::mark_file_unseen(CodeEditor *ed)
{
    // A default stamp says that no file existed. Any file that is there now differs from it, as
    // its stamp has `exists` set.
    _watcher->adopt(ed, FileStamp());
}

bool DocumentCommands::save_as(CodeEditor *ed)
{
    Settings &settings = _host.settings();
    const QString untitled = tr("Untitled.txt");
    const QString path = ed->state().path();
    // The suggestion falls through in order: the document's own file if it exists, then
    // "Untitled.txt" in the last save folder, in the last open folder, or with no folder. A tab
    // whose path has no file yet therefore gets the "Untitled.txt" name.
    QString start = untitled;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        start = path;
    else if (!existing_folder_or_empty(settings.last_save_folder).isEmpty())
        start = QDir(settings.last_save_folder).filePath(untitled);
    else if (!existing_folder_or_empty(settings.last_open_folder).isEmpty())
        start = QDir(settings.last_open_folder).filePath(untitled);
    const QString chosen = QFileDialog::getSaveFileName(
        _host.dialog_parent(), tr("Save As"), start, tr("All Files (*.*)"));
    if (chosen.isEmpty())
        return false;
    settings.last_save_folder = QFileInfo(chosen).absolutePath();
    _host.save_setting(Settings::Key::LastSaveFolder);
    // save() takes its destination from the state, so the new path must be in place before the
    // call.
    ed->state().set_path(chosen);
    return save(ed);
}

void DocumentCommands::file_save()
{
    if (CodeEditor *ed = _host.target())
        save(ed);
}

void DocumentCommands::file_save_as()
{
    if (CodeEditor *ed = _host.target())
        save_as(ed);
}

bool DocumentCommands::maybe_save(CodeEditor *ed)
{
    // A null editor passes as having nothing to save, which lets close_tab() handle pages that are
    // not editors.
    if (!ed || !ed->document()->isModified())
        return true;
    const QString name = CodeEditor::title_for(ed->state().path(), false);
    const auto answer
        = QMessageBox::question(_host.dialog_parent(),
                                tr("Save Changes?"),
                                tr("\"%1\" has unsaved changes.\n\nSave before closing?").arg(name),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Save);
    // A save that fails or is cancelled returns false, and the caller then keeps the document
    // open.
    if (answer == QMessageBox::Save)
        return save(ed);
    if (answer != QMessageBox::Discard)
        return false;
    _host.workspace().note_discarded(ed);
    return true;
}

void DocumentCommands::close_tab(QTabWidget *pane, int index)
{
    // Fetched before the tab is removed, because afterwards the index no longer leads to this
    // page. It is null when the index is out of range.
    QWidget *page = pane->widget(index);
    auto *ed = qobject_cast<CodeEditor *>(page);
    // A tab still loading holds nothing to save: closing it cancels the load.
    if (ed && cancel_load(ed))
        return;
    if (ed)
        _host.workspace().set_target(ed);
    if (!maybe_save(ed))
        return;
    pane->removeTab(index);
    if (page)
        page->deleteLater();
}

void DocumentCommands::file_close_tab()
{
    CodeEditor *ed = _host.target();
    if (QTabWidget *pane = _host.workspace().pane_of(ed))
        close_tab(pane, pane->indexOf(ed));
}

bool DocumentCommands::may_close_all()
{
    for (CodeEditor *ed : _host.workspace().editors()) {
        // Nothing is closed here, so stopping midway leaves all tabs open; documents already saved
        // in earlier rounds stay saved.
        if (!maybe_save(ed))
            return false;
    }
    return true;
}

void DocumentCommands::set_line_ending(LineEnding style)
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    // Like an encoding, another style is a change that a save has yet to write.
    if (style != ed->state().line_ending()) {
        ed->document()->setModified(true);
        _host.show_status(tr("Line endings: %1 when saved").arg(line_endings::label(style)), 4000);
    }
    // Runs even when the style is unchanged: the true marks it as the user's choice, so
    // set_keep_line_endings() leaves this document alone from now on.
    ed->state().set_line_ending(style, true);
}

void DocumentCommands::set_keep_line_endings(bool keep)
{
    Settings &settings = _host.settings();
    settings.keep_line_endings = keep;
    _host.save_setting(Settings::Key::KeepLineEndings);
    for (CodeEditor *ed : _host.workspace().editors()) {
        DocumentState &state = ed->state();
        // The false leaves the style as not chosen, so switching the setting back works on the
        // same documents again.
        if (!state.line_ending_chosen())
            state.set_line_ending(line_endings::style_for(state.file_line_endings(), keep), false);
    }
}

void DocumentCommands::set_encoding(const QString &encoding)
{
    CodeEditor *ed = _host.target();
    if (!ed) {
        _host.settings().default_encoding = encoding;
        _host.save_setting(Settings::Key::DefaultEncoding);
        _host.show_status(tr("Default encoding for new files set to %1").arg(encoding.toUpper()),
                          3000);
        return;
    }
    const QString old = ed->state().encoding();
    // Picking the current encoding again must not mark the document as modified.
    if (old == encoding)
        return;
    ed->state().set_encoding(encoding);
    // The text itself stays as it is; the new encoding takes effect when save() encodes it, so the
    // document counts as unsaved until then.
    ed->document()->setModified(true);
    const QString from = old.toUpper();
    const QString to = encoding.toUpper();
    _host.show_status(tr("Encoding changed: %1 \u2192 %2. SAVE to convert the file.").arg(from, to),
                      6000);
    QMessageBox::information(
        _host.dialog_parent(),
        tr("Encoding Changed"),
        tr("File encoding changed from %1 to %2.\n\nThe file will be CONVERTED and saved "
           "with %2 encoding when you save.\n\nCurrent encoding: %1\nNew encoding (on "
           "save): %2")
            .arg(from, to));
}

void DocumentCommands::_critical(const QString &title, const QString &text, int slot)
{
    // Slot 0 is shared by boxes without a place of their own, so it must match none of them;
    // otherwise one error would overwrite another.
    const auto held
        = std::find_if(_held_boxes.begin(), _held_boxes.end(), [slot](const HeldBox &box) {
              return slot != 0 && box.slot == slot;
          });
    if (held != _held_boxes.end()) {
        *held = {slot, false, title, text};
        // After the release, the end of a load is what moves the queue on, as its slot may have
        // been the one holding up the others.
        if (!_holding_boxes)
            _show_held_boxes();
    } else if (text.isEmpty()) {
        return;
    } else if (_holding_boxes) {
        _held_boxes.append({0, false, title, text});
    } else {
        QMessageBox::critical(_host.dialog_parent(), title, text);
    }
}

void DocumentCommands::release_boxes()
{
    // Loads may still be running now. Their slots stay pending, and _critical() resumes the queue
    // as each one ends.
    _holding_boxes = false;
    _show_held_boxes();
}

void DocumentCommands::_show_held_boxes()
{
    // While a box is open its event loop serves hand-offs and ends loads; the boxes they raise
    // show at once, and the held ones after it wait for this loop.
    if (_showing_held_boxes)
        return;
    _showing_held_boxes = true;
    // Stops at the first pending entry to keep the order. If the second of three opens fails
    // first, its box is ready but waits; when the first then ends well, its empty entry is dropped
    // and the second box shows.
    while (!_held_boxes.isEmpty() && !_held_boxes.first().pending) {
        // Taken out before it is shown, because the box runs an event loop in which other loads
        // may end and change the list.
        const HeldBox box = _held_boxes.takeFirst();
        if (!box.text.isEmpty())
            QMessageBox::critical(_host.dialog_parent(), box.title, box.text);
    }
    _showing_held_boxes = false;
}
