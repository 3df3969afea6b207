// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "output/hashing.h"

#include <QString>

class CodeEditor;
class CommandHost;
class QPrinter;

// The Print, Save text as PDF and digest commands, with their questions, dialogs and messages,
// on the host's target editor.
class OutputCommands
{
public:
    explicit OutputCommands(CommandHost &host);

    // Prints the target (none: does nothing) after asking whether line numbers are wanted.
    void print_document();
    // Writes the target to a PDF file the user names; a file that was not written is reported.
    void save_as_pdf();
    // A digest of the target's text (`from_file` false; no target: nothing) or of a file the
    // user picks, copied to the clipboard and shown.
    void compute_hash(const QString &algorithm, bool from_file);
    // The document digest of a text read piece by piece (a view that never holds it whole).
    void hash_text_stream(const QString &algorithm, const hashing::TextStream &stream);

private:
    CommandHost &_host;
};

namespace output_commands {

// Prints the numbered listing of the editor's text in default formatting.
void _print_with_line_numbers(const CodeEditor &ed, QPrinter &printer);

} // namespace output_commands
