// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "search/searchcommands.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "search/editorsearch.h"
#include "search/searchranges.h"
#include "tasks/documenttasks.h"
#include "tasks/editwatch.h"
#include "tasks/longtask.h"
#include "tasks/slicedreplace.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTextDocument>

#include <optional>
#include <utility>

// Runs find and replace on the host's target editor. Text is read on the GUI thread and searched
// in a worker, and the ranges found are stored in the editor, where find_again() steps through
// them. Ranges are bare offsets, valid only for the text they were found in, so an EditWatch
// guards each search and an edit in the meantime starts it again. Replacing asks all its questions
// before it changes the document, and a run that does not complete is taken back.
SearchCommands::SearchCommands(CommandHost &host)
    : _host(host)
{}

void SearchCommands::edit_find()
{
    // Tested before the question, so that no input box opens without an editor. find_all() fetches
    // the target again after the box has closed.
    if (!_host.target())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        _host.dialog_parent(), tr("Find"), tr("Find:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        find_all(text);
}

void SearchCommands::find_all(const QString &text)
{
    CodeEditor *ed = _host.target();
    if (!ed || text.isEmpty())
        return;
    search_ranges::Ranges results;
    {
        LongTask task(_host.dialog_parent(), tr("Finding occurrences\u2026"));
        // Again when the text changed before the occurrences were found: they must be placed in
        // the text they were found in.
        for (bool found = false; !found;) {
            // Must exist before the text is read; an edit between the reading and a later watch
            // would go unnoticed.
            const EditWatch watch(ed->document());
            // Only the reading belongs to the GUI thread, which owns the document.
            std::optional<QString> raw = read_raw_text(*ed->document(), task);
            // The exchange takes the text out of raw, which is not read again in this round;
            // another round reads the document afresh.
            if (!raw || !task.run_in_worker([&](LongTask &task) {
                    results = search_ranges::find_all(
                        document_text::for_search(*std::exchange(raw, std::nullopt)), text);
                    task.report(1, 1);
                }))
                return;
            found = !watch.edited();
        }
    }
    if (results.isEmpty()) {
        // Storing the empty list also drops the results of an earlier search, so find_again() does
        // not go on stepping through those.
        editor_search::show_results(*ed, {}, search_ranges::find_colour());
        QMessageBox::information(_host.dialog_parent(), tr("Find"), tr("No occurrences found."));
        return;
    }
    editor_search::show_results(*ed, results, search_ranges::find_colour());
    _host.show_status(search_ranges::found_status_text(results.size()), 3000);
}

void SearchCommands::find_again(bool forward)
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    // Without stored results there is nothing to step through, so the selection becomes the search
    // text. find_all() visits the first occurrence, whichever direction was asked for.
    if (ed->search_results().isEmpty()) {
        const QString selected = ed->textCursor().selectedText();
        if (!selected.isEmpty())
            find_all(selected);
        return;
    }
    const int count = int(ed->search_results().size());
    // Wraps at both ends: with 3 results, forward from index 2 gives 0, and back from 0 gives 2.
    // The count is at least 1 here, so the -1 for an empty ring cannot come up.
    const int index = search_ranges::ring_index(ed->current_search_index(), count, forward);
    // select_result() only moves the cursor, so without this the next call would step from the old
    // index again.
    ed->set_current_search_index(index);
    editor_search::select_result(*ed, index);
    _host.show_status(search_ranges::result_status_text(index, count), 2000);
}

