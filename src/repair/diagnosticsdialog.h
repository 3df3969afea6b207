// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "repair/encodingissues.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// The issues found in a document, with the repair in one undoable step and the copied report.
class DiagnosticsDialog : public QDialog
{
    Q_OBJECT
public:
    // `issues` are shown as found when the command started; the repair reads `editor` afresh.
    // `show_status` shows a status message.
    DiagnosticsDialog(QList<encoding_issues::EncodingIssue> issues,
                      const QString &display_name,
                      QPlainTextEdit *editor,
                      std::function<void(const QString &, int)> show_status,
                      QWidget *parent = nullptr);

    QLabel *header() const { return _header; }
    QListWidget *issue_list() const { return _list; }
    QPushButton *repair_button() const { return _repair; }
    QPushButton *copy_button() const { return _copy; }
    QPushButton *close_button() const { return _close; }

    void _attempt_repair();
    void _copy_report();
    void _show_details(QListWidgetItem *item);

private:
    QList<encoding_issues::EncodingIssue> _issues;
    QString _display_name;
    QPointer<QPlainTextEdit> _editor;
    std::function<void(const QString &, int)> _show_status;

    QLabel *_header = nullptr;
    QListWidget *_list = nullptr;
    QPushButton *_repair = nullptr;
    QPushButton *_copy = nullptr;
    QPushButton *_close = nullptr;
};
