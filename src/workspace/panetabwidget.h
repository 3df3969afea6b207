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

signals:
    // Emitted for every page that becomes a tab here, whether new or moved in.
    void page_inserted(QWidget *page);

protected:
    void tabInserted(int index) override;
};
