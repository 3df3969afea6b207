// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/comparecommands.h"

#include "compare/diffhighlighter.h"
#include "compare/scrollsync.h"
#include "compare/tabpickerdialog.h"
#include "documents/documentcommands.h"
#include "documents/documentload.h"
#include "documents/documentpaths.h"
#include "documents/memorybudget.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <utility>

// Runs the comparison of the two panes' current editors and keeps its result for the commands that
// follow it. Comparing with a file or with another open tab first puts the two documents on
// opposite sides and then ends in run_compare, which has DiffHighlighter compute the outcome in a
// worker and install it. The blocks found are kept in _shown, which next_difference walks and from
// which _sync_scrolling builds _sync. Both serve only while _showing holds, that is while the
// compared editors are still the current ones in compare mode. Since _sync is built from _shown,
// it is dropped before _shown is replaced or cleared.
CompareCommands::CompareCommands(CommandHost &host, DocumentCommands &documents)
    : _host(host)
    , _documents(documents)
{
    QObject::connect(&host.workspace(),
                     &Workspace::compare_requested,
                     host.dialog_parent(),
                     [this] { run_compare(); });
}

// Defined here and not in the header because the header only forward-declares ScrollSync, and
// destroying the unique_ptr to it needs the complete type.
CompareCommands::~CompareCommands() = default;

namespace {

// One value for the whole process, not one per CompareCommands. run_compare reads it at the start
// of each comparison, so a change applies from the next one.
std::chrono::milliseconds align_budget = CompareCommands::default_align_budget;

} // namespace

void CompareCommands::set_align_budget(std::chrono::milliseconds budget)
{
    align_budget = budget;
}

// A key listed here also needs its case in action_for and in option: without one it would get an
// empty action name and the default setting.
QList<Settings::Key> CompareCommands::option_keys()
{
    return {Settings::Key::CompareAlign,
            Settings::Key::CompareSyncScroll,
            Settings::Key::CompareIgnoreAllSpace,
            Settings::Key::CompareIgnoreCase,
            Settings::Key::CompareIgnoreBlankLines};
}

const char *CompareCommands::action_for(Settings::Key key)
{
    switch (key) {
    case Settings::Key::CompareAlign:
        return "compare_align_act";
    case Settings::Key::CompareSyncScroll:
        return "compare_sync_scroll_act";
    case Settings::Key::CompareIgnoreAllSpace:
        return "compare_ignore_space_act";
    case Settings::Key::CompareIgnoreCase:
        return "compare_ignore_case_act";
    case Settings::Key::CompareIgnoreBlankLines:
        return "compare_ignore_blank_act";
    default:
        // An empty string, not null, for a key that is no compare option.
        return "";
    }
}

// Returns a reference into `settings`, so the same function serves for reading a choice and for
// writing it.
bool &CompareCommands::option(Settings &settings, Settings::Key key)
{
    switch (key) {
    case Settings::Key::CompareSyncScroll:
        return settings.compare_sync_scroll;
    case Settings::Key::CompareIgnoreAllSpace:
        return settings.compare_ignore_all_space;
    case Settings::Key::CompareIgnoreCase:
        return settings.compare_ignore_case;
    case Settings::Key::CompareIgnoreBlankLines:
        return settings.compare_ignore_blank_lines;
    // CompareAlign has no case of its own and arrives here. So does any other key, which would
    // then read and write compare_align.
    default:
        return settings.compare_align;
    }
}

// Scroll syncing leaves the comparison's result as it is, so only the sync is rebuilt for it. The
// other choices change which lines differ and need a new run. With no comparison on show the
// choice is just stored, and the next run picks it up.
void CompareCommands::set_option(Settings::Key key, bool on)
{
    // Written before saving, because save_setting is given only the key and not the value.
    option(_host.settings(), key) = on;
    _host.save_setting(key);
    if (key == Settings::Key::CompareSyncScroll)
        _sync_scrolling();
    else if (_showing())
        run_compare();
}

// The editors are held in QPointers, which turn null when an editor is destroyed, so a closed tab
// ends the comparison on show. Switching either pane to another tab makes this false too, and
// switching back makes it true again, as _shown itself is kept.
bool CompareCommands::_showing() const
{
    Workspace &workspace = _host.workspace();
    return _shown && _shown->left && _shown->right
           && workspace.compare_mode() == CompareMode::Compare
           && _shown->left == Workspace::current_of(workspace.left())
           && _shown->right == Workspace::current_of(workspace.right());
}

