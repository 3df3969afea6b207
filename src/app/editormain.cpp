// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"

#include "app/accessibility.h"
#include "app/actiontable.h"
#include "app/appearancecommands.h"
#include "app/handoff.h"
#include "codecs/encodingnames.h"
#include "compare/comparecommands.h"
#include "documents/documentcommands.h"
#include "documents/memorybudget.h"
#include "editor/codeeditor.h"
#include "editor/editcommands.h"
#include "largefile/largefile.h"
#include "largefile/largefilecommands.h"
#include "largefile/largefileview.h"
#include "output/outputcommands.h"
#include "pytools/consolecommandlines.h"
#include "pytools/pythontools.h"
#include "recovery/recoverycommands.h"
#include "recovery/recoverykeeper.h"
#include "repair/repaircommands.h"
#include "search/searchcommands.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>
#include <utility>

// Builds the main window and joins its parts: menu actions call the commands here, which mostly
// forward to a command object, and those objects reach back through the host methods for the
// target, settings and status bar. Workspace signals keep the labels and check marks in step with
// the target. Construction order matters: the store is read into the settings first, the workspace
// precedes the command objects, and the actions precede the code that checks them. Saved geometry
// is restored last and fitted to the screen, and closing writes the settings back once the
// documents agree.
EditorMain::EditorMain()
    : _store(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"))
    , _settings(Settings::load(_store))
    , _memory_free(memory_budget::available)
{
    setWindowTitle(tr("Vexlin - Quorvel Software"));
    resize(1400, 900);
    setMinimumSize(800, 600);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    setStatusBar(new QStatusBar(this));
    _encoding_label = new QLabel(QStringLiteral("UTF-8"), this);
    _encoding_label->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; }"));
    _line_ending_label = new QLabel(line_endings::label(LineEnding::Lf), this);
    _line_ending_label->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; }"));
    _line_ending_label->setAccessibleDescription(tr("Line endings of the current document"));
    statusBar()->addPermanentWidget(_line_ending_label);
    statusBar()->addPermanentWidget(_encoding_label);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
    _workspace = new Workspace(_settings, splitter);

    // Created before the compare, large-file and recovery commands, which are handed this object.
    _documents = std::make_unique<DocumentCommands>(*this);
    _edit = std::make_unique<EditCommands>(*this);
    _search = std::make_unique<SearchCommands>(*this);
    _compare = std::make_unique<CompareCommands>(*this, *_documents);
    _large = std::make_unique<LargeFileCommands>(*this, *_documents);
    _appearance = std::make_unique<AppearanceCommands>(*this);
    _repair = std::make_unique<RepairCommands>(*this);
    _output = std::make_unique<OutputCommands>(*this);
    _python_tools = std::make_unique<PythonTools>(*this);
    // The keeper watches the workspace and is passed on to the recovery commands, so it has to be
    // created between the two.
    _keeper = std::make_unique<RecoveryKeeper>(*_workspace, RecoverySession::default_root());
    _recovery = std::make_unique<RecoveryCommands>(*this, *_keeper, _documents.get());
    // Stays on the status bar while backups fail: a crash then would lose the work.
    _backup_warning = new QLabel(this);
    _backup_warning->setObjectName(QStringLiteral("backup_warning"));
    _backup_warning->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; color: #c00000; }"));
    _backup_warning->hide();
    statusBar()->addPermanentWidget(_backup_warning);
    connect(_keeper.get(), &RecoveryKeeper::failing_changed, this, [this](const QString &reason) {
        _backup_warning->setText(
            tr("\u26a0 Unsaved work is not backed up: %1. Trying again\u2026").arg(reason));
        _backup_warning->setAccessibleName(_backup_warning->text());
        // An empty reason means that backups work again, and the warning disappears.
        _backup_warning->setVisible(!reason.isEmpty());
    });

    _actions = std::make_unique<ActionTable>(this, *this, _settings.default_encoding);
    _actions->build_menus(menuBar());
    // The check marks start from the loaded settings because the toggle commands later read their
    // new value from the action itself.
    action(QStringLiteral("word_wrap_act"))->setChecked(_settings.word_wrap_on);
    action(QStringLiteral("dark_mode_act"))->setChecked(_settings.dark_mode);
    action(QStringLiteral("run_with_errors_act"))->setChecked(_settings.run_with_syntax_errors);
    action(QStringLiteral("keep_line_endings_act"))->setChecked(_settings.keep_line_endings);
    // There is no document yet, so this only puts the mark on LF; the label got its text above.
    _show_line_endings(nullptr);
    for (const Settings::Key key : CompareCommands::option_keys()) {
        action(QString::fromLatin1(CompareCommands::action_for(key)))
            ->setChecked(CompareCommands::option(_settings, key));
    }
    // F10 opens the first menu, as in the desktops' own programs; the letters then lead on.
    auto *menu_key = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
    // The context menu shares the actions of the table, so this has to wait until the table
    // exists.
    _workspace->set_context_actions(_actions->context_actions());

    connect(_workspace, &Workspace::target_changed, this, &EditorMain::_show_encoding);
    // A large-file view is a page without a CodeEditor, so its encoding is taken from the file it
    // shows.
    connect(_workspace, &Workspace::target_page_changed, this, [this](QWidget *page) {
        if (auto *view = qobject_cast<LargeFileView *>(page))
            show_encoding(view->file().encoding());
    });
    connect(_workspace, &Workspace::target_changed, this, &EditorMain::_show_line_endings);
    // The signal can come from an editor other than the target, whose endings must not replace
    // those on display.
    connect(_workspace, &Workspace::line_endings_changed, this, [this](CodeEditor *ed) {
        if (ed == _workspace->target())
            _show_line_endings(ed);
    });
    connect(_workspace, &Workspace::encoding_changed, this, [this](CodeEditor *ed) {
        if (ed == _workspace->target())
            _show_encoding(ed);
    });
    // Compare mode can change by other ways than its menu entry, and toggle_compare() reads this
    // mark, so it has to follow the workspace.
    connect(_workspace, &Workspace::compare_mode_changed, this, [this](CompareMode mode) {
        action(QStringLiteral("compare_toggle_act"))->setChecked(mode == CompareMode::Compare);
    });
    connect(_workspace, &Workspace::close_requested, this, [this](QTabWidget *pane, int index) {
        _documents->close_tab(pane, index);
    });
    name_for_accessibility(*this, *_workspace, _encoding_label);
    apply_theme();

    // Each saved state is empty until a window has been closed once; the sizes set above then
    // stand.
    if (!_settings.geometry.isEmpty())
        restoreGeometry(_settings.geometry);
    if (!_settings.window_state.isEmpty())
        restoreState(_settings.window_state);
    if (!_settings.splitter.isEmpty())
        splitter->restoreState(_settings.splitter);
    // Comes after the restoring, which may bring back a size or position that does not suit the
    // present screens.
    _fit_to_screen();
}

