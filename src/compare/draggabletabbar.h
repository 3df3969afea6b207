// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QPoint>
#include <QTabBar>

#include <optional>

// The tab bar of a pane: tabs can be dragged onto the other pane's bar.
class DraggableTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit DraggableTabBar(QWidget *parent = nullptr);

    std::optional<QPoint> drag_start_pos;
    int drag_tab_index = -1;
};
