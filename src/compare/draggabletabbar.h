// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QPoint>
#include <QTabBar>

#include <optional>

// The tab bar of a pane: a tab dragged onto the other pane's bar moves there with its editor.
class DraggableTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit DraggableTabBar(QWidget *parent = nullptr);

    std::optional<QPoint> drag_start_pos;
    int drag_tab_index = -1;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
