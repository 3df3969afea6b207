// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/draggabletabbar.h"

#include "compare/dragtext.h"
#include "compare/panehost.h"
#include "compare/tabmoves.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>

// Carries a tab from one pane to the other by drag and drop. A left press records the point and
// the tab under it; once a move reaches the start-drag distance, the pane's identity, the tab's
// index and its title travel as plain text. The bar that receives the drop parses that text, looks
// for the source among its window's two panes and moves the page, then tells the host which page
// became the target.
DraggableTabBar::DraggableTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
    setMovable(true);
}

void DraggableTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        drag_start_pos = event->position().toPoint();
        // -1 when the press misses every tab, which keeps mouseMoveEvent() from starting a drag.
        drag_tab_index = tabAt(*drag_start_pos);
    }
    QTabBar::mousePressEvent(event);
}

void DraggableTabBar::mouseMoveEvent(QMouseEvent *event)
{
    auto *pane = qobject_cast<QTabWidget *>(parentWidget());
    const bool dragging = (event->buttons() & Qt::LeftButton) && drag_start_pos
                          && drag_tab_index >= 0 && pane
                          && (event->position().toPoint() - *drag_start_pos).manhattanLength()
                                 >= QApplication::startDragDistance();
    if (!dragging) {
        QTabBar::mouseMoveEvent(event);
        return;
    }
    // Starting at the start-drag distance, before Qt's own in-bar moving can begin, means tabs
    // are not reordered within a bar by dragging.
    auto *mime = new QMimeData;
    mime->setText(
        DragText{pane_identity(pane), drag_tab_index, tabText(drag_tab_index)}.to_string());
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.exec(Qt::MoveAction);
}

void DraggableTabBar::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void DraggableTabBar::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DraggableTabBar::dropEvent(QDropEvent *event)
{
    const QString text = event->mimeData() ? event->mimeData()->text() : QString();
    auto *host = dynamic_cast<PaneHost *>(window());
    auto *own = qobject_cast<QTabWidget *>(parentWidget());
    const std::optional<DragText> drag = text.isEmpty() ? std::nullopt : DragText::parse(text);
    if (!host || !own || !drag) {
        event->ignore();
        return;
    }
    QTabWidget *source = nullptr;
    for (QTabWidget *pane : {host->left_pane(), host->right_pane()}) {
        if (pane && pane_identity(pane) == drag->pane)
            source = pane;
    }
    // The index comes from text, so it is checked against the pane as it is now. A drop on the
    // tab's own pane is refused as well.
    if (!source || source == own || drag->index < 0 || drag->index >= source->count()) {
        event->ignore();
        return;
    }
    // tabAt() gives -1 where there is no tab; the page then goes to the end, at index 3 in a pane
    // of 3 tabs.
    const int under = tabAt(event->position().toPoint());
    QWidget *page
        = move_tab(source, drag->index, own, under >= 0 ? under : own->count(), drag->title);
    host->page_became_target(page);
    if (own == host->right_pane())
        host->compare_switch_on();
    event->acceptProposedAction();
}
