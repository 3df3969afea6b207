// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

class QTabWidget;
class QWidget;

// Moves the page at `index` of `from` to position `to_index` of `to` (the same widget, with its
// document and undo history) under `title`, and makes it the current tab there. Returns the page.
QWidget *move_tab(QTabWidget *from, int index, QTabWidget *to, int to_index, const QString &title);
