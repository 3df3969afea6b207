// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

class CommandHost;

// The three commands of the repair menu items, each a whole flow with its dialogs and boxes,
// on the host's target editor.
class RepairCommands
{
public:
    explicit RepairCommands(CommandHost &host);

    // Reloads the document's file in the encoding the user picks from eleven previews.
    void fix_garbled_text();
    // Removes control characters and zero-width spaces from the document, in place.
    void remove_artifacts();
    // Lists traces of a wrong decoding in the document, repairs them or copies a report.
    void encoding_diagnostics();

private:
    CommandHost &_host;
};
