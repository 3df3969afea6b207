// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/draggabletabbar.h"

#include "workspace/dragtext.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>

// Carries a tab from one pane to another as a plain-text drag. A left press records the point and
// the tab under it; a move far enough from there packs the pane's identity, tab index and title
// into a DragText and runs the drag. The receiving bar looks the identity up among the panes given
// to set_drop_sources() and emits tab_dropped, moving nothing itself.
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
        drag_tab_index = tabAt(*drag_start_pos);
    }
    QTabBar::mousePressEvent(event);
}

void DraggableTabBar::mouseMoveEvent(QMouseEvent *event)
{
    auto *pane = qobject_cast<QTabWidget *>(parentWidget());
    // A press beside the tabs left drag_tab_index at -1 and starts no drag.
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
    // Anything may hover here; the text is examined only in dropEvent().
    event->acceptProposedAction();
}

void DraggableTabBar::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DraggableTabBar::set_drop_sources(const QList<QTabWidget *> &panes)
{
    _drop_sources.clear();
    for (QTabWidget *pane : panes)
        _drop_sources.append(pane);
}

void DraggableTabBar::dropEvent(QDropEvent *event)
{
    const QString text = event->mimeData() ? event->mimeData()->text() : QString();
    const std::optional<DragText> drag = text.isEmpty() ? std::nullopt : DragText::parse(text);
    QTabWidget *source = nullptr;
    for (QTabWidget *pane : std::as_const(_drop_sources)) {
        // A pane deleted since set_drop_sources() reads as null. The number from the text is only
        // compared, never cast back to a pointer.
        if (drag && pane && pane_identity(pane) == drag->pane)
            source = pane;
    }
    // A drop on the tab's own pane is refused, and so is an index past the source's last tab: with
    // 3 tabs, index 3 is ignored.
    if (!source || source == parentWidget() || drag->index >= source->count()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit tab_dropped(source, drag->index, drag->title, tabAt(event->position().toPoint()));
}