void CompareCommands::_sync_scrolling()
{
    // Dropped first, so that each early return below leaves scrolling independent. Lines paired by
    // number get no sync, even with the option on.
    _sync.reset();
    if (!_showing() || !_shown->alignment.aligned || !_host.settings().compare_sync_scroll)
        return;
    _sync = std::make_unique<ScrollSync>(_shown->left, _shown->right, _shown->alignment);
    // Level from the start: the right follows the left.
    emit _shown->left->verticalScrollBar()->valueChanged(
        _shown->left->verticalScrollBar()->value());
}

// Finds the target block in two ways: by counting on from the last one if the deciding cursor has
// not moved since, otherwise by searching from the cursor's line. An index outside the list then
// means that the walk passed an end and wraps.
void CompareCommands::next_difference(bool forward)
{
    if (!_showing()) {
        _host.show_status(tr("Run Compare first."), 3000);
        return;
    }
    const QList<line_diff::Block> &blocks = _shown->alignment.blocks;
    if (blocks.isEmpty()) {
        _host.show_status(tr("No differences found."), 3500);
        return;
    }
    CodeEditor *left = _shown->left;
    CodeEditor *right = _shown->right;
    // The pane the user works in decides where "next" is; the left one by default.
    const bool from_left = _host.target() != right;
    CodeEditor *deciding = from_left ? left : right;
    const int line = deciding->textCursor().blockNumber();
    const auto start_of = [from_left](const line_diff::Block &block) {
        return from_left ? block.left_start : block.right_start;
    };
    const int count = int(blocks.size());
    int index = -1;
    if (line == _shown->line_after_jump && from_left == _shown->left_decided) {
        // Still where the last step (or the comparison) left it: one block on.
        index = forward ? _shown->index + 1 : (_shown->index < 0 ? count - 1 : _shown->index - 1);
    } else if (forward) {
        index = count;
        for (int i = 0; i < count && index == count; ++i) {
            if (start_of(blocks[i]) > line)
                index = i;
        }
    } else {
        // No early exit: the last match is the nearest block above the cursor. If there is none,
        // index stays -1 and wraps to the last block.
        for (int i = 0; i < count; ++i) {
            if (start_of(blocks[i]) < line)
                index = i;
        }
    }
    bool wrapped = false;
    if (index >= count) {
        index = 0;
        wrapped = true;
    } else if (index < 0) {
        index = count - 1;
        wrapped = true;
    }
    const line_diff::Block &block = blocks[index];
    const auto go = [](CodeEditor *ed, int line) {
        // A block can start one past the last line on the side that lacks its lines, so the number
        // is clamped to a line that exists.
        const QTextBlock target = ed->document()->findBlockByNumber(
            std::clamp(line, 0, ed->document()->blockCount() - 1));
        ed->setTextCursor(QTextCursor(target));
        // A few lines of context above, the same on both sides so that the block is level.
        ed->verticalScrollBar()->setValue(std::max(0, target.blockNumber() - 3));
    };
    const auto move_both = [&] {
        go(left, block.left_start);
        go(right, block.right_start);
    };
    // Each pane is set to its own line here, so a live sync must not answer one pane's scrolling
    // by moving the other.
    if (_sync)
        _sync->without_following(move_both);
    else
        move_both();
    _shown->index = index;
    // Read back from the cursor and not taken from the block, since the clamping may have put it
    // on an earlier line.
    _shown->line_after_jump = deciding->textCursor().blockNumber();
    _shown->left_decided = from_left;
    if (wrapped) {
        _host.show_status(forward ? tr("Passed the last difference: back at the first.")
                                  : tr("Passed the first difference: back at the last."),
                          3000);
    } else {
        _host.show_status(tr("Difference %1 of %2").arg(index + 1).arg(count), 2000);
    }
}

