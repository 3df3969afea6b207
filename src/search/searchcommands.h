// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QCoreApplication>

class CommandHost;
class QString;

// Find, Find Next/Previous, Replace and clearing the highlights, with their questions and boxes.
class SearchCommands
{
    // Not a QObject, so its texts are translated in the context named after its folder.
    Q_DECLARE_TR_FUNCTIONS(search)

public:
    explicit SearchCommands(CommandHost &host);

    void edit_find();
    // Highlights every occurrence of `text` in the target editor and visits the first.
    void find_all(const QString &text);
    // Visits the next (or previous) result; without results, finds the selected text.
    void find_again(bool forward);
    void edit_replace();
    void clear_search_highlight();
    // The search highlights of both panes' current tabs and the comparison's.
    void clear_all_highlights();

private:
    CommandHost &_host;
};
