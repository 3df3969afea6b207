// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QCoreApplication>

class CommandHost;
class DocumentCommands;
class DocumentLoad;
class QString;
class QTabWidget;

// Compare mode and the comparisons of the Compare menu, with their dialogs and boxes.
class CompareCommands
{
    // Not a QObject, so its texts are translated in the context named after its folder.
    Q_DECLARE_TR_FUNCTIONS(compare)

public:
    // Runs a comparison whenever the workspace asks for one after a tab move.
    // `documents` reads the file of Compare with File.
    CompareCommands(CommandHost &host, DocumentCommands &documents);

    void toggle_compare(bool on);
    void compare_with_file();
    void compare_with_open_tab_picker();
    void run_compare();

private:
    void _compare_with_loaded(DocumentLoad &load, QTabWidget *other, const QString &path);

    CommandHost &_host;
    DocumentCommands &_documents;
};
