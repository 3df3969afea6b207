// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentcommands.h"

#include "documents/documentpaths.h"
#include "documents/documenttext.h"
#include "documents/documentwatcher.h"
#include "documents/filestamp.h"
#include "documents/textloader.h"
#include "documents/textsaver.h"
#include "editor/codeeditor.h"
#include "editor/commandhost.h"
#include "editor/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EditorMain", text);
}

QString existing_folder_or_empty(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

DocumentCommands::DocumentCommands(CommandHost &host)
    : _host(host)
    , _watcher(std::make_unique<DocumentWatcher>(host))
{}

DocumentCommands::~DocumentCommands() = default;

void DocumentCommands::file_new()
{
    Workspace &workspace = _host.workspace();
    QTabWidget *pane = workspace.pane_of(_host.target());
    workspace.new_tab(pane ? pane : workspace.left(), QString());
}

CodeEditor *DocumentCommands::open_in(QTabWidget *pane, const QString &path)
{
    const Settings &settings = _host.settings();
    // Taken before the read: a change made while reading shows as a change afterwards.
    const FileStamp stamp = file_stamp(path);
    LoadedText loaded = load_text_file(path, settings.default_encoding, _host.memory_free());
    if (!loaded.ok) {
        _critical(tr("Open Error"), loaded.error);
        return nullptr;
    }
    CodeEditor *ed = _host.workspace().new_tab(pane, std::move(loaded.text));
    ed->state().set_path(path);
    ed->state().set_encoding(loaded.encoding);
    ed->state().set_opened_encoding(loaded.encoding);
    ed->document()->setModified(false);
    ed->set_mode(mode_for_path(path), settings.dark_mode);
    _watcher->adopt(ed, stamp);
    if (loaded.encoding != QLatin1String("utf-8") && loaded.encoding != settings.default_encoding)
        _host.show_status(tr("Opened with %1 encoding").arg(loaded.encoding.toUpper()), 4000);
    return ed;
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
    settings.last_open_folder = QFileInfo(paths.first()).absolutePath();
    _host.save_setting(Settings::Key::LastOpenFolder);
    Workspace &workspace = _host.workspace();
    QTabWidget *pane = workspace.pane_of(_host.target()) == workspace.right() ? workspace.right()
                                                                              : workspace.left();
    for (const QString &path : paths)
        open_in(pane, path);
}

void DocumentCommands::open_path_or_placeholder(const QString &path)
{
    const QFileInfo info(path);
    QTabWidget *pane = _host.workspace().left();
    if (info.isFile())
        open_in(pane, path);
    else if (!info.exists() && !info.isSymLink())
        _host.workspace().new_tab(pane, QString())->state().set_path(path);
}

bool DocumentCommands::save(CodeEditor *ed)
{
    const DocumentState &state = ed->state();
    if (state.path().isEmpty())
        return save_as(ed);
    if (!_watcher->may_overwrite(ed))
        return false;
    // A file opened with a UTF-16 or UTF-32 mark keeps it while its encoding stays the one
    // detected: other programs may need the mark, and without it this editor could reopen the
    // file as something else.
    const QByteArray keep_mark = state.encoding() == state.opened_encoding()
                                     ? byte_order_mark_of(state.opened_encoding())
                                     : QByteArray();
    const SavedText saved = save_text_file(
        state.path(), document_text::for_saving(*ed->document()), state.encoding(), keep_mark);
    if (!saved.ok) {
        QMessageBox::critical(_host.dialog_parent(),
                              tr("Save Error"),
                              tr("Failed to save file:\n%1").arg(saved.error));
        return false;
    }
    ed->document()->setModified(false);
    _watcher->adopt(ed, file_stamp(state.path()));
    _host.show_status(tr("\u2713 Saved: %1 (%2, %3 bytes)")
                          .arg(QFileInfo(state.path()).fileName(),
                               state.encoding().toUpper(),
                               QString::number(saved.size)),
                      4000);
    return true;
}

void DocumentCommands::mark_file_unseen(CodeEditor *ed)
{
    _watcher->adopt(ed, FileStamp());
}

bool DocumentCommands::save_as(CodeEditor *ed)
{
    Settings &settings = _host.settings();
    const QString untitled = tr("Untitled.txt");
    const QString path = ed->state().path();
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
    if (!ed || !ed->document()->isModified())
        return true;
    const QString name = CodeEditor::title_for(ed->state().path(), false);
    const auto answer
        = QMessageBox::question(_host.dialog_parent(),
                                tr("Save Changes?"),
                                tr("\"%1\" has unsaved changes.\n\nSave before closing?").arg(name),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return save(ed);
    if (answer != QMessageBox::Discard)
        return false;
    _host.workspace().note_discarded(ed);
    return true;
}

void DocumentCommands::close_tab(QTabWidget *pane, int index)
{
    QWidget *page = pane->widget(index);
    auto *ed = qobject_cast<CodeEditor *>(page);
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
        if (!maybe_save(ed))
            return false;
    }
    return true;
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
    if (old == encoding)
        return;
    ed->state().set_encoding(encoding);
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

void DocumentCommands::_critical(const QString &title, const QString &text)
{
    if (_holding_boxes)
        _held_boxes.append({title, text});
    else
        QMessageBox::critical(_host.dialog_parent(), title, text);
}

void DocumentCommands::release_boxes()
{
    _holding_boxes = false;
    // Taken out first: while a box is open its event loop serves hand-offs, and the boxes they
    // raise show at once.
    const auto boxes = std::exchange(_held_boxes, {});
    for (const auto &box : boxes)
        QMessageBox::critical(_host.dialog_parent(), box.first, box.second);
}
