// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class CodeEditor;
class CommandHost;
class DocumentWatcher;
class QTabWidget;

// New, Open, Save, Save As, Close and the encoding choice, with their dialogs and boxes; also
// the files of the command line and of a second launch.
class DocumentCommands
{
public:
    explicit DocumentCommands(CommandHost &host);
    ~DocumentCommands();

    void file_new();
    void file_open();
    void file_save();
    void file_save_as();
    void file_close_tab();
    // With a target editor: the encoding its next Save writes; without: the default for new
    // documents.
    void set_encoding(const QString &encoding);

    // Reads `path` as a new tab of `pane`; an error is reported and gives null.
    CodeEditor *open_in(QTabWidget *pane, const QString &path);
    // An existing file opens; a missing path gets an empty tab that saves to it.
    void open_path_or_placeholder(const QString &path);
    bool save(CodeEditor *ed);
    // `ed`'s file holds a version its text never saw: a save asks before overwriting it.
    void mark_file_unseen(CodeEditor *ed);
    bool save_as(CodeEditor *ed);
    // The unsaved-changes question; true when the document may go.
    bool maybe_save(CodeEditor *ed);
    void close_tab(QTabWidget *pane, int index);
    // Asks for every modified document; false when the user keeps one open.
    bool may_close_all();

    // While held, the error boxes that opening files raises wait instead of showing;
    // release_boxes() shows them in the order they arose.
    void hold_boxes() { _holding_boxes = true; }
    void release_boxes();

private:
    void _critical(const QString &title, const QString &text);

    CommandHost &_host;
    std::unique_ptr<DocumentWatcher> _watcher;
    bool _holding_boxes = false;
    QList<QPair<QString, QString>> _held_boxes; // title, text
};