// Defined here, where the command classes are complete types: the header only declares them, and
// unique_ptr cannot delete an incomplete type. The members go before the QMainWindow base deletes
// the child widgets, so the command objects are destroyed while the status bar still exists.
EditorMain::~EditorMain() = default;

// ---------------------------------------------------------------- the host

CodeEditor *EditorMain::target()
{
    return _workspace->target();
}

void EditorMain::show_status(const QString &message, int timeout_ms)
{
    statusBar()->showMessage(message, timeout_ms);
}

void EditorMain::set_status_style(const QString &style_sheet)
{
    statusBar()->setStyleSheet(style_sheet);
}

void EditorMain::show_status_widget(QWidget *widget)
{
    // Index 0 places the widget to the left of the permanent labels already there.
    statusBar()->insertPermanentWidget(0, widget);
}

void EditorMain::show_encoding(const QString &encoding)
{
    // For callers that know the encoding but have no CodeEditor to pass, such as a large-file
    // view; _show_encoding() does the same from an editor's state.
    _check_encoding(encoding_menu_id(encoding));
    _encoding_label->setText(encoding_label_text(encoding));
}

bool EditorMain::divert_to_view(const char *id, const QString &text)
{
    return _large->run(id, text);
}

bool EditorMain::refuse_while_loading()
{
    CodeEditor *ed = target();
    // Without a target nothing is refused, so a command still has to deal with a null target
    // itself.
    if (!ed || !ed->state().loading())
        return false;
    show_status(tr("still loading"), 3000);
    return true;
}

