// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QCoreApplication>

class CommandHost;

// The Edit menu's clipboard and undo commands on the target editor.
class EditCommands
{
    Q_DECLARE_TR_FUNCTIONS(editor)

public:
    explicit EditCommands(CommandHost &host);

    void edit_undo();
    void edit_redo();
    void edit_cut();
    void edit_copy();
    void edit_paste();
    void edit_delete();
    void edit_select_all();
    // Asks for a line number and puts the cursor at its start, in the middle of the view.
    void edit_go_to_line();

private:
    CommandHost &_host;
};
