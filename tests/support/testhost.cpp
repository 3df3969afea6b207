// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "testhost.h"

#include "documents/documentcommands.h"
#include "documents/memorybudget.h"
#include "workspace/workspace.h"

#include <QSplitter>
#include <QStatusBar>

// Hosts command classes without the real main window: status calls are appended to public lists
// for the test to read, then passed on to the status bar. One show_status() call adds to both
// `statuses` and `timeouts`, so equal indexes belong together. The workspace is made before
// DocumentCommands, which receives this host and can ask it for the workspace.
TestHost::TestHost()
    : _memory_free(memory_budget::available)
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(splitter);
    _workspace = new Workspace(_settings, splitter);
    _documents = std::make_unique<DocumentCommands>(*this);
    resize(800, 600);
}

TestHost::~TestHost() = default;

CodeEditor *TestHost::target()
{
    return target_override ? target_override : _workspace->target();
}

void TestHost::show_status(const QString &message, int timeout_ms)
{
    statuses.append(message);
    timeouts.append(timeout_ms);
    statusBar()->showMessage(message, timeout_ms);
}

void TestHost::set_status_style(const QString &style_sheet)
{
    styles.append(style_sheet);
    statusBar()->setStyleSheet(style_sheet);
}

void TestHost::show_status_widget(QWidget *widget)
{
    // Index 0 puts the newest widget left of the permanent ones already there.
    statusBar()->insertPermanentWidget(0, widget);
}

bool TestHost::offer_save(CodeEditor *ed)
{
    return _documents->maybe_save(ed);
}

void TestHost::set_memory_free(std::function<std::optional<qint64>()> figure)
{
    _memory_free = std::move(figure);
}