void EditorMain::save_setting(Settings::Key key)
{
    // Writes one key straight away; the full set is written when the window closes.
    _settings.save(_store, key);
}

bool EditorMain::offer_save(CodeEditor *ed)
{
    return _documents->maybe_save(ed);
}

QAction *EditorMain::action(const QString &id) const
{
    return _actions->action(id);
}

void EditorMain::set_memory_free(std::function<std::optional<qint64>()> figure)
{
    // memory_free() calls this function anew for each question, so a replacement counts from the
    // next check on. It must not be empty, as calling an empty std::function throws.
    _memory_free = std::move(figure);
}

// The label and the Encoding menu's check mark show the target's encoding.
void EditorMain::_show_encoding(CodeEditor *ed)
{
    // With no editor the label and mark stay as they were.
    if (!ed)
        return;
    _check_encoding(encoding_menu_id(ed->state().encoding()));
    _encoding_label->setText(encoding_label_text(ed->state().encoding()));
}

// The label shows the endings the file has; the menu's check mark the style a save writes. With
// no document the mark is a new document's, LF, and the label keeps its text.
void EditorMain::_show_line_endings(CodeEditor *ed)
{
    if (ed)
        _line_ending_label->setText(line_endings::label(ed->state().file_line_endings()));
    // Label and mark can differ: a file with mixed endings is labelled as such, while the mark
    // shows the one style that a save would write.
    const LineEnding style = ed ? ed->state().line_ending() : LineEnding::Lf;
    action(QStringLiteral("line_ending_lf_act"))->setChecked(style == LineEnding::Lf);
    action(QStringLiteral("line_ending_crlf_act"))->setChecked(style == LineEnding::CrLf);
    action(QStringLiteral("line_ending_cr_act"))->setChecked(style == LineEnding::Cr);
}

// The default size, or a geometry saved on a larger screen, may not fit the screen the window
// starts on, and a position saved on a screen that is gone may lie off every screen: the window
// then shrinks to the screen's free area and moves onto it, status bar and scroll bars in view.
void EditorMain::_fit_to_screen()
{
    const QRect frame = frameGeometry();
    // The centre of the frame decides the screen, so a window straddling two belongs to the one
    // holding its middle. The result is null when the centre lies on none.
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    const bool off_every_screen = screen == nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // What the frame adds (known only once a window manager has framed the window).
    const QSize decoration = frame.size() - size();
    // Room is what the contents may take once the frame is paid for: an area of 1366x728 with 2x30
    // of decoration leaves 1364x698, so the default 1400x900 shrinks to that. The lower bound of
    // 1x1 keeps the size positive.
    const QSize room = (area.size() - decoration).expandedTo(QSize(1, 1));
    // The minimum has to come down first, because resize() never goes below it: with 560 pixels of
    // room in height, the minimum of 600 would win.
    setMinimumSize(minimumSize().boundedTo(room));
    const QSize fitted = size().boundedTo(room);
    if (fitted != size())
        resize(fitted);
    if (off_every_screen || !area.contains(frameGeometry())) {
        const QSize outer = fitted + decoration;
        QPoint at = frame.topLeft();
        // QRect::right() is the last pixel inside, hence the + 1. For an area from 0 with width
        // 1366, right() is 1365, and a window 1366 wide gets 1365 + 1 - 1366 = 0 as its largest x.
        // std::clamp needs that bound to be no smaller than the left edge, which is why the size
        // is bounded before the position.
        at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - outer.width()));
        at.setY(std::clamp(at.y(), area.top(), area.bottom() + 1 - outer.height()));
        move(at);
    }
}

void EditorMain::_check_encoding(const QString &encoding)
{
    // Each row is set or cleared by itself, so the old mark goes as the new one comes, and an id
    // found in neither list leaves no mark at all. Both lists must match rows of the action table,
    // since action() returns null for an unknown id.
    for (const QString &id : menu_encoding_ids())
        action(ActionTable::encoding_id(id))->setChecked(id == encoding);
    for (const LegacyEncoding &legacy : legacy_encodings())
        action(ActionTable::encoding_id(legacy.id))->setChecked(legacy.id == encoding);
}

// ---------------------------------------------------------------- commands

