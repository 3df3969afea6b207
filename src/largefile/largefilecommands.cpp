// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefilecommands.h"

#include "codecs/encodingdetect.h"
#include "codecs/encodingnames.h"
#include "documents/documentcommands.h"
#include "documents/memorybudget.h"
#include "editor/codeeditor.h"
#include "largefile/largefile.h"
#include "largefile/largefileview.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <array>
#include <cstring>

namespace {

// Commands that never read the target's text run as they always do.
constexpr std::array passed_on = {
    "new_act",
    "open_act",
    "exit_act",
    "move_tab_left_act",
    "move_tab_right_act",
    "word_wrap_act",
    "dark_mode_act",
    "hash_md5_act",
    "hash_sha1_act",
    "hash_sha256_act",
    "hash_sha512_act",
    "hash_file_md5_act",
    "hash_file_sha1_act",
    "hash_file_sha256_act",
    "hash_file_sha512_act",
    "run_with_errors_act",
    "compare_toggle_act",
    "clear_all_highlights_act",
    "help_act",
    "about_act",
};

// Detection reads this much of the file's start.
constexpr qint64 sample_bytes = 1 << 20;
// A selection larger than this asks before it is copied.
constexpr qint64 large_copy_bytes = qint64(64) << 20;
// Find keeps the places of at most this many occurrences; it counts them all.
constexpr qint64 match_limit = 1'000'000;

// Ids are plain C strings, so `==` would compare addresses and not the characters.
bool is(const char *id, const char *name)
{
    return std::strcmp(id, name) == 0;
}

} // namespace

// Hooks into two places that outlast single commands: the opening of files and the tab menu. Both
// lambdas hold a plain `this`, so this object has to live as long as either can still call it.
LargeFileCommands::LargeFileCommands(CommandHost &host, DocumentCommands &documents)
    : _host(host)
    , _documents(documents)
{
    // The diversion answers true when the path has been dealt with here, and false to let the
    // ordinary opening go on.
    _documents.set_open_diversion(
        [this](QTabWidget *pane, const QString &path) { return open_if_large(pane, path); });
    Workspace &workspace = _host.workspace();
    QObject::connect(
        &workspace, &Workspace::tab_menu_opening, &workspace, [this](QMenu *menu, QWidget *page) {
            auto *view = qobject_cast<LargeFileView *>(page);
            if (!view)
                return;
            const QPointer<LargeFileView> guarded = view;
            QObject::connect(
                menu->addAction(tr("Edit")), &QAction::triggered, view, [this, guarded] {
                    if (guarded)
                        edit(guarded);
                });
        });
}

// Gathered anew on each call, so a changed setting or a change in free memory counts from the next
// file opened.
LargeFileLimits LargeFileCommands::limits() const
{
    const Settings &s = _host.settings();
    return {s.large_file_bytes, s.large_file_lines, s.large_file_line_bytes, _host.memory_free()};
}

bool LargeFileCommands::open_if_large(QTabWidget *pane, const QString &path)
{
    // While edit() loads a path into an editor, `_editing` holds that path; without this test the
    // same large file would be turned back into a view. Missing paths and directories are left to
    // the ordinary opening too.
    if (path == _editing || !QFileInfo(path).isFile())
        return false;
    const LargeFileLimits limits = this->limits();
    // Counting the lines of a file of some hundred megabytes takes a while: on a worker, the
    // window painting meanwhile.
    std::optional<FileFacts> facts;
    {
        // The inner block ends the task before open_view() runs, which may put up a message box of
        // its own.
        LongTask task(_host.dialog_parent(),
                      tr("Reading %1\u2026").arg(QFileInfo(path).fileName()));
        // Cancelled: the file opens nowhere.
        if (!task.run_in_worker([&](LongTask &) { facts = file_facts(path, limits); }))
            return true;
    }
    // No facts means the file could not be judged, so the ordinary opening takes it.
    if (!facts)
        return false;
    const LargeFileReason reason = large_file_reason(*facts, limits);
    if (reason == LargeFileReason::None)
        return false;
    return open_view(pane, path, reason) != nullptr;
}

QString LargeFileCommands::_detect(const QString &path) const
{
    // The encoding of the file's start, cut after its last line break so that the strict
    // trials do not fail on a character cut in two.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return _host.settings().default_encoding;
    QByteArray sample = file.read(sample_bytes);
    // A file read whole keeps its last line even without a break. Otherwise a sample ending in
    // "ab\ncd" has its last LF at 2 and is truncated to 3 bytes, "ab\n". With no LF after the
    // first byte, the sample stays as it was cut.
    if (file.size() > sample.size()) {
        const qsizetype lf = sample.lastIndexOf('\n');
        if (lf > 0)
            sample.truncate(lf + 1);
    }
    return detect_encoding(sample);
}

