// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "workspace/settings.h"

#include <QtGlobal>

#include <optional>

class CodeEditor;
class QString;
class QWidget;
class Workspace;

// What every command class needs of the window that runs it. The main window implements it;
// a test implements it around a bare workspace.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // The parent of the commands' message boxes and dialogs.
    virtual QWidget *dialog_parent() = 0;
    virtual Workspace &workspace() = 0;
    // The editor a command acts on, or null.
    virtual CodeEditor *target() = 0;
    virtual void show_status(const QString &message, int timeout_ms) = 0;
    // The status bar's style sheet; empty restores the normal look.
    virtual void set_status_style(const QString &style_sheet) = 0;
    // Shows `widget` on the status bar, where messages do not hide it, until it is deleted.
    virtual void show_status_widget(QWidget *widget) = 0;
    virtual Settings &settings() = 0;
    // Writes one key of settings() to the store.
    virtual void save_setting(Settings::Key key) = 0;
    // The free memory a file to open, compare or preview is checked against.
    virtual std::optional<qint64> memory_free() = 0;
    // Asks whether to save `ed`'s unsaved changes, and saves them if so. False when the user
    // cancels or the save fails: the caller must then leave the document as it is.
    virtual bool offer_save(CodeEditor *ed) = 0;
    // The status bar's encoding label shows `encoding`, for a tab page that is no editor.
    virtual void show_encoding(const QString &encoding) { Q_UNUSED(encoding) }
};