void EditorMain::file_new()
{
    _documents->file_new();
}
void EditorMain::file_open()
{
    _documents->file_open();
}
void EditorMain::file_save()
{
    _documents->file_save();
}
void EditorMain::file_save_as()
{
    _documents->file_save_as();
}
void EditorMain::file_save_as_pdf()
{
    _output->save_as_pdf();
}
void EditorMain::file_print()
{
    _output->print_document();
}
void EditorMain::file_close_tab()
{
    _documents->file_close_tab();
}
void EditorMain::edit_undo()
{
    _edit->edit_undo();
}
void EditorMain::edit_redo()
{
    _edit->edit_redo();
}
void EditorMain::edit_cut()
{
    _edit->edit_cut();
}
void EditorMain::edit_copy()
{
    _edit->edit_copy();
}
void EditorMain::edit_paste()
{
    _edit->edit_paste();
}
void EditorMain::edit_delete()
{
    _edit->edit_delete();
}
void EditorMain::edit_select_all()
{
    _edit->edit_select_all();
}

void EditorMain::edit_go_to_line()
{
    _edit->edit_go_to_line();
}
void EditorMain::edit_find()
{
    _search->edit_find();
}
void EditorMain::edit_replace()
{
    _search->edit_replace();
}
void EditorMain::clear_search_highlight()
{
    _search->clear_search_highlight();
}
void EditorMain::clear_all_highlights()
{
    _search->clear_all_highlights();
}
void EditorMain::move_tab_left()
{
    // Moving tabs is the workspace's own work, so no command class stands between.
    _workspace->move_target_left();
}
void EditorMain::move_tab_right()
{
    _workspace->move_target_right();
}
void EditorMain::format_font()
{
    _appearance->format_font();
}
void EditorMain::zoom_in()
{
    _appearance->zoom_in();
}
void EditorMain::zoom_out()
{
    _appearance->zoom_out();
}
void EditorMain::apply_theme()
{
    _appearance->apply_theme();
}
void EditorMain::fix_garbled_text()
{
    _repair->fix_garbled_text();
}
void EditorMain::remove_artifacts()
{
    _repair->remove_artifacts();
}
void EditorMain::tools_encoding_diagnostics()
{
    _repair->encoding_diagnostics();
}
void EditorMain::compute_hash(const QString &a, bool f)
{
    // Hashing a file from disk does not concern the target, so the view is looked up only when `f`
    // is false. The view's text is then streamed in pieces. The lambda refers to the view's file
    // and is valid only as long as the view lives.
    if (LargeFileView *view = f ? nullptr : _large->target_view()) {
        const LargeFile &file = view->file();
        _output->hash_text_stream(a, [&file](const auto &sink, const auto &progress) {
            return file.stream_text(sink, progress);
        });
        return;
    }
    _output->compute_hash(a, f);
}
void EditorMain::syntax_check_current()
{
    _python_tools->syntax_check_current();
}
void EditorMain::set_code_mode(const QString &name)
{
    _appearance->set_code_mode(name);
}
void EditorMain::compare_with_file()
{
    _compare->compare_with_file();
}
void EditorMain::compare_with_open_tab_picker()
{
    _compare->compare_with_open_tab_picker();
}
void EditorMain::run_compare()
{
    _compare->run_compare();
}
void EditorMain::toggle_compare_option(Settings::Key key)
{
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the new
    // value here. The other toggles that read their action rely on the same order.
    _compare->set_option(
        key, action(QString::fromLatin1(CompareCommands::action_for(key)))->isChecked());
}
void EditorMain::next_difference()
{
    _compare->next_difference(true);
}
void EditorMain::previous_difference()
{
    _compare->next_difference(false);
}
void EditorMain::hold_boxes()
{
    _documents->hold_boxes();
}
void EditorMain::release_boxes()
{
    _documents->release_boxes();
}
bool EditorMain::find_left_work(QWidget *progress_parent)
{
    return _recovery->find_left_work(progress_parent);
}
void EditorMain::offer_left_work()
{
    _recovery->offer_left_work();
}

void EditorMain::format_toggle_wrap()
{
    _appearance->format_toggle_wrap(action(QStringLiteral("word_wrap_act"))->isChecked());
}

void EditorMain::toggle_dark_mode()
{
    _appearance->toggle_dark_mode(action(QStringLiteral("dark_mode_act"))->isChecked());
}

