// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/repaircommands.h"

#include "documents/documenttext.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "repair/artifactremoval.h"
#include "repair/diagnosticsdialog.h"
#include "repair/encodingissues.h"
#include "repair/fixgarbleddialog.h"
#include "repair/garbledpreviews.h"
#include "tasks/documentbuild.h"
#include "tasks/documenttasks.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextDocument>

#include <exception>
#include <memory>
#include <optional>

namespace {

// Runs three repair flows on the host's target editor: reloading its file in another encoding,
// stripping unwanted characters, and listing encoding issues. Each flow checks its preconditions,
// gathers its input under a LongTask with the heavy work in a worker, and touches the editor only
// at the end, so an early return leaves the document as it was. The first two build a whole new
// QTextDocument and swap it in with replace_document(). Choice carries the dialog's answer to
// _apply(), with its loss filled in by a worker in between. Each LongTask has its own block, so it
// is gone before the next box opens.
struct Choice
{
    // Moved into build_document() before _apply() runs, so _apply() must not read it; it uses only
    // the other fields.
    QString text;
    QString encoding;
    bool cleaned = false;
    ReadingLoss loss; // of the file's reading in `encoding`, which a save then asks about
};

// The new document starts with an empty undo history, as a whole text replaced must.
void _apply(CommandHost &host,
            CodeEditor *editor,
            std::unique_ptr<QTextDocument> document,
            const Choice &choice)
{
    // The swap comes first: from here on document() is the new document, and setting the modified
    // flag earlier would mark the one being replaced.
    editor->replace_document(std::move(document));
    editor->state().set_encoding(choice.encoding);
    editor->state().set_reading_loss(choice.loss);
    // A plain reading of the file has nothing to save, so it counts as unmodified; cleaned text
    // differs from that reading and stays marked until it is saved.
    editor->document()->setModified(choice.cleaned);
    host.show_status(garbled_previews::fixed_status(choice.encoding, choice.cleaned), 4000);
    QMessageBox::information(host.dialog_parent(),
                             QCoreApplication::translate("repair", "Success"),
                             garbled_previews::success_text(choice.encoding, choice.cleaned));
}

} // namespace

RepairCommands::RepairCommands(CommandHost &host)
    : _host(host)
{}

