// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/issue.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTableWidget;

// The modal table of a check's issues, from which rows are copied and lines visited.
class IssuesDialog : public QDialog
{
    Q_OBJECT
public:
    IssuesDialog(const IssueList &issues, const QString &name, QWidget *parent = nullptr);

    // Where the "Copied ..." message goes, and what Go To does once the dialog has closed.
    std::function<void(const QString &text, int timeout_ms)> on_status;
    std::function<void(int line, int column)> on_goto;

    QTableWidget *table() const { return _table; }

    void copy_selected();
    void copy_all();
    void go_to();

private:
    QStringList _cells(int row) const;
    void _copy_rows(const QList<int> &rows);

    QTableWidget *_table = nullptr;
};
