// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include <QPointer>
#include <QTest>

// Files load on a worker thread: these wait until the text has arrived, as a user would.
// False when it did not arrive in time, or the tab went.
inline bool vexlin_loaded(CodeEditor *ed, int timeout_ms = 30000)
{
    const QPointer<CodeEditor> editor = ed;
    return editor
           && QTest::qWaitFor([&] { return !editor || !editor->state().loading(); }, timeout_ms)
           && editor;
}

// Every tab of `workspace` has its text.
inline bool vexlin_all_loaded(const Workspace &workspace, int timeout_ms = 30000)
{
    return QTest::qWaitFor(
        [&] {
            const QList<CodeEditor *> editors = workspace.editors();
            return std::none_of(editors.cbegin(), editors.cend(), [](const CodeEditor *ed) {
                return ed->state().loading();
            });
        },
        timeout_ms);
}

// No load is left running: every document read for a command has arrived and been used.
inline bool vexlin_no_loads(const DocumentCommands &documents, int timeout_ms = 30000)
{
    return QTest::qWaitFor([&] { return documents.running_loads().isEmpty(); }, timeout_ms);
}