// Goes through find text, replacement, word mode, search and confirmation before the first change.
// The replacement then runs in slices, and the new ranges become the editor's search results.
void SearchCommands::edit_replace()
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    QWidget *parent = _host.dialog_parent();
    bool ok = false;
    const QString find = QInputDialog::getText(
        parent, tr("Replace"), tr("Find:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || find.isEmpty())
        return;
    const QString replacement = QInputDialog::getText(
        parent, tr("Replace"), tr("Replace with:"), QLineEdit::Normal, QString(), &ok);
    // Only a cancelled box ends the command here; an empty replacement is accepted and deletes the
    // occurrences.
    if (!ok)
        return;
    QMessageBox options(QMessageBox::Question,
                        tr("Replace Options"),
                        tr("Match whole words only?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        parent);
    options.setInformativeText(tr("If Yes, 'def' will only match 'def' as a complete word, not "
                                  "'define' or 'ifdef'"));
    options.setDefaultButton(QMessageBox::Yes);
    const int choice = options.exec();
    // Cancel is neither Yes nor No, so it ends the command instead of being taken for a plain
    // match.
    if (choice != QMessageBox::Yes && choice != QMessageBox::No)
        return;
    const auto mode = choice == QMessageBox::Yes ? search_ranges::MatchMode::WholeWord
                                                 : search_ranges::MatchMode::Plain;
    search_ranges::Ranges occurrences;
    QString preview;
    // Again when the text changed before the user agreed to the occurrences found in it: only
    // those the user saw are replaced, at the places they were found.
    for (bool agreed = false; !agreed;) {
        // Covers the search and the confirmation box after it. It is asked twice: before any
        // result is shown, and again once the user has answered.
        const EditWatch watch(ed->document());
        {
            LongTask task(parent, tr("Finding occurrences\u2026"));
            // Only the reading belongs to the GUI thread, which owns the document.
            std::optional<QString> raw = read_raw_text(*ed->document(), task);
            if (!raw || !task.run_in_worker([&](LongTask &task) {
                    const QString text
                        = document_text::for_search(*std::exchange(raw, std::nullopt));
                    occurrences = search_ranges::replace_occurrences(text, find, mode);
                    // The preview is extra work on the whole text, so it is skipped when report()
                    // returns false or there is nothing to show.
                    if (task.report(1, 2) && !occurrences.isEmpty())
                        preview = search_ranges::replace_preview(text, occurrences);
                }))
                return;
        }
        // Comes before the test for no occurrences, so that the user is not told about a text that
        // has since changed.
        if (watch.edited())
            continue;
        if (occurrences.isEmpty()) {
            QMessageBox::information(parent, tr("Replace"), tr("No occurrences found."));
            return;
        }
        if (QMessageBox::question(
                parent,
                tr("Replace Confirmation"),
                search_ranges::replace_confirmation_text(occurrences.size(), preview),
                QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // If the text was edited while the question was open, the Yes applied to outdated offsets;
        // the loop searches and asks again.
        agreed = !watch.edited();
    }
    search_ranges::Ranges replaced;
    {
        LongTask task(parent, tr("Replacing\u2026"));
        SlicedReplace run(*ed, occurrences, replacement);
        // Each slice performs one step and returns whether the replacement is finished, which lets
        // progress be reported between steps.
        const bool complete = task.run_in_slices([&run](LongTask &task) {
            const bool finished = run.step();
            task.report(run.done(), run.total());
            return finished;
        });
        // Some occurrences may already be replaced at this point; taking them back keeps the
        // replacement all or nothing.
        if (!complete) {
            run.take_back();
            return;
        }
        // Shifts the old offsets by the growth before them: "def" at 0 and 10 replaced by "define"
        // gives (0, 6) and (13, 6).
        replaced = search_ranges::replaced_ranges(occurrences, int(replacement.size()));
    }
    ed->document()->setModified(true);
    // The old ranges no longer fit the text, so the replacements are stored in their place, and
    // find_again() then visits those.
    editor_search::show_results(*ed, replaced, search_ranges::replace_colour());
    QMessageBox::information(
        parent, tr("Replace"), search_ranges::replace_done_text(occurrences.size()));
}

void SearchCommands::clear_search_highlight()
{
    if (CodeEditor *ed = _host.target()) {
        ed->clear_search_highlight();
        _host.show_status(tr("Search highlight cleared."), 2000);
    }
}

void SearchCommands::clear_all_highlights()
{
    Workspace &workspace = _host.workspace();
    // Works on the current tab of each pane, not on the target editor; a pane for which
    // current_of() gives null is passed over.
    for (QTabWidget *pane : {workspace.left(), workspace.right()}) {
        if (CodeEditor *ed = Workspace::current_of(pane))
            ed->clear_highlights();
    }
    _host.show_status(tr("All highlights cleared (search & compare)."), 2500);
}
