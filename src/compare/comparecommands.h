// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "compare/linediff.h"
#include "workspace/settings.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <memory>

class CodeEditor;
class CommandHost;
class ScrollSync;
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
    ~CompareCommands();

    void toggle_compare(bool on);
    void compare_with_file();
    void compare_with_open_tab_picker();
    void run_compare();

    // The comparison's remembered choices, each with its checkable action.
    static QList<Settings::Key> option_keys();
    static const char *action_for(Settings::Key key);
    static bool &option(Settings &settings, Settings::Key key);
    // A choice flipped by its action: remembered at once; a comparison on show runs again.
    void set_option(Settings::Key key, bool on);
    // How long an alignment may take before lines are paired by number instead.
    static constexpr std::chrono::milliseconds default_align_budget{5000};
    static void set_align_budget(std::chrono::milliseconds budget);
    // Next or Previous Difference: both panes go to the block, the cursor on its first line.
    void next_difference(bool forward);

private:
    // The comparison on show, while its editors are the panes' current ones.
    struct Shown
    {
        QPointer<CodeEditor> left;
        QPointer<CodeEditor> right;
        line_diff::Alignment alignment;
        int index = -1;           // the block last gone to
        int line_after_jump = 0;  // where the deciding side's cursor was left
        bool left_decided = true; // which side that was
    };
    bool _showing() const;
    void _sync_scrolling();

    void _compare_with_loaded(DocumentLoad &load, QTabWidget *other, const QString &path);

    CommandHost &_host;
    DocumentCommands &_documents;
    std::unique_ptr<Shown> _shown;
    std::unique_ptr<ScrollSync> _sync;
};
