// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/panetabwidget.h"

#include "workspace/draggabletabbar.h"

// A tab pane with close buttons that announces each inserted page; draggable_bar() can cast
// without a check because the constructor installs a bar of that type.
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

void PaneTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    emit page_inserted(widget(index));
}
