// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/tabpickerdialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the given rows in a list and, when "Compare" is clicked, keeps the number of the current
// row and accepts the dialog; "Cancel" rejects it and leaves the choice at -1.
TabPickerDialog::TabPickerDialog(const QStringList &rows, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Compare with\u2026 (open tab)"));
    resize(480, 380);
    auto *layout = new QVBoxLayout(this);
    _list = new QListWidget(this);
    _list->addItems(rows);
    _list->setAccessibleName(tr("Open tabs"));
    layout->addWidget(_list);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *compare = new QPushButton(tr("Compare"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(compare);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(compare, &QPushButton::clicked, this, &TabPickerDialog::_compare);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TabPickerDialog::_compare()
{
    // -1 when the list has no current row; "Compare" then does nothing and the dialog stays open.
    const int row = _list->currentRow();
    if (row < 0)
        return;
    _chosen = row;
    accept();
}