// Words the reason for the view. Size and None share the text after the switch; naming them there,
// without a default, lets a compiler warn when a new reason is added and not handled.
QString LargeFileCommands::_why(LargeFileReason reason, const QString &path) const
{
    const qint64 size = QFileInfo(path).size();
    switch (reason) {
    case LargeFileReason::Lines:
        return tr("Shown read-only: more than %L1 lines.").arg(_host.settings().large_file_lines);
    case LargeFileReason::LongLine:
        return tr("Shown read-only: a line longer than %1.")
            .arg(memory_budget::size_text(_host.settings().large_file_line_bytes));
    case LargeFileReason::Memory:
        return tr("Shown read-only: editing it would take more than half the free memory.");
    case LargeFileReason::Size:
    case LargeFileReason::None:
        break;
    }
    return tr("Shown read-only: a large file (%1).").arg(memory_budget::size_text(size));
}

// Builds the view for a large file and puts it in a tab of `pane`; null when the file cannot be
// opened, after telling the user why. The file is checked before a view exists, so a failure
// leaves no page behind.
LargeFileView *
LargeFileCommands::open_view(QTabWidget *pane, const QString &path, LargeFileReason reason)
{
    const QString encoding = _detect(path);
    auto file = std::make_unique<LargeFile>(path, encoding);
    if (!file->is_open()) {
        QMessageBox::critical(_host.dialog_parent(), tr("Open Error"), file->error());
        return nullptr;
    }
    // The next line moves the ownership into the view, so the plain pointer is taken first;
    // start() needs it once the page is in its tab.
    LargeFile *read = file.get();
    auto *view = new LargeFileView(std::move(file));
    view->set_reason(_why(reason, path));
    const QList<CodeEditor *> editors = _host.workspace().editors();
    if (!editors.isEmpty())
        view->setFont(editors.first()->font());
    Workspace &workspace = _host.workspace();
    QObject::connect(view, &LargeFileView::activated, &workspace, [&workspace](LargeFileView *v) {
        workspace.set_target_page(v);
    });
    QObject::connect(
        view, &LargeFileView::edit_requested, view, [this](LargeFileView *v) { edit(v); });
    workspace.add_page(pane, view, view->title());
    read->start();
    _host.show_encoding(encoding);
    _host.show_status(tr("large file: shown read-only; Edit loads it whole"), 6000);
    return view;
}

LargeFileView *LargeFileCommands::target_view() const
{
    return qobject_cast<LargeFileView *>(_host.workspace().target_page());
}

// True means the command ends here; false leaves it to the ordinary handling, as when the target
// page is no large-file view or the id is in `passed_on`. An id known to neither list is still
// answered with true and a message, so it never runs on as if an editor were the target. A new
// command that does not need the target's text therefore has to be added to `passed_on`.
bool LargeFileCommands::run(const char *id, const QString &text)
{
    LargeFileView *view = target_view();
    if (!view)
        return false;
    for (const char *free : passed_on) {
        if (is(id, free))
            return false;
    }
    if (is(id, "close_tab_act"))
        close(view);
    else if (is(id, "copy_act"))
        copy(view);
    else if (is(id, "select_all_act"))
        view->select_all();
    else if (is(id, "find_act"))
        find(view);
    else if (is(id, "find_next_act"))
        find_again(view, true);
    else if (is(id, "find_prev_act"))
        find_again(view, false);
    else if (is(id, "clear_search_highlight_act")) {
        view->clear_matches();
        _host.show_status(tr("Search highlight cleared."), 2000);
    } else if (is(id, "goto_line_act"))
        go_to_line(view);
    else if (is(id, "zoom_in_act"))
        zoom(view, true);
    else if (is(id, "zoom_out_act"))
        zoom(view, false);
    else if (is(id, "reopen_encoding_act")) {
        bool ok = false;
        // An encoding that is not in the menu gives index -1, raised to 0 so that the dialog
        // starts on the first entry.
        const QStringList ids = menu_encoding_ids();
        const QString chosen
            = QInputDialog::getItem(_host.dialog_parent(),
                                    tr("Reopen with Encoding"),
                                    tr("Encoding:"),
                                    ids,
                                    std::max<qsizetype>(0, ids.indexOf(view->file().encoding())),
                                    false,
                                    &ok);
        if (ok)
            reopen_with_encoding(view, chosen);
    } else {
        // Action texts mark their shortcut letter with an ampersand, which would show up in the
        // message: "&Replace" becomes "Replace".
        QString name = text;
        name.remove(QLatin1Char('&'));
        _host.show_status(tr("%1 is not available in the large-file view").arg(name), 4000);
    }
    return true;
}

