// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

class CodeEditor;
class QWidget;

// What the Python commands need of the main window, which implements it.
class PyToolsHost
{
public:
    virtual ~PyToolsHost() = default;

    // Parent of the message boxes and the issues table.
    virtual QWidget *tools_window() = 0;
    // The target editor of a command, or null.
    virtual CodeEditor *tools_target_editor() = 0;
    virtual void tools_show_status(const QString &text, int timeout_ms) = 0;
    // The status bar's style sheet; empty restores the normal look.
    virtual void tools_set_status_style(const QString &style_sheet) = 0;
};
