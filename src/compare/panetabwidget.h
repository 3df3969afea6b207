// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QTabWidget>

class DraggableTabBar;

// A pane of document tabs whose bar is a DraggableTabBar (installed before any tab exists).
class PaneTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit PaneTabWidget(QWidget *parent = nullptr);

    DraggableTabBar *draggable_bar() const;
};