void EditorMain::toggle_compare()
{
    _compare->toggle_compare(action(QStringLiteral("compare_toggle_act"))->isChecked());
}

void EditorMain::run_selected_in_console()
{
    // The stored setting is passed at each run, so a change made by toggle_run_with_errors()
    // counts from the next run.
    _python_tools->run_selected_in_console(_settings.run_with_syntax_errors);
}

void EditorMain::toggle_run_with_errors(bool checked)
{
    _settings.run_with_syntax_errors = checked;
    save_setting(Settings::Key::RunWithSyntaxErrors);
    show_status(console_command_lines::toggle_status(checked),
                console_command_lines::toggle_status_ms);
}

void EditorMain::set_encoding(const QString &encoding)
{
    // A large-file view has no editor state to change; its file is reopened in the new encoding,
    // and the label and marks are left to that path.
    if (LargeFileView *view = _large->target_view()) {
        _large->reopen_with_encoding(view, encoding);
        return;
    }
    _documents->set_encoding(encoding);
    _show_encoding(target());
    // Has the last word on the mark: with no target _show_encoding() does nothing, and the mark
    // still moves to the row chosen.
    _check_encoding(encoding);
}

void EditorMain::set_line_ending(LineEnding style)
{
    _documents->set_line_ending(style);
    // Choosing a row has already changed its mark, so the marks are set again from the document.
    // With no target, a click on CRLF ends with the mark back on LF.
    _show_line_endings(target());
}

void EditorMain::toggle_keep_line_endings()
{
    _documents->set_keep_line_endings(action(QStringLiteral("keep_line_endings_act"))->isChecked());
}

void EditorMain::help_about()
{
    // VEXLIN_VERSION has to be defined as a string literal, since QStringLiteral accepts nothing
    // else.
    QMessageBox::about(this,
                       tr("About"),
                       tr("Vexlin %1\n\nA text editor for plain-text and Python files in any "
                          "encoding.\n\n\u00A9 Quorvel Software\n")
                           .arg(QStringLiteral(VEXLIN_VERSION)));
}

void EditorMain::help_user_guide()
{
    QMessageBox::information(
        this,
        tr("Help"),
        tr("Vexlin - User Guide\n\nAll commands target the clicked tab. Compare is "
           "whitespace-sensitive with character-level highlights.\n\nRight-click or click inside "
           "a tab to make it the target for File/Edit/Compare actions.\nUse Compare \u2192 "
           "Compare\u2026 or Compare with open tab\u2026; the clicked tab is the base side.\n\n"
           "Keyboard shortcuts: Ctrl+Shift+, (Move Tab Left), Ctrl+Shift+. (Move Tab Right)"));
}

// ---------------------------------------------------------------- command line and hand-off

void EditorMain::open_command_line(const QStringList &arguments, const QString &cwd)
{
    QStringList paths;
    // Relative paths are resolved against the `cwd` given, which need not be this process's
    // current directory. receive_handoff() passes its paths on unchanged, so they have to be
    // usable as they arrive.
    for (const QString &argument : arguments)
        paths.append(handoff::make_absolute(argument, cwd));
    _documents->open_paths(paths);
}

void EditorMain::receive_handoff(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // When open_paths() reports false the window is not brought forward.
    if (!_documents->open_paths(paths))
        return;
    // Only the minimised bit is cleared, so a window that was maximised before it was minimised
    // comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

// Only a shown window knows its frame: the fit is checked again with it.
void EditorMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // std::exchange returns the old flag, so the fit runs at the first showing alone; later ones
    // leave the window where the user put it.
    if (!std::exchange(_shown_once, true))
        _fit_to_screen();
}

void EditorMain::closeEvent(QCloseEvent *e)
{
    // Asked before anything is saved or ended: a refusal leaves the window open with its recovery
    // session still running.
    if (!_documents->may_close_all()) {
        e->ignore();
        return;
    }
    _settings.geometry = saveGeometry();
    _settings.window_state = saveState();
    // Relies on the central widget still being the splitter set in the constructor; with another
    // widget there the cast would give null.
    _settings.splitter = qobject_cast<QSplitter *>(centralWidget())->saveState();
    _settings.save(_store);
    // Marks this run as ended normally, so it must come only after the documents have agreed to
    // close; a run that skips it counts as one that left work behind.
    _keeper->end_session();
    e->accept();
}
