// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/memorybudget.h"

#include <QString>

#include <functional>
#include <optional>

class CodeEditor;
class QWidget;

// What the repair commands need of the window that runs them.
struct RepairContext
{
    QWidget *parent = nullptr; // message boxes and dialogs sit over it
    std::function<void(const QString &message, int timeout_ms)> show_status;
    std::function<void(CodeEditor *)> retitle;
    std::function<void(CodeEditor *)> update_encoding_status;
    // The free memory that Fix Garbled Text checks its previews against.
    std::function<std::optional<qint64>()> memory_free = memory_budget::available;
};

// The three commands of the repair menu items, each a whole flow with its dialogs and boxes.
// `editor` is the target editor, or null when there is none.
namespace repair_commands {

// Reloads the document's file in the encoding the user picks from eleven previews.
void fix_garbled_text(const RepairContext &context, CodeEditor *editor);

// Removes control characters and zero-width spaces from the document, in place.
void remove_artifacts(const RepairContext &context, CodeEditor *editor);

// Lists traces of a wrong decoding in the document, repairs them or copies a report.
void encoding_diagnostics(const RepairContext &context, CodeEditor *editor);

} // namespace repair_commands
