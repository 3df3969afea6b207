// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/fixgarbleddialog.h"

#include "codecs/normalize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Lets the user compare one file's bytes under several encodings and pick the reading that looks
// right. A change of the list's current row decodes that row on first use, shows it and records
// its encoding; cleaning rewrites the stored text of that row, and accepting needs a recorded
// encoding. The rows are the shared state: the box shows only a possibly shortened copy, while the
// full text stays in its row until the caller takes it. The signals are connected before the list
// is filled, so the selection state is reset before the initial row is chosen.
FixGarbledDialog::FixGarbledDialog(QList<garbled_previews::Preview> rows,
                                   const QString &encoding,
                                   std::function<void(const QString &, int)> show_status,
                                   QWidget *parent,
                                   QByteArray bytes)
    : QDialog(parent)
    , _rows(std::move(rows))
    , _bytes(std::move(bytes))
    , _show_status(std::move(show_status))
{
    setWindowTitle(tr("Fix Garbled Text - Preview Encodings"));
    resize(800, 600);

    auto *layout = new QVBoxLayout(this);
    _header = new QLabel(tr("Select the encoding that displays the text correctly.\n"
                            "Current encoding: %1")
                             .arg(encoding.toUpper()),
                         this);
    layout->addWidget(_header);

    auto *row = new QHBoxLayout;
    _list = new QListWidget(this);
    _list->setMaximumWidth(200);
    _list->setAccessibleName(tr("Encodings"));
    _preview = new QPlainTextEdit(this);
    _preview->setReadOnly(true);
    _preview->setAccessibleName(tr("Preview"));
    _preview->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    row->addWidget(_list);
    row->addWidget(_preview);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    _clean = new QPushButton(tr("Clean Artifacts"), this);
    _clean->setToolTip(tr("Remove control characters and artifacts from current preview"));
    _use = new QPushButton(tr("Use This Encoding"), this);
    _use->setDefault(true);
    _cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(_clean);
    buttons->addStretch();
    buttons->addWidget(_use);
    buttons->addWidget(_cancel);
    layout->addLayout(buttons);

    connect(
        _list, &QListWidget::currentRowChanged, this, &FixGarbledDialog::_on_current_row_changed);
    connect(_clean, &QPushButton::clicked, this, &FixGarbledDialog::_clean_artifacts);
    connect(_use, &QPushButton::clicked, this, &FixGarbledDialog::_use_this_encoding);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);

    for (const garbled_previews::Preview &preview : std::as_const(_rows))
        _list->addItem(preview.display_name);

    _selected_encoding.clear();
    _cleaned = false;
    const qsizetype initial = garbled_previews::initial_row(_rows, encoding);
    if (initial >= 0) {
        _list->setCurrentRow(int(initial));
        _on_current_row_changed();
    }
}

// Const because the const accessors build on demand too, which is why the rows are mutable. The
// list reports row -1 when nothing is current, and that index is ignored here.
void FixGarbledDialog::_build(int row) const
{
    if (row >= 0 && row < _rows.size())
        garbled_previews::build_row(_rows, row, _bytes);
}

qsizetype FixGarbledDialog::built_rows() const
{
    return std::count_if(_rows.cbegin(), _rows.cend(), [](const garbled_previews::Preview &row) {
        return row.built;
    });
}

QString FixGarbledDialog::stored_text(int row) const
{
    _build(row);
    return row >= 0 && row < _rows.size() ? _rows[row].text : QString();
}

// The row stays marked as built, so a second call returns an empty string instead of decoding
// again.
QString FixGarbledDialog::take_current_text()
{
    const int row = _list->currentRow();
    _build(row);
    if (row < 0 || row >= _rows.size())
        return QString();
    // Without this mark, a row that reads alike and is built later would copy the emptied text.
    _rows[row].altered = true;
    return std::exchange(_rows[row].text, QString());
}

void FixGarbledDialog::_show_preview(const QString &text)
{
    _preview->setPlainText(garbled_previews::preview_box_text(text));
}

// Also called directly by the constructor, which may repeat what the signal has just done; a row
// already built is not decoded again.
void FixGarbledDialog::_on_current_row_changed()
{
    const int row = _list->currentRow();
    if (row < 0 || row >= _rows.size())
        return;
    _build(row);
    _show_preview(_rows[row].text);
    _selected_encoding = _rows[row].encoding;
    _cleaned = false;
}

void FixGarbledDialog::_clean_artifacts()
{
    const int row = _list->currentRow();
    if (row < 0 || row >= _rows.size())
        return;
    // Cleaning must start from the decoded text, so the row is built first.
    _build(row);
    _rows[row].text = clean_text_aggressive(_rows[row].text);
    // Keeps build_row from handing the cleaned text to rows that read alike: those still show the
    // plain decoding.
    _rows[row].altered = true;
    _show_preview(_rows[row].text);
    _cleaned = true;
    // An empty std::function throws when called, so the callback is optional only through this
    // test.
    if (_show_status)
        _show_status(tr("Artifacts removed from preview"), 2000);
}

void FixGarbledDialog::_use_this_encoding()
{
    // Empty as long as no valid row has become current, for example with no rows at all. The
    // dialog then stays open after the warning.
    if (!_selected_encoding.isEmpty()) {
        accept();
        return;
    }
    QMessageBox::warning(this, tr("No Selection"), tr("Please select an encoding first."));
}
