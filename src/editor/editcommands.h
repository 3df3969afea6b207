// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

class CommandHost;

// The Edit menu's clipboard and undo commands on the target editor.
class EditCommands
{
public:
    explicit EditCommands(CommandHost &host);

    void edit_undo();
    void edit_redo();
    void edit_cut();
    void edit_copy();
    void edit_paste();
    void edit_delete();
    void edit_select_all();

private:
    CommandHost &_host;
};
