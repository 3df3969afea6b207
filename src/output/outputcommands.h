// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <functional>

class CodeEditor;
class QPrinter;
class QWidget;

// The Print, Save text as PDF and digest commands, with their questions, dialogs and messages.
namespace output_commands {

using StatusSink = std::function<void(const QString &message, int timeout_ms)>;

// Prints `ed` (null: does nothing) after asking whether line numbers are wanted.
void print_document(QWidget *window, CodeEditor *ed);

// Writes `ed` to a PDF file the user names; a file that was not written is reported.
void save_as_pdf(QWidget *window, CodeEditor *ed, const StatusSink &status);

// Prints the numbered listing of the editor's text in default formatting.
void _print_with_line_numbers(const CodeEditor &ed, QPrinter &printer);

// A digest of the document's text (`from_file` false; null `ed`: nothing) or of a file the user
// picks, copied to the clipboard and shown.
void compute_hash(QWidget *window,
                  CodeEditor *ed,
                  const QString &algorithm,
                  bool from_file,
                  const StatusSink &status);

} // namespace output_commands
