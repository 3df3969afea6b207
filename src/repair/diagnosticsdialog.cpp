// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/diagnosticsdialog.h"

#include "documents/documenttext.h"
#include "repair/encodingrepair.h"
#include "tasks/documenttasks.h"
#include "tasks/longtask.h"
#include "tasks/slicedreplace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

// Shows a list of encoding issues and acts on it: a repair of the editor's text, a report on the
// clipboard, or the details of one row. The list is fixed when the dialog opens, while the repair
// reads the document again and decides for itself what to change. The repair reads the text, works
// out the edits in a worker and then applies them in slices; a stop at any of these stages leaves
// the dialog open, and success closes it as accepted.
DiagnosticsDialog::DiagnosticsDialog(QList<encoding_issues::EncodingIssue> issues,
                                     const QString &display_name,
                                     QPlainTextEdit *editor,
                                     std::function<void(const QString &, int)> show_status,
                                     QWidget *parent)
    : QDialog(parent)
    , _issues(std::move(issues))
    , _display_name(display_name)
    , _editor(editor)
    , _show_status(std::move(show_status))
{
    // The title is plain text, so the name goes in unescaped here, unlike in the header.
    setWindowTitle(tr("Encoding Issues \u2014 %1").arg(display_name));
    resize(700, 450);
    setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #ccc; font-size: 10pt; }\n"
                                 "QListWidget::item { padding: 10px; }\n"
                                 "QPushButton { padding: 8px 16px; border-radius: 4px; "
                                 "font-size: 10pt; }\n"
                                 "QLabel { padding: 8px; font-size: 11pt; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    // The name goes into rich text escaped, so that a "<" or "&" in it shows as typed.
    _header = new QLabel(tr("<b>Found %1 encoding issue(s) in %2</b>")
                             .arg(QString::number(_issues.size()), display_name.toHtmlEscaped()),
                         this);
    _header->setTextFormat(Qt::RichText);
    layout->addWidget(_header);

    _list = new QListWidget(this);
    // Rows go in by the order of _issues, and _show_details uses a row number as an index into it,
    // so sorting or removing rows alone would show the wrong details. The parameter `issues` is
    // already moved from here; only the member holds the list.
    for (const encoding_issues::EncodingIssue &issue : std::as_const(_issues))
        _list->addItem(encoding_issues::row_text(issue));
    _list->setAccessibleName(tr("Encoding issues"));
    layout->addWidget(_list);

    auto *hint
        = new QLabel(tr("Click 'Attempt Auto-Repair' to automatically fix detected issues."), this);
    hint->setStyleSheet(QStringLiteral("font-style: italic; color: #888;"));
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    _repair = new QPushButton(QStringLiteral("\U0001F527 ") + tr("Attempt Auto-Repair"), this);
    _repair->setStyleSheet(QStringLiteral("font-weight: bold;"));
    _copy = new QPushButton(QStringLiteral("\U0001F4CB ") + tr("Copy Report"), this);
    _close = new QPushButton(tr("Close"), this);
    buttons->addWidget(_repair);
    buttons->addWidget(_copy);
    buttons->addStretch();
    buttons->addWidget(_close);
    layout->addLayout(buttons);

    connect(_repair, &QPushButton::clicked, this, &DiagnosticsDialog::_attempt_repair);
    connect(_copy, &QPushButton::clicked, this, &DiagnosticsDialog::_copy_report);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_list, &QListWidget::itemDoubleClicked, this, &DiagnosticsDialog::_show_details);
}

void DiagnosticsDialog::_attempt_repair()
{
    // The QPointer turns null when the editor is destroyed while the dialog is still open.
    if (!_editor)
        return;
    QTextDocument *document = _editor->document();
    encoding_repair::Repaired repaired;
    {
        // The task lives only in this block, so it is gone before a message box opens below.
        LongTask task(this, tr("Repairing encoding issues\u2026"));
        std::optional<QString> raw = read_raw_text(*document, task);
        if (!raw)
            return;
        encoding_repair::Edits edits;
        // The worker only fills `repaired` and `edits`; the document itself changes later, in the
        // slices.
        if (!task.run_in_worker([&](LongTask &) {
                // The exchange hands the raw text over and leaves *raw empty, so that *raw does
                // not hold on to it during the repair.
                const QString before = document_text::for_repair(std::exchange(*raw, QString()));
                repaired = encoding_repair::repair(before);
                if (repaired.changed())
                    edits = encoding_repair::edits_between(before, repaired.text);
            }))
            return;
        if (repaired.changed()) {
            // The repaired lines go in as edits, a few milliseconds of them at a time and all in
            // one undo step: putting in the whole text at once held the window for 4 to 9 s for
            // a million lines. Cancel takes back what went in.
            SlicedReplace run(*_editor, std::move(edits.ranges), std::move(edits.texts));
            if (!task.run_in_slices([&run](LongTask &task) {
                    const bool done = run.step();
                    task.report(run.done(), run.total());
                    return done;
                })) {
                // A false result means that the edits did not all go in. Taking them back leaves
                // no half-repaired text, and the dialog stays open for another try.
                run.take_back();
                return;
            }
        }
    }
    // The list can hold issues for which the repair finds nothing to change; the dialog then stays
    // open.
    if (!repaired.changed()) {
        QMessageBox::information(this,
                                 tr("No Repairs Applied"),
                                 tr("Could not automatically repair the detected issues.\n\n"
                                    "Manual intervention may be required, or the issues detected "
                                    "may not be automatically fixable."));
        return;
    }
    document->setModified(true);
    QMessageBox::information(this, tr("Repair Complete"), encoding_repair::summary(repaired));
    // An empty std::function throws when called, hence the test. The number shown is the size of
    // repaired.lines, not of the issue list.
    if (_show_status)
        _show_status(tr("Repaired %1 encoding issue(s)").arg(repaired.lines.size()), 4000);
    accept();
}

void DiagnosticsDialog::_copy_report()
{
    QGuiApplication::clipboard()->setText(encoding_issues::report(_display_name, _issues));
    if (_show_status)
        _show_status(tr("Report copied to clipboard"), 2000);
}

void DiagnosticsDialog::_show_details(QListWidgetItem *item)
{
    const int row = _list->row(item);
    // row() gives -1 for an item that is not in the list.
    if (row < 0 || row >= _issues.size())
        return;
    QMessageBox::information(
        this, tr("Issue Details"), encoding_issues::details_text(_issues[row]));
}