void CompareCommands::toggle_compare(bool on)
{
    Workspace &workspace = _host.workspace();
    if (on) {
        workspace.set_compare_mode(CompareMode::Compare);
        _host.show_status(tr("Compare Mode enabled."), 2500);
    } else {
        workspace.set_compare_mode(CompareMode::Mono);
        // The sync goes before the comparison it was built from.
        _sync.reset();
        _shown.reset();
        DiffHighlighter::clear_both(Workspace::current_of(workspace.left()),
                                    Workspace::current_of(workspace.right()));
        _host.show_status(tr("Compare Mode disabled."), 2500);
    }
}

// Compares the current editors with the stored choices. Until a result is there nothing on show is
// touched, so a cancelled run leaves the earlier highlights, _shown and _sync in place.
void CompareCommands::run_compare()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    if (workspace.compare_mode() != CompareMode::Compare) {
        QMessageBox::information(parent, tr("Compare"), tr("Enable Compare Mode first."));
        return;
    }
    CodeEditor *left = Workspace::current_of(workspace.left());
    CodeEditor *right = Workspace::current_of(workspace.right());
    if (!left || !right) {
        QMessageBox::warning(parent, tr("Compare"), tr("Open a document in each side."));
        return;
    }
    // Neither side may be read before its whole text is there.
    if (left->state().loading() || right->state().loading()) {
        _host.show_status(tr("still loading"), 3000);
        return;
    }
    const Settings &settings = _host.settings();
    CompareChoice choice;
    choice.align = settings.compare_align;
    choice.options.ignore_all_space = settings.compare_ignore_all_space;
    choice.options.ignore_case = settings.compare_ignore_case;
    choice.options.ignore_blank_lines = settings.compare_ignore_blank_lines;
    choice.budget.time = align_budget;
    DiffHighlighter highlighter(left, right);
    std::optional<CompareOutcome> result;
    {
        // The inner scope ends the task, and with it the progress display, before the result is
        // installed.
        LongTask task(parent, tr("Comparing\u2026"));
        result = highlighter.compare(task, choice);
    }
    if (!result)
        return;
    const bool dark = settings.dark_mode;
    left->set_mode(QStringLiteral("Plain Text"), dark);
    right->set_mode(QStringLiteral("Plain Text"), dark);
    _sync.reset();
    // Starts with index -1, meaning that no block has been visited yet.
    _shown = std::make_unique<Shown>();
    _shown->left = left;
    _shown->right = right;
    // Until the cursor moves, Next Difference goes to the first block.
    _shown->left_decided = _host.target() != right;
    _shown->line_after_jump = (_shown->left_decided ? left : right)->textCursor().blockNumber();
    // Must come before the alignment is moved out: unless the choice is plain, highlight asks the
    // outcome's alignment whether anything differs.
    const bool differs = highlighter.highlight(*result);
    _shown->alignment = std::move(result->alignment);
    const line_diff::Alignment &found = _shown->alignment;
    // Tested first, so that the user learns of the fallback to pairing by number even when no line
    // differs.
    if (choice.align && found.over_budget) {
        _host.show_status(tr("Too much to align in time: lines paired by number instead."), 6000);
    } else if (!differs) {
        _host.show_status(tr("No differences found."), 3500);
    } else if (found.aligned) {
        _host.show_status(tr("%1 changed, %2 added, %3 removed")
                              .arg(found.changed)
                              .arg(found.added)
                              .arg(found.removed),
                          4000);
    } else {
        _host.show_status(tr("Different lines highlighted in yellow"), 4000);
    }
    // Last, because it reads the alignment just stored in _shown.
    _sync_scrolling();
}

// Only starts the load; the comparison itself follows in _compare_with_loaded once the text has
// been read.
void CompareCommands::compare_with_file()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    CodeEditor *base = _host.target();
    if (!base) {
        QMessageBox::information(parent, tr("Compare"), tr("Click a document first."));
        return;
    }
    QTabWidget *other = workspace.other_pane(workspace.pane_of(base));
    workspace.set_compare_mode(CompareMode::Compare);
    Settings &settings = _host.settings();
    const QString path
        = QFileDialog::getOpenFileName(parent,
                                       tr("Compare with File\u2026"),
                                       existing_folder_or_empty(settings.last_open_folder),
                                       tr("All Files (*.*)"));
    if (path.isEmpty())
        return;
    settings.last_open_folder = QFileInfo(path).absolutePath();
    _host.save_setting(Settings::Key::LastOpenFolder);
    // Read as File > Open reads, off the GUI thread: the document may be edited and saved, and
    // only the detected encoding writes the file back as it was.
    const QPointer<QTabWidget> other_pane = other;
    _documents.load_document(path, base->document(), [this, other_pane, path](DocumentLoad &load) {
        if (other_pane && !load.cancelled())
            _compare_with_loaded(load, other_pane, path);
    });
}

