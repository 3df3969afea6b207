// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/repaircommands.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "repair/artifactremoval.h"
#include "repair/diagnosticsdialog.h"
#include "repair/encodingissues.h"
#include "repair/fixgarbleddialog.h"
#include "repair/garbledpreviews.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <exception>

namespace repair_commands {

namespace {

void _status(const RepairContext &context, const QString &message, int timeout_ms)
{
    if (context.show_status)
        context.show_status(message, timeout_ms);
}

void _retitle(const RepairContext &context, CodeEditor *editor)
{
    if (context.retitle)
        context.retitle(editor);
}

struct Choice
{
    QString text;
    QString encoding;
    bool cleaned = false;
};

void _apply(const RepairContext &context, CodeEditor *editor, const Choice &choice)
{
    editor->setPlainText(choice.text);
    editor->encoding = choice.encoding;
    editor->document()->setModified(choice.cleaned);
    _retitle(context, editor);
    if (context.update_encoding_status)
        context.update_encoding_status(editor);
    _status(context, garbled_previews::fixed_status(choice.encoding, choice.cleaned), 4000);
    QMessageBox::information(context.parent,
                             QCoreApplication::translate("repair", "Success"),
                             garbled_previews::success_text(choice.encoding, choice.cleaned));
}

} // namespace

void fix_garbled_text(const RepairContext &context, CodeEditor *editor)
{
    const QString title = QCoreApplication::translate("repair", "Fix Garbled Text");
    if (!editor) {
        QMessageBox::information(
            context.parent, title, QCoreApplication::translate("repair", "No file open."));
        return;
    }
    if (editor->path.isEmpty()) {
        QMessageBox::information(
            context.parent,
            title,
            QCoreApplication::translate("repair",
                                        "File has not been saved yet.\n\n"
                                        "Save the file first, then use this feature."));
        return;
    }
    if (editor->document()->isModified()) {
        const auto answer = QMessageBox::question(
            context.parent,
            QCoreApplication::translate("repair", "Unsaved Changes"),
            QCoreApplication::translate("repair",
                                        "File has unsaved changes. These changes will "
                                        "be lost.\n\nContinue?"),
            QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    garbled_previews::Previews previews = garbled_previews::read(
        editor->path, context.memory_free ? context.memory_free() : memory_budget::available());
    if (previews.too_large) {
        QMessageBox::critical(
            context.parent,
            title,
            QCoreApplication::translate("repair",
                                        "The file is too large to preview in every encoding: it "
                                        "needs about %1 of memory, and %2 are free.")
                .arg(memory_budget::size_text(previews.too_large->needed),
                     memory_budget::size_text(previews.too_large->available)));
        return;
    }
    Choice choice;
    {
        // A file that cannot be read leaves the list empty; the dialog says nothing about it.
        FixGarbledDialog dialog(
            std::move(previews.rows), editor->encoding, context.show_status, context.parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        choice = {dialog.take_current_text(), dialog.selected_encoding(), dialog.cleaned()};
    }
    try {
        _apply(context, editor, choice);
    } catch (const std::exception &failure) {
        QMessageBox::critical(context.parent,
                              QCoreApplication::translate("repair", "Error"),
                              QCoreApplication::translate("repair", "Failed to apply encoding:\n%1")
                                  .arg(QString::fromLocal8Bit(failure.what())));
    }
}

void remove_artifacts(const RepairContext &context, CodeEditor *editor)
{
    const QString title = QCoreApplication::translate("repair", "Remove Artifacts");
    if (!editor) {
        QMessageBox::information(
            context.parent, title, QCoreApplication::translate("repair", "No file open."));
        return;
    }
    const QString text = document_text::for_repair(*editor->document());
    if (text.isEmpty()) {
        QMessageBox::information(
            context.parent, title, QCoreApplication::translate("repair", "Document is empty."));
        return;
    }
    const auto answer = QMessageBox::question(
        context.parent,
        title,
        QCoreApplication::translate(
            "repair",
            "This will remove all control characters and invisible characters from the document."
            "\n\nExamples of what will be removed:\n\u2022 Null bytes\n\u2022 Carriage returns "
            "(keeping newlines)\n\u2022 Control characters that display as squares\n\u2022 "
            "Zero-width spaces\n\nContinue?"),
        QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;

    const artifact_removal::Stripped stripped = artifact_removal::strip(text);
    if (stripped.removed == 0 && stripped.text == text) {
        QMessageBox::information(context.parent,
                                 title,
                                 QCoreApplication::translate(
                                     "repair", "No artifacts found. Document is already clean."));
        return;
    }
    editor->setPlainText(stripped.text);
    editor->document()->setModified(true);
    _retitle(context, editor);
    _status(context,
            QCoreApplication::translate("repair", "\u2713 Removed %1 artifact character(s)")
                .arg(stripped.removed),
            4000);
    QMessageBox::information(
        context.parent,
        QCoreApplication::translate("repair", "Success"),
        QCoreApplication::translate("repair",
                                    "Artifacts removed!\n\nRemoved %1 character(s)\n\n"
                                    "Save the file to keep these changes.")
            .arg(stripped.removed));
}

void encoding_diagnostics(const RepairContext &context, CodeEditor *editor)
{
    const QString title = QCoreApplication::translate("repair", "Encoding Diagnostics");
    if (!editor) {
        QMessageBox::information(
            context.parent, title, QCoreApplication::translate("repair", "No document is open."));
        return;
    }
    const QString name = CodeEditor::title_for(editor->path, false);
    const QList<encoding_issues::EncodingIssue> issues
        = encoding_issues::detect(document_text::for_repair(*editor->document()));
    if (issues.isEmpty()) {
        QMessageBox::information(
            context.parent,
            title,
            QCoreApplication::translate("repair", "\u2713 No encoding issues detected in %1")
                .arg(name));
        return;
    }
    DiagnosticsDialog dialog(issues, name, editor, context.show_status, context.parent);
    dialog.exec();
}

} // namespace repair_commands
