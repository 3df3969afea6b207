// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/panetabwidget.h"

#include "compare/draggabletabbar.h"

// Installs a DraggableTabBar in the pane's constructor, which is what lets draggable_bar() cast
// tabBar() without a check.
PaneTabWidget::PaneTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new DraggableTabBar(this));
    setTabsClosable(true);
}

DraggableTabBar *PaneTabWidget::draggable_bar() const
{
    return static_cast<DraggableTabBar *>(tabBar());
}