// Puts the loaded file into the other pane's current tab, or into a new one if the pane has none,
// and compares. Everything that can stop it is checked before the tab is touched, so a failed read
// or a declined save leaves the old text there.
void CompareCommands::_compare_with_loaded(DocumentLoad &load,
                                           QTabWidget *other,
                                           const QString &path)
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    const LoadedText &loaded = load.result();
    if (loaded.too_large) {
        QMessageBox::critical(parent,
                              tr("Compare"),
                              tr("The file is too large to compare: it needs about %1 of memory, "
                                 "and %2 are free.")
                                  .arg(memory_budget::size_text(loaded.too_large->needed),
                                       memory_budget::size_text(loaded.too_large->available)));
        return;
    }
    if (!loaded.ok) {
        QMessageBox::critical(
            parent, tr("Compare"), tr("Failed to read file:\n%1").arg(loaded.error));
        return;
    }
    // Looked up now and not when the file was chosen, as the pane's current tab may have changed
    // during the load.
    CodeEditor *target = Workspace::current_of(other);
    if (target && target->state().loading()) {
        _host.show_status(tr("still loading"), 3000);
        return;
    }
    // Replacing the text drops the document's undo history: unsaved work is offered for
    // saving first.
    if (target && !_host.offer_save(target))
        return;
    if (!target)
        target = workspace.new_tab(other);
    target->replace_document(load.take_document());
    target->state().set_path(path);
    // Both encodings start out equal: the one in use and the one the file was opened with.
    target->state().set_encoding(loaded.encoding);
    target->state().set_opened_encoding(loaded.encoding);
    target->state().set_opened_mark(loaded.mark);
    target->state().set_reading_loss(loaded.loss);
    target->state().read_line_endings(loaded.line_endings, _host.settings().keep_line_endings);
    // The text is what was just read from the file, so the tab must not count as unsaved.
    target->document()->setModified(false);
    run_compare();
}

void CompareCommands::compare_with_open_tab_picker()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    CodeEditor *base = _host.target();
    if (!base) {
        QMessageBox::information(parent, tr("Compare"), tr("Click a document first."));
        return;
    }
    struct Entry
    {
        QTabWidget *pane;
        int index;
    };
    // `entries` and `rows` grow together, so the picker's row number is an index into `entries`.
    // It is not a tab index, because the base tab is left out: with the base as the first of three
    // left tabs, row 0 is left tab 1 and row 2 is the first right tab.
    QList<Entry> entries;
    QStringList rows;
    for (auto [pane, side] :
         {std::pair{workspace.left(), tr("Left")}, std::pair{workspace.right(), tr("Right")}}) {
        for (int i = 0; i < pane->count(); ++i) {
            if (pane->widget(i) == base)
                continue;
            entries.append({pane, i});
            rows.append(QStringLiteral("[%1] %2").arg(side, pane->tabText(i)));
        }
    }
    if (entries.isEmpty()) {
        QMessageBox::information(parent, tr("Compare"), tr("Open another tab to compare with."));
        return;
    }
    TabPickerDialog picker(rows, parent);
    if (picker.exec() != QDialog::Accepted || picker.chosen_row() < 0)
        return;
    const Entry chosen = entries.at(picker.chosen_row());
    workspace.set_compare_mode(CompareMode::Compare);
    QTabWidget *left = workspace.left();
    QTabWidget *right = workspace.right();
    const bool base_left = workspace.pane_of(base) == left;
    // The base stays on its side. A tab chosen from the opposite pane only has to become current
    // there, while one from the base's own pane is moved across, since a comparison needs one
    // editor on each side.
    if (base_left && chosen.pane == right)
        right->setCurrentIndex(chosen.index);
    else if (base_left)
        workspace.move_tab_between(left, right, chosen.index, false);
    else if (chosen.pane == left)
        left->setCurrentIndex(chosen.index);
    else
        workspace.move_tab_between(right, left, chosen.index, false);
    run_compare();
}
