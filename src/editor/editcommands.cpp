// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/editcommands.h"

#include "editor/codeeditor.h"
#include "workspace/commandhost.h"

#include <QInputDialog>
#include <QTextBlock>
#include <QTextCursor>

// Runs each command on the editor that the host's target() returns at that moment; no editor is
// kept between calls, and a null target makes the command do nothing. Undo, clipboard and
// select-all are passed to the editor itself, while delete and go-to-line work through a
// QTextCursor and then hand it to the editor.
EditCommands::EditCommands(CommandHost &host)
    : _host(host)
{}

void EditCommands::edit_undo()
{
    if (CodeEditor *ed = _host.target())
        ed->undo();
}

void EditCommands::edit_redo()
{
    if (CodeEditor *ed = _host.target())
        ed->redo();
}

void EditCommands::edit_cut()
{
    if (CodeEditor *ed = _host.target())
        ed->cut();
}

void EditCommands::edit_copy()
{
    if (CodeEditor *ed = _host.target())
        ed->copy();
}

void EditCommands::edit_paste()
{
    if (CodeEditor *ed = _host.target())
        ed->paste();
}

void EditCommands::edit_select_all()
{
    if (CodeEditor *ed = _host.target())
        ed->selectAll();
}

void EditCommands::edit_delete()
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    QTextCursor cursor = ed->textCursor();
    // With no selection the character after the cursor goes; at the end of the document
    // deleteChar() removes nothing.
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    // textCursor() returned a copy, so its position and cleared selection are handed back here.
    ed->setTextCursor(cursor);
}

void EditCommands::edit_go_to_line()
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    const int count = ed->document()->blockCount();
    bool ok = false;
    const int line = QInputDialog::getInt(_host.dialog_parent(),
                                          tr("Go to Line"),
                                          tr("Line (1 to %L1):").arg(count),
                                          ed->textCursor().blockNumber() + 1,
                                          1,
                                          count,
                                          1,
                                          &ok);
    if (!ok)
        return;
    ed->setTextCursor(QTextCursor(ed->document()->findBlockByNumber(line - 1)));
    ed->centerCursor();
}