// Works from the bytes on disk, not from the text in the editor: the file is read in each
// encoding, the user picks a row, and a document built from that row's text replaces the current
// one. Nothing in the editor changes before _apply(), so leaving any earlier step keeps text,
// encoding and undo history.
void RepairCommands::fix_garbled_text()
{
    CodeEditor *editor = _host.target();
    const QString title = QCoreApplication::translate("repair", "Fix Garbled Text");
    if (!editor) {
        QMessageBox::information(
            _host.dialog_parent(), title, QCoreApplication::translate("repair", "No file open."));
        return;
    }
    // The previews are decoded from the file at this path, so a document without one has nothing
    // to read again.
    if (editor->state().path().isEmpty()) {
        QMessageBox::information(
            _host.dialog_parent(),
            title,
            QCoreApplication::translate("repair",
                                        "File has not been saved yet.\n\n"
                                        "Save the file first, then use this feature."));
        return;
    }
    // The reload discards edits that exist only in the editor. No is the default button, and any
    // answer but Yes ends the command.
    if (editor->document()->isModified()) {
        const auto answer = QMessageBox::question(
            _host.dialog_parent(),
            QCoreApplication::translate("repair", "Unsaved Changes"),
            QCoreApplication::translate("repair",
                                        "File has unsaved changes. These changes will "
                                        "be lost.\n\nContinue?"),
            QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    const QString path = editor->state().path();
    // Asked for here, before the worker starts, and handed to read(), which can then report the
    // file as too large instead of returning previews.
    const std::optional<qint64> memory_free = _host.memory_free();
    garbled_previews::Previews previews;
    {
        LongTask task(
            _host.dialog_parent(),
            QCoreApplication::translate("repair", "Reading the file in every encoding\u2026"));
        // Runs inside the worker's call and passes the result of report() back to read(), so the
        // reading learns whether to go on.
        const auto progress = [&task](qsizetype done, qsizetype total) {
            return task.report(done, total);
        };
        // The worker fills previews by reference; they are used only after run_in_worker() has
        // returned true.
        if (!task.run_in_worker([&](LongTask &) {
                previews = garbled_previews::read(path, memory_free, progress);
            }))
            return;
    }
    // Set in place of usable previews, with the memory needed and the memory available, so the
    // flow ends here without opening the dialog.
    if (previews.too_large) {
        QMessageBox::critical(
            _host.dialog_parent(),
            title,
            QCoreApplication::translate("repair",
                                        "The file is too large to preview in every encoding: it "
                                        "needs about %1 of memory, and %2 are free.")
                .arg(memory_budget::size_text(previews.too_large->needed),
                     memory_budget::size_text(previews.too_large->available)));
        return;
    }
    // Kept because the dialog is given previews.bytes below, while the reading loss is worked out
    // from the same bytes after the dialog has closed.
    const QByteArray bytes = previews.bytes; // shared, not copied
    Choice choice;
    {
        // A file that cannot be read leaves the list empty; the dialog says nothing about it.
        FixGarbledDialog dialog(
            std::move(previews.rows),
            editor->state().encoding(),
            [this](const QString &message, int timeout_ms) {
                _host.show_status(message, timeout_ms);
            },
            _host.dialog_parent(),
            std::move(previews.bytes));
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Read while the dialog still exists, since it ends with this block. The loss starts out
        // empty because it depends on the encoding just chosen.
        choice = {dialog.take_current_text(), dialog.selected_encoding(), dialog.cleaned(), {}};
    }
    // Covers the worker, the build and the swap. A throw also ends the LongTask block, so the
    // progress display is gone before the error box appears.
    try {
        std::unique_ptr<QTextDocument> document;
        {
            LongTask task(_host.dialog_parent(),
                          QCoreApplication::translate("repair", "Applying the encoding\u2026"));
            // Checks the whole file against the chosen encoding, hence the worker. It has to
            // finish before _apply() stores the loss in the editor's state.
            task.run_in_worker(
                [&](LongTask &) { choice.loss = reading_loss_of(bytes, choice.encoding); });
            // Takes over font, text option and margin from the document being replaced, so the new
            // one need not be laid out again for them.
            document = build_document(
                std::move(choice.text), DocumentLook::of(*editor->document()), task);
        }
        // Null means the build was stopped; the editor still holds its old document and encoding.
        if (!document)
            return;
        _apply(_host, editor, std::move(document), choice);
    } catch (const std::exception &failure) {
        QMessageBox::critical(_host.dialog_parent(),
                              QCoreApplication::translate("repair", "Error"),
                              QCoreApplication::translate("repair", "Failed to apply encoding:\n%1")
                                  .arg(QString::fromLocal8Bit(failure.what())));
    }
}

// Reads the text under a LongTask, strips it in a worker, and swaps in a new document only if
// stripping changed something. The encoding in the editor's state is left alone, because only the
// text changes and not the way the file was read.
void RepairCommands::remove_artifacts()
{
    CodeEditor *editor = _host.target();
    const QString title = QCoreApplication::translate("repair", "Remove Artifacts");
    if (!editor) {
        QMessageBox::information(
            _host.dialog_parent(), title, QCoreApplication::translate("repair", "No file open."));
        return;
    }
    if (editor->document()->isEmpty()) {
        QMessageBox::information(_host.dialog_parent(),
                                 title,
                                 QCoreApplication::translate("repair", "Document is empty."));
        return;
    }
    const auto answer = QMessageBox::question(
        _host.dialog_parent(),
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

    // Declared outside the block because the worker fills them while the task runs and the boxes
    // below need them after it has ended.
    qsizetype removed = 0;
    bool clean = false;
    std::unique_ptr<QTextDocument> cleaned;
    {
        LongTask task(_host.dialog_parent(),
                      QCoreApplication::translate("repair", "Removing artifacts\u2026"));
        // Called outside run_in_worker(), because the document belongs to the GUI thread; the
        // worker below sees only the string taken from it.
        std::optional<QString> raw = read_raw_text(*editor->document(), task);
        if (!raw)
            return;
        QString stripped;
        if (!task.run_in_worker([&](LongTask &) {
                const QString text = document_text::for_repair(std::move(*raw));
                artifact_removal::Stripped result = artifact_removal::strip(text);
                removed = result.removed;
                // Both tests are needed: with removed at 0 but a text that differs from the input,
                // clean is false and the new text is still applied. The comparison must come
                // before result.text is moved away on the next line.
                clean = result.removed == 0 && result.text == text;
                stripped = std::move(result.text);
            }))
            return;
        // For a clean text no document is built and cleaned stays null; the return under the clean
        // test below keeps that null from reaching replace_document().
        if (!clean) {
            cleaned
                = build_document(std::move(stripped), DocumentLook::of(*editor->document()), task);
            if (!cleaned)
                return;
        }
    }
    if (clean) {
        QMessageBox::information(_host.dialog_parent(),
                                 title,
                                 QCoreApplication::translate(
                                     "repair", "No artifacts found. Document is already clean."));
        return;
    }
    // The document is swapped, not edited, so its undo history starts empty and Undo cannot bring
    // the removed characters back.
    editor->replace_document(std::move(cleaned));
    // Must follow the swap, as document() now gives the new document, whose text no longer matches
    // the file.
    editor->document()->setModified(true);
    _host.show_status(
        QCoreApplication::translate("repair", "\u2713 Removed %1 artifact character(s)")
            .arg(removed),
        4000);
    QMessageBox::information(
        _host.dialog_parent(),
        QCoreApplication::translate("repair", "Success"),
        QCoreApplication::translate("repair",
                                    "Artifacts removed!\n\nRemoved %1 character(s)\n\n"
                                    "Save the file to keep these changes.")
            .arg(removed));
}

// Only looks at the text itself: detection runs in a worker on a copy of the text, and any change
// to the editor is left to the dialog, which is given the editor for that.
void RepairCommands::encoding_diagnostics()
{
    CodeEditor *editor = _host.target();
    const QString title = QCoreApplication::translate("repair", "Encoding Diagnostics");
    if (!editor) {
        QMessageBox::information(_host.dialog_parent(),
                                 title,
                                 QCoreApplication::translate("repair", "No document is open."));
        return;
    }
    const QString name = CodeEditor::title_for(editor->state().path(), false);
    QList<encoding_issues::EncodingIssue> issues;
    {
        LongTask task(_host.dialog_parent(),
                      QCoreApplication::translate("repair", "Looking for encoding issues\u2026"));
        std::optional<QString> raw = read_raw_text(*editor->document(), task);
        if (!raw)
            return;
        // The text is moved out of raw, which is not used again. The issues are read only once the
        // worker has returned true.
        if (!task.run_in_worker([&](LongTask &) {
                issues = encoding_issues::detect(document_text::for_repair(std::move(*raw)));
            }))
            return;
    }
    if (issues.isEmpty()) {
        QMessageBox::information(
            _host.dialog_parent(),
            title,
            QCoreApplication::translate("repair", "\u2713 No encoding issues detected in %1")
                .arg(name));
        return;
    }
    // The dialog gets the editor as it is now, while the issues describe the text read above. The
    // status callback captures this, which outlives the dialog because exec() returns before the
    // method does.
    DiagnosticsDialog dialog(
        issues,
        name,
        editor,
        [this](const QString &message, int timeout_ms) { _host.show_status(message, timeout_ms); },
        _host.dialog_parent());
    dialog.exec();
}