void LargeFileCommands::go_to_line(LargeFileView *view)
{
    bool ok = false;
    const qint64 count = view->file().line_count();
    const int line
        = QInputDialog::getInt(_host.dialog_parent(),
                               tr("Go to Line"),
                               tr("Line (1 to %L1):").arg(count),
                               int(std::min<qint64>(view->cursor().line + 1, INT_MAX)),
                               1,
                               int(std::min<qint64>(std::max<qint64>(1, count), INT_MAX)),
                               1,
                               &ok);
    if (ok)
        view->go_to_line(line);
}

void LargeFileCommands::find(LargeFileView *view)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        _host.dialog_parent(), tr("Find"), tr("Find:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        find_text(view, text);
}

// Searches for the encoded bytes of the text, not for decoded characters, so the matches are byte
// offsets in the file. The search runs on a worker, and the view is touched only after it has
// ended.
void LargeFileCommands::find_text(LargeFileView *view, const QString &text)
{
    const QByteArray needle = view->file().encode(text);
    std::optional<std::vector<qint64>> found;
    qint64 total = 0;
    {
        LongTask task(_host.dialog_parent(), tr("Finding \u201c%1\u201d\u2026").arg(text));
        const LargeFile &file = view->file();
        // A stopped search shows up as a cancelled task or as an empty optional. Either way the
        // view keeps the matches it had.
        if (!task.run_in_worker([&](LongTask &task) {
                found = file.find(needle, match_limit, &total, [&task](qint64 done, qint64 all) {
                    return task.report(done, all);
                });
            })
            || !found)
            return;
    }
    // The earlier matches go as well, or Find Next would keep stepping through the places of
    // another text.
    if (found->empty()) {
        view->clear_matches();
        QMessageBox::information(_host.dialog_parent(), tr("Find"), tr("No occurrences found."));
        return;
    }
    // The list is moved away here, so the message uses `total`. That may be more than the list
    // holds: of 1,500,000 occurrences, all are counted, but Find Next goes round the first
    // 1,000,000.
    view->set_matches(std::move(*found), text.size());
    view->select_match(0);
    _host.show_status(tr("Found %1 occurrence(s). Use Find Next/Previous to navigate.").arg(total),
                      3000);
}

void LargeFileCommands::find_again(LargeFileView *view, bool forward)
{
    const qint64 count = qint64(view->matches().size());
    if (count == 0) {
        // Without matches, a selection inside one line becomes the text to find, and find_text()
        // then selects the first match in the file, whichever direction was asked for. A selection
        // over several lines does nothing.
        if (view->has_selection() && view->cursor().line == view->anchor().line)
            find_text(view, view->selected_text());
        return;
    }
    // Wraps at both ends. With 3 matches, going back from 0 gives -1 % 3 = -1, plus 3 is 2, the
    // last one; going on from 2 gives 3 % 3 = 0. The added count is needed because C++ keeps the
    // sign of a negative remainder.
    const qint64 index = ((view->current_match() + (forward ? 1 : -1)) % count + count) % count;
    view->select_match(index);
    _host.show_status(tr("Result %1 of %2").arg(index + 1).arg(count), 2000);
}

