// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "tasks/documentbuild.h"

#include <QString>

#include <memory>
#include <optional>

class LongTask;
class QTextDocument;

// Whole-document work of a long command, under its progress dialog, without stalling the window.

// The document's raw text, as QTextDocument::toRawText gives it, copied under the task's progress
// dialog a few milliseconds at a time, and joined in a worker: a long command reads a large
// document without stalling the window (a whole reading of a million lines holds it for about
// 200 ms). Nothing when the user cancelled. The window's events run until it returns: a caller
// that places ranges in the document watches it for edits (EditWatch).
std::optional<QString> read_raw_text(QTextDocument &document, LongTask &task);

// A plain-text document of `text` built in a worker under the task (build_plain_document), living
// in the calling thread and ready for CodeEditor::replace_document(). Null when the user
// cancelled.
std::unique_ptr<QTextDocument>
build_document(QString text, const DocumentLook &look, LongTask &task);
