// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "workspace/commandhost.h"
#include "workspace/settings.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CodeEditor;
class DocumentCommands;

// A window for command classes under test: a real workspace over a splitter, with everything
// the commands report recorded in order and shown on the status bar as the main window would.
class TestHost : public QMainWindow, public CommandHost
{
public:
    TestHost();
    ~TestHost() override;

    QWidget *dialog_parent() override { return this; }
    Workspace &workspace() override { return *_workspace; }
    // target_override when set, else the workspace's target.
    CodeEditor *target() override;
    void show_status(const QString &message, int timeout_ms) override;
    void set_status_style(const QString &style_sheet) override;
    void show_status_widget(QWidget *widget) override;
    Settings &settings() override { return _settings; }
    void save_setting(Settings::Key) override {}
    std::optional<qint64> memory_free() override { return _memory_free(); }
    // The unsaved-changes question of the documents' commands.
    bool offer_save(CodeEditor *ed) override;

    void set_memory_free(std::function<std::optional<qint64>()> figure);
    DocumentCommands &documents() { return *_documents; }

    // An editor outside the workspace that commands act on instead.
    CodeEditor *target_override = nullptr;
    QStringList statuses;
    QList<int> timeouts;
    QStringList styles;

private:
    Settings _settings;
    std::function<std::optional<qint64>()> _memory_free;
    Workspace *_workspace = nullptr;
    std::unique_ptr<DocumentCommands> _documents;
};
