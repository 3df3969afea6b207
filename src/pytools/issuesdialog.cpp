// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/issuesdialog.h"

#include "pytools/syntaxcheck.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Shows linter findings in a read-only, three-column table from which rows can be copied or jumped
// to. The constructor fills the table once; afterwards the copy and go-to actions read the cells
// back from it, so the table is the dialog's only record of the findings. Results leave through
// the clipboard and two optional callbacks, on_status and on_goto, which are tested before each
// call.
IssuesDialog::IssuesDialog(const IssueList &issues, const QString &name, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(syntax_check::table_title(name));
    resize(780, 480);
    auto *layout = new QVBoxLayout(this);

    const QList<QStringList> rows = syntax_check::table_rows(issues);
    _table = new QTableWidget(int(rows.size()), 3, this);
    _table->setHorizontalHeaderLabels(syntax_check::table_header());
    _table->setAccessibleName(tr("Syntax issues"));
    // Each row must supply at least three cells, as they are read by index. The table takes
    // ownership of the items.
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < 3; ++column)
            _table->setItem(row, column, new QTableWidgetItem(rows.at(row).at(column)));
    }
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setAlternatingRowColors(true);
    _table->resizeColumnsToContents();
    _table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(_table);

    auto *buttons = new QHBoxLayout;
    auto *copy_selected_button = new QPushButton(tr("Copy Selected"), this);
    auto *copy_all_button = new QPushButton(tr("Copy All"), this);
    auto *go_to_button = new QPushButton(tr("Go To"), this);
    auto *close_button = new QPushButton(tr("Close"), this);
    // No default button: Enter in the table must not close the dialog by surprise.
    for (QPushButton *button : {copy_selected_button, copy_all_button, go_to_button, close_button})
        button->setAutoDefault(false);
    buttons->addWidget(copy_selected_button);
    buttons->addWidget(copy_all_button);
    buttons->addWidget(go_to_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);

    connect(copy_selected_button, &QPushButton::clicked, this, &IssuesDialog::copy_selected);
    connect(copy_all_button, &QPushButton::clicked, this, &IssuesDialog::copy_all);
    connect(go_to_button, &QPushButton::clicked, this, &IssuesDialog::go_to);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(_table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { go_to(); });

    auto *copy_action = new QAction(tr("Copy"), this);
    copy_action->setShortcut(QKeySequence::Copy);
    // Keyboard focus is normally on the table or a button, not on the dialog itself, so the
    // shortcut has to cover child widgets too.
    copy_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy_action, &QAction::triggered, this, &IssuesDialog::copy_selected);
    addAction(copy_action);
}

QStringList IssuesDialog::_cells(int row) const
{
    QStringList cells;
    for (int column = 0; column < 3; ++column) {
        const QTableWidgetItem *item = _table->item(row, column);
        // item returns null for a cell that was never set; an empty string keeps the later columns
        // in their places.
        cells.append(item ? item->text() : QString());
    }
    return cells;
}

void IssuesDialog::_copy_rows(const QList<int> &rows)
{
    QList<QStringList> cells;
    for (int row : rows)
        cells.append(_cells(row));
    QGuiApplication::clipboard()->setText(syntax_check::copy_text(cells));
    if (on_status)
        on_status(syntax_check::copied_status(rows.size()), syntax_check::copied_status_ms);
}

void IssuesDialog::copy_selected()
{
    QList<int> rows;
    for (const QModelIndex &index : _table->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows reports only rows selected in every column. Without one, the rows are gathered
    // from single cells, each row once and in table order: cells in rows 4, 1 and 4 give 1, 4.
    if (rows.isEmpty()) {
        for (const QModelIndex &index : _table->selectionModel()->selectedIndexes()) {
            if (!rows.contains(index.row()))
                rows.append(index.row());
        }
        std::sort(rows.begin(), rows.end());
    }
    // With nothing selected, the clipboard keeps its content and no status is sent.
    if (rows.isEmpty())
        return;
    _copy_rows(rows);
}

void IssuesDialog::copy_all()
{
    QList<int> rows;
    for (int row = 0; row < _table->rowCount(); ++row)
        rows.append(row);
    _copy_rows(rows);
}

void IssuesDialog::go_to()
{
    const QModelIndexList whole = _table->selectionModel()->selectedRows();
    // A fully selected row wins over the current cell. currentRow is -1 when there is no current
    // cell, and the target then keeps its default values.
    const int row = whole.isEmpty() ? _table->currentRow() : whole.first().row();
    const syntax_check::GotoTarget target
        = row >= 0 ? syntax_check::goto_target(_cells(row)) : syntax_check::GotoTarget();
    // The target was worked out above, and the dialog is accepted before the callback runs, so the
    // receiver acts after it has been hidden.
    accept();
    if (on_goto)
        on_goto(target.line, target.column);
}
