// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTabBar>

#include <optional>

class QTabWidget;

// The tab bar of a pane: a tab dragged onto another bar is announced there, and whoever owns the
// panes moves it with its editor.
class DraggableTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit DraggableTabBar(QWidget *parent = nullptr);

    // The panes whose tabs may be dropped here.
    void set_drop_sources(const QList<QTabWidget *> &panes);

    std::optional<QPoint> drag_start_pos;
    int drag_tab_index = -1;

signals:
    // Tab `index` of `source`, titled `title`, was dropped here; `at` is the index of the tab
    // under the drop, or -1.
    void tab_dropped(QTabWidget *source, int index, const QString &title, int at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QPointer<QTabWidget>> _drop_sources;
};
