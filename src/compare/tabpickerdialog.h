// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// Lets the user pick one open tab to compare with; rows read "[Left] title" or "[Right] title".
class TabPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TabPickerDialog(const QStringList &rows, QWidget *parent = nullptr);

    // The row chosen with "Compare", or -1.
    int chosen_row() const { return _chosen; }
    QListWidget *list() const { return _list; }

private:
    void _compare();

    QListWidget *_list = nullptr;
    int _chosen = -1;
};
