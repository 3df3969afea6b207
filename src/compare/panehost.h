// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

class QTabWidget;
class QWidget;

// What a pane's tab bar needs of the window that holds both panes; the main window implements
// it, so that compare/ does not depend on app/.
class PaneHost
{
public:
    virtual ~PaneHost() = default;

    virtual QTabWidget *left_pane() const = 0;
    virtual QTabWidget *right_pane() const = 0;
    // Makes the page the target of commands when it is an editor.
    virtual void page_became_target(QWidget *page) = 0;
    // Checks "Compare Mode", sets the window mode and shows the right pane, when not yet on.
    virtual void compare_switch_on() = 0;
};
