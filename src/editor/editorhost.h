// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>

class CodeEditor;
class QAction;
class QTabWidget;
class QWidget;

// What an editor needs of the window that holds it. The main window implements it, so that
// nothing in editor/ depends on app/.
class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // Makes `ed` the editor that commands act on.
    virtual void set_last_focused_editor(CodeEditor *ed) = 0;
    virtual void _update_encoding_status(QWidget *ed) = 0;
    // The two panes, left first; either may be null while the window is being built.
    virtual QList<QTabWidget *> panes() const = 0;
    // The window's actions appended to an editor's context menu; null stands for a separator.
    virtual QList<QAction *> editor_context_actions() const = 0;
};
