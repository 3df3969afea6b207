// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "repair/garbledpreviews.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The list of encodings with a preview of the file under the current one, for Fix Garbled Text.
class FixGarbledDialog : public QDialog
{
    Q_OBJECT
public:
    // `rows` are the stored previews (none when the file could not be read); `encoding` is the
    // document's, whose row is selected first. `show_status` shows a status message.
    // Rows not built yet are built from `bytes` when they are first shown or taken.
    FixGarbledDialog(QList<garbled_previews::Preview> rows,
                     const QString &encoding,
                     std::function<void(const QString &, int)> show_status,
                     QWidget *parent = nullptr,
                     QByteArray bytes = {});

    QLabel *header() const { return _header; }
    QListWidget *encoding_list() const { return _list; }
    QPlainTextEdit *preview_box() const { return _preview; }
    QPushButton *clean_button() const { return _clean; }
    QPushButton *use_button() const { return _use; }
    QPushButton *cancel_button() const { return _cancel; }

    // The identifier of the current row; empty before a row has been selected.
    QString selected_encoding() const { return _selected_encoding; }
    // Whether Clean Artifacts was pressed since the current row last changed.
    bool cleaned() const { return _cleaned; }
    // The stored preview of a list row, cleaned if Clean Artifacts cleaned it.
    QString stored_text(int row) const;
    // How many rows have their preview built so far.
    qsizetype built_rows() const;
    // Moves the current row's stored text out of the dialog: the caller applies it after the
    // dialog has closed, and the other texts go with the dialog.
    QString take_current_text();

    void _on_current_row_changed();
    void _clean_artifacts();
    void _use_this_encoding();

private:
    void _show_preview(const QString &text);
    void _build(int row) const;

    // Built as each row is needed: a large file's dialog opens without decoding it 50 times.
    mutable QList<garbled_previews::Preview> _rows;
    QByteArray _bytes;
    QString _selected_encoding;
    bool _cleaned = false;
    std::function<void(const QString &, int)> _show_status;

    QLabel *_header = nullptr;
    QListWidget *_list = nullptr;
    QPlainTextEdit *_preview = nullptr;
    QPushButton *_clean = nullptr;
    QPushButton *_use = nullptr;
    QPushButton *_cancel = nullptr;
};
