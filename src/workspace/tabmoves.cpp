// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/tabmoves.h"

#include <QTabWidget>

// Hands a tab's page over without deleting it; `to_index` counts positions after the removal,
// which matters when both panes are one.
QWidget *move_tab(QTabWidget *from, int index, QTabWidget *to, int to_index, const QString &title)
{
    QWidget *page = from->widget(index);
    from->removeTab(index);
    const int at = to->insertTab(to_index, page, title);
    to->setCurrentIndex(at);
    return page;
}