// The checks run from the hard limit through the free memory to the question, so the user is not
// asked about a copy that would then be refused. They work on the byte count alone, before any
// text is read.
void LargeFileCommands::copy(LargeFileView *view)
{
    if (!view->has_selection())
        return;
    const qint64 bytes = view->selection_bytes();
    // A text holds at most about two thousand million characters, and a byte of the file is
    // at most one of them.
    if (bytes > memory_budget::max_characters) {
        QMessageBox::warning(_host.dialog_parent(),
                             tr("Copy"),
                             tr("The selection is too large to copy: it holds about %1 of text.")
                                 .arg(memory_budget::size_text(bytes)));
        return;
    }
    // Here `bytes` is already within max_characters, so the multiplication by 6 fits in 64 bits. A
    // selection of 100 MiB is reckoned to need 600 MiB.
    if (bytes > large_copy_bytes) {
        // The clipboard holds the text as UTF-16, and the system takes its own copies.
        const qint64 needed = bytes * 6;
        // When the free memory is not known, this check is skipped and only the question remains.
        const std::optional<qint64> free = _host.memory_free();
        if (free && needed > *free) {
            QMessageBox::warning(
                _host.dialog_parent(),
                tr("Copy"),
                tr("The selection is too large to copy: it needs about %1 of "
                   "memory, and %2 are free.")
                    .arg(memory_budget::size_text(needed), memory_budget::size_text(*free)));
            return;
        }
        if (QMessageBox::question(_host.dialog_parent(),
                                  tr("Copy"),
                                  tr("The selection holds about %1 of text. Copy it all?")
                                      .arg(memory_budget::size_text(bytes)),
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    QString text;
    {
        LongTask task(_host.dialog_parent(), tr("Copying\u2026"));
        // Only the reading happens on the worker; the clipboard belongs to the GUI thread and is
        // set after the task. A cancelled copy leaves its old content in place.
        if (!task.run_in_worker([&](LongTask &) { text = view->selected_text(); }))
            return;
    }
    QApplication::clipboard()->setText(text);
    _host.show_status(tr("Copied %L1 characters").arg(text.size()), 2000);
}

void LargeFileCommands::zoom(LargeFileView *view, bool in)
{
    QFont font = view->font();
    // Shrinking stops at 6 points: 7 goes to 6, and 6 stays 6.
    const int size = in ? font.pointSize() + 1 : std::max(6, font.pointSize() - 1);
    font.setPointSize(size);
    view->setFont(font);
    _host.show_status(tr("Font size: %1").arg(size), 2000);
}

void LargeFileCommands::reopen_with_encoding(LargeFileView *view, const QString &encoding)
{
    view->file().set_encoding(encoding);
    _host.show_encoding(encoding);
    _host.show_status(tr("Reopened with %1 encoding").arg(encoding.toUpper()), 3000);
}

// Replaces the view by an editor holding the whole file, in the same place among the tabs. It
// first compares the memory needed with what is free, then opens the editor beside the view, and
// removes the view only when the load has succeeded.
void LargeFileCommands::edit(LargeFileView *view)
{
    const LargeFile &file = view->file();
    // The index, when complete, knows the lines; until then the size alone gives the least.
    FileFacts facts;
    facts.bytes = file.size();
    // A count taken from an unfinished index would pass for the whole file's, so the lines are
    // given, and `scanned` set, only when the index is complete.
    if (file.indexed()) {
        facts.lines = file.line_count() - 1;
        facts.scanned = true;
    }
    const qint64 needed = editor_memory_needed(facts);
    const std::optional<qint64> free = _host.memory_free();
    if (free && needed > *free) {
        _host.show_status(
            tr("Edit needs about %1 of memory to load the whole file, and %2 are "
               "free")
                .arg(memory_budget::size_text(needed), memory_budget::size_text(*free)),
            8000);
        return;
    }
    // A view that is in no pane has no tab to replace.
    QTabWidget *pane = _host.workspace().pane_of_page(view);
    if (!pane)
        return;
    const int index = pane->indexOf(view);
    // Set just around open_in(), so that open_if_large() lets this one path through. It is cleared
    // before the null check, or a failed opening would leave the path exempt from the size test
    // for good.
    _editing = view->path();
    CodeEditor *ed = _documents.open_in(pane, view->path());
    _editing.clear();
    if (!ed)
        return;
    // The editor takes the view's position and the view moves one to the right: with A, view, B
    // and the editor added last, moveTab(3, 1) gives A, editor, view, B. Removing the view later
    // leaves the editor where the view was.
    pane->tabBar()->moveTab(pane->indexOf(ed), index);
    pane->setCurrentWidget(ed);
    // The view goes only once the editor holds the text: a load that is refused (a line longer
    // than the editor lays out, say) takes the editor's tab away, and then the view stays. The
    // look waits a turn, for the refusal's tab removal to have happened.
    const QPointer<LargeFileView> kept(view);
    // Both pages can be closed while the load runs or before the timer fires, so the lambdas hold
    // guarded pointers and test them at the last moment.
    const QPointer<CodeEditor> editor(ed);
    const auto hand_over = [this, kept, editor] {
        QTimer::singleShot(0, kept, [this, kept, editor] {
            // Each condition leaves the view alone: one of the pages is gone, the load is still
            // running, or the editor no longer has a tab because the load was refused.
            if (!kept || !editor || editor->state().loading()
                || !_host.workspace().pane_of_page(editor))
                return;
            // The pane is looked up again, as the view may have been moved to another one during
            // the load.
            if (QTabWidget *holder = _host.workspace().pane_of_page(kept))
                holder->removeTab(holder->indexOf(kept));
            // removeTab() takes the page out without deleting it. The deletion is put off because
            // this code runs in a timer call that has the view as its context.
            kept->deleteLater();
        });
    };
    // A load that is already over sends no further change of state to wait for, so the hand-over
    // is started directly.
    if (!ed->state().loading())
        hand_over();
    else
        QObject::connect(&ed->state(), &DocumentState::loading_changed, view, hand_over);
}

// Nothing is asked before closing, since a read-only view has no changes to lose. The page is
// deleted separately because removeTab() does not do it, and only later, so that the calls now
// running can still use it.
void LargeFileCommands::close(LargeFileView *view)
{
    if (QTabWidget *pane = _host.workspace().pane_of_page(view)) {
        pane->removeTab(pane->indexOf(view));
        view->deleteLater();
    }
}
