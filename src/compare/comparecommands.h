// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

class CommandHost;

// Compare mode and the comparisons of the Compare menu, with their dialogs and boxes.
class CompareCommands
{
public:
    // Runs a comparison whenever the workspace asks for one after a tab move.
    explicit CompareCommands(CommandHost &host);

    void toggle_compare(bool on);
    void compare_with_file();
    void compare_with_open_tab_picker();
    void run_compare();

private:
    CommandHost &_host;
};
