// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"

#include "app/accessibility.h"
#include "app/appearance.h"
#include "app/handoff.h"
#include "compare/diffhighlighter.h"
#include "compare/panetabwidget.h"
#include "compare/tabmoves.h"
#include "compare/tabpickerdialog.h"
#include "documents/documentpaths.h"
#include "documents/documenttext.h"
#include "documents/encodingnames.h"
#include "documents/textloader.h"
#include "documents/textsaver.h"
#include "editor/codeeditor.h"
#include "output/outputcommands.h"
#include "pytools/consolecommands.h"
#include "pytools/pythontools.h"
#include "repair/repaircommands.h"
#include "search/editorsearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextCursor>

#include <utility>

EditorMain::EditorMain()
    : settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"))
{
    setWindowTitle(tr("Vexlin - Quorvel Software"));

    // Read before the actions exist: they take their first check marks from these fields.
    // Word wrap is restored as well, so that a switched setting stays switched.
    word_wrap_on = settings.value(QStringLiteral("word_wrap_on"), false).toBool();
    default_encoding
        = settings.value(QStringLiteral("default_encoding"), QStringLiteral("utf-8")).toString();
    dark_mode = settings.value(QStringLiteral("dark_mode"), false).toBool();
    last_open_folder = settings.value(QStringLiteral("last_open_folder"), QString()).toString();
    last_save_folder = settings.value(QStringLiteral("last_save_folder"), QString()).toString();
    run_with_syntax_errors
        = settings.value(QStringLiteral("run_with_syntax_errors"), false).toBool();
    mode = QStringLiteral("Mono");
    _last_focused_editor.clear();

    python_tools = std::make_unique<PythonTools>(*this);
    _build_ui();
    apply_theme();

    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = settings.value(QStringLiteral("windowState")).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
    const QByteArray split = settings.value(QStringLiteral("splitter")).toByteArray();
    if (!split.isEmpty())
        splitter->restoreState(split);
}

EditorMain::~EditorMain() = default;

void EditorMain::_build_ui()
{
    resize(1400, 900);
    setMinimumSize(800, 600);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    status = new QStatusBar(this);
    setStatusBar(status);
    encoding_label = new QLabel(QStringLiteral("UTF-8"), this);
    encoding_label->setStyleSheet(QStringLiteral("QLabel { padding: 2px 8px; }"));
    status->addPermanentWidget(encoding_label);

    _create_actions();
    _create_menus();

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    left_tabs = new PaneTabWidget(splitter);
    connect(left_tabs, &QTabWidget::tabCloseRequested, this, [this](int i) {
        _close_tab_with_prompt(left_tabs, i);
    });
    splitter->addWidget(left_tabs);

    right_tabs = new PaneTabWidget(splitter);
    connect(right_tabs, &QTabWidget::tabCloseRequested, this, [this](int i) {
        _close_tab_with_prompt(right_tabs, i);
    });
    splitter->addWidget(right_tabs);
    right_tabs->hide();

    connect(left_tabs, &QTabWidget::currentChanged, this, [this](int) {
        _set_last_editor_from_tabs(left_tabs);
    });
    connect(right_tabs, &QTabWidget::currentChanged, this, [this](int) {
        _set_last_editor_from_tabs(right_tabs);
    });

    _setup_tabbar_context_menus();
    name_for_accessibility(*this);
}

QAction *EditorMain::_action(const QString &text,
                             const QKeySequence &shortcut,
                             void (EditorMain::*handler)())
{
    auto *action = new QAction(text, this);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void EditorMain::_create_actions()
{
    using K = QKeySequence;
    const auto key = [](const char *text) {
        return K(QString::fromLatin1(text));
    };

    new_act = _action(tr("New"), K::New, &EditorMain::file_new);
    open_act = _action(tr("Open"), K::Open, &EditorMain::file_open);
    save_act = _action(tr("Save"), K::Save, &EditorMain::file_save);
    save_as_act = _action(tr("Save As"), key("Ctrl+Shift+S"), &EditorMain::file_save_as);
    // Ctrl+P is the print key on every desktop; two commands on one key would leave both dead.
    save_as_pdf_act
        = _action(tr("Save text as PDF"), key("Ctrl+Shift+P"), &EditorMain::file_save_as_pdf);
    print_act = _action(tr("Print"), K::Print, &EditorMain::file_print);
    close_tab_act = _action(tr("Close"), K::Close, &EditorMain::file_close_tab);
    exit_act = _action(tr("Exit"), K(), nullptr);
    connect(exit_act, &QAction::triggered, this, &QWidget::close);
    undo_act = _action(tr("Undo"), K::Undo, &EditorMain::edit_undo);
    redo_act = _action(tr("Redo"), key("Ctrl+Y"), &EditorMain::edit_redo);
    cut_act = _action(tr("Cut"), K::Cut, &EditorMain::edit_cut);
    copy_act = _action(tr("Copy"), K::Copy, &EditorMain::edit_copy);
    paste_act = _action(tr("Paste"), K::Paste, &EditorMain::edit_paste);
    delete_act = _action(tr("Delete"), K(Qt::Key_Delete), &EditorMain::edit_delete);
    select_all_act = _action(tr("Select All"), K::SelectAll, &EditorMain::edit_select_all);
    find_act = _action(tr("Find"), K::Find, &EditorMain::edit_find);
    find_next_act = _action(tr("Find Next"), key("F3"), nullptr);
    connect(find_next_act, &QAction::triggered, this, [this] { _find_again(true); });
    find_prev_act = _action(tr("Find Previous"), key("Shift+F3"), nullptr);
    connect(find_prev_act, &QAction::triggered, this, [this] { _find_again(false); });
    replace_act = _action(tr("Replace"), key("Ctrl+H"), &EditorMain::edit_replace);
    clear_search_highlight_act = _action(
        tr("Clear Search Highlight"), key("Ctrl+Shift+K"), &EditorMain::clear_search_highlight);
    clear_all_highlights_act
        = _action(tr("Clear All Highlights"), key("Ctrl+Alt+K"), &EditorMain::clear_all_highlights);
    move_tab_left_act
        = _action(tr("Move Tab Left"), key("Ctrl+Shift+,"), &EditorMain::move_tab_left);
    move_tab_right_act
        = _action(tr("Move Tab Right"), key("Ctrl+Shift+."), &EditorMain::move_tab_right);
    word_wrap_act = _action(tr("Word Wrap"), K(), &EditorMain::format_toggle_wrap);
    word_wrap_act->setCheckable(true);
    word_wrap_act->setChecked(word_wrap_on);
    font_act = _action(tr("Font..."), K(), &EditorMain::format_font);
    zoom_in_act = _action(tr("Zoom In"), K::ZoomIn, &EditorMain::zoom_in);
    zoom_out_act = _action(tr("Zoom Out"), K::ZoomOut, &EditorMain::zoom_out);
    dark_mode_act = _action(tr("Dark Mode"), K(), &EditorMain::toggle_dark_mode);
    dark_mode_act->setCheckable(true);
    dark_mode_act->setChecked(dark_mode);

    encoding_group = new QActionGroup(this);
    encoding_group->setExclusive(true);
    const QStringList menu_ids = menu_encoding_ids();
    const QString checked_id
        = menu_ids.contains(default_encoding) ? default_encoding : QStringLiteral("utf-8");
    for (const QString &id : menu_ids) {
        auto *action = new QAction(encoding_menu_text(id), this);
        action->setCheckable(true);
        action->setChecked(id == checked_id);
        encoding_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, id] { set_encoding(id); });
        encoding_actions.append({id, action});
    }

    reopen_encoding_act
        = _action(tr("Reopen with Encoding..."), K(), &EditorMain::fix_garbled_text);
    fix_garbled_act = _action(tr("Fix Garbled Text (Try All Encodings)..."),
                              key("Ctrl+Shift+E"),
                              &EditorMain::fix_garbled_text);
    remove_artifacts_act
        = _action(tr("Remove Artifacts from Current File"), K(), &EditorMain::remove_artifacts);
    about_act = _action(tr("About"), K(), &EditorMain::help_about);
    help_act = _action(tr("Help"), K(), &EditorMain::help_user_guide);

    const auto hash_action = [this](const QString &text, const char *algorithm, bool from_file) {
        auto *action = new QAction(text, this);
        const QString name = QString::fromLatin1(algorithm);
        connect(action, &QAction::triggered, this, [this, name, from_file] {
            compute_hash(name, from_file);
        });
        return action;
    };
    hash_md5_act = hash_action(tr("MD5"), "md5", false);
    hash_sha1_act = hash_action(tr("SHA-1"), "sha1", false);
    hash_sha256_act = hash_action(tr("SHA-256"), "sha256", false);
    hash_sha512_act = hash_action(tr("SHA-512"), "sha512", false);
    hash_file_md5_act = hash_action(tr("MD5"), "md5", true);
    hash_file_sha1_act = hash_action(tr("SHA-1"), "sha1", true);
    hash_file_sha256_act = hash_action(tr("SHA-256"), "sha256", true);
    hash_file_sha512_act = hash_action(tr("SHA-512"), "sha512", true);

    syntax_check_act = _action(
        tr("Syntax Check Current"), key("Ctrl+Shift+Y"), &EditorMain::syntax_check_current);
    run_console_act = _action(tr("Run Selected Tab in Console"),
                              key("Ctrl+Shift+R"),
                              &EditorMain::run_selected_in_console);
    run_with_errors_act = new QAction(tr("Run Even With Syntax Errors"), this);
    run_with_errors_act->setCheckable(true);
    run_with_errors_act->setChecked(run_with_syntax_errors);
    connect(run_with_errors_act, &QAction::triggered, this, &EditorMain::toggle_run_with_errors);
    encoding_diagnostics_act = _action(QStringLiteral("\U0001F50D ") + tr("Encoding Diagnostics"),
                                       key("Ctrl+Shift+G"),
                                       &EditorMain::tools_encoding_diagnostics);

    mode_group = new QActionGroup(this);
    mode_group->setExclusive(true);
    // The mode names double as identifiers; only the menu shows them translated.
    const auto mode_text = [](const QString &name) {
        if (name == QLatin1String("Plain Text"))
            return tr("Plain Text");
        if (name == QLatin1String("Python"))
            return tr("Python");
        return name;
    };
    for (const QString &name : LANG_MODES) {
        auto *action = new QAction(mode_text(name), this);
        action->setCheckable(true);
        action->setChecked(name == QLatin1String("Plain Text"));
        mode_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] { set_code_mode(name); });
        mode_actions.append({name, action});
    }

    compare_toggle_act = _action(tr("Compare Mode"), K(), &EditorMain::toggle_compare);
    compare_toggle_act->setCheckable(true);
    compare_toggle_act->setChecked(false);
    compare_file_act
        = _action(tr("Compare\u2026"), key("Ctrl+Alt+D"), &EditorMain::compare_with_file);
    compare_with_tab_act = _action(tr("Compare with open tab\u2026"),
                                   key("Ctrl+Shift+D"),
                                   &EditorMain::compare_with_open_tab_picker);
    compare_run_act = _action(tr("Run Compare"), key("F5"), &EditorMain::run_compare);

    const QList<QAction *> menu_shortcut_actions = {undo_act,
                                                    redo_act,
                                                    cut_act,
                                                    copy_act,
                                                    paste_act,
                                                    delete_act,
                                                    select_all_act,
                                                    new_act,
                                                    open_act,
                                                    save_act,
                                                    save_as_act,
                                                    save_as_pdf_act,
                                                    print_act,
                                                    close_tab_act,
                                                    find_act,
                                                    find_next_act,
                                                    find_prev_act,
                                                    replace_act,
                                                    clear_search_highlight_act,
                                                    clear_all_highlights_act,
                                                    move_tab_left_act,
                                                    move_tab_right_act,
                                                    syntax_check_act,
                                                    run_console_act,
                                                    compare_toggle_act,
                                                    compare_file_act,
                                                    compare_with_tab_act,
                                                    compare_run_act,
                                                    fix_garbled_act,
                                                    zoom_in_act,
                                                    zoom_out_act};
    for (QAction *action : menu_shortcut_actions) {
        action->setShortcutVisibleInContextMenu(true);
        action->setIconVisibleInMenu(false);
    }
}

void EditorMain::_create_menus()
{
    if (_menus_built)
        return;
    _menus_built = true;
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(tr("File"));
    file->addActions({new_act, open_act, save_act, save_as_act, save_as_pdf_act});
    file->addSeparator();
    file->addAction(print_act);
    file->addSeparator();
    file->addAction(close_tab_act);
    file->addSeparator();
    file->addAction(exit_act);

    QMenu *edit = bar->addMenu(tr("Edit"));
    edit->addActions({undo_act, redo_act});
    edit->addSeparator();
    edit->addActions({cut_act, copy_act, paste_act, delete_act, select_all_act});
    edit->addSeparator();
    edit->addActions({find_act, find_next_act, find_prev_act, replace_act});
    edit->addSeparator();
    // Offered here so that its shortcut works: an action in no menu is dead.
    edit->addActions({clear_search_highlight_act, clear_all_highlights_act});
    edit->addSeparator();
    edit->addActions({move_tab_left_act, move_tab_right_act});

    QMenu *format = bar->addMenu(tr("Format"));
    format->addActions({word_wrap_act, font_act});

    QMenu *encoding = bar->addMenu(tr("Encoding"));
    for (const auto &entry : std::as_const(encoding_actions))
        encoding->addAction(entry.second);
    encoding->addSeparator();
    encoding->addActions(
        {reopen_encoding_act, fix_garbled_act, remove_artifacts_act, encoding_diagnostics_act});

    QMenu *view = bar->addMenu(tr("View"));
    view->addActions({zoom_in_act, zoom_out_act});
    view->addSeparator();
    view->addAction(dark_mode_act);

    QMenu *tools = bar->addMenu(tr("Tools"));
    QMenu *hash_doc = tools->addMenu(tr("Hash Current Document"));
    hash_doc->addActions({hash_md5_act, hash_sha1_act, hash_sha256_act, hash_sha512_act});
    QMenu *hash_file = tools->addMenu(tr("Hash File..."));
    hash_file->addActions(
        {hash_file_md5_act, hash_file_sha1_act, hash_file_sha256_act, hash_file_sha512_act});
    tools->addSeparator();
    tools->addActions({syntax_check_act, run_console_act, run_with_errors_act});
    tools->addSeparator();
    tools->addAction(encoding_diagnostics_act);

    QMenu *mode_menu = bar->addMenu(tr("Mode"));
    for (const auto &entry : std::as_const(mode_actions))
        mode_menu->addAction(entry.second);

    QMenu *compare = bar->addMenu(tr("Compare"));
    // Without this entry the window could never return to Mono.
    compare->addAction(compare_toggle_act);
    compare->addSeparator();
    compare->addActions({compare_file_act, compare_with_tab_act, compare_run_act});

    QMenu *help = bar->addMenu(tr("Help"));
    help->addActions({help_act, about_act});
}

QList<QAction *> EditorMain::editor_context_actions() const
{
    return {nullptr,
            zoom_in_act,
            zoom_out_act,
            nullptr,
            syntax_check_act,
            nullptr,
            find_act,
            find_next_act,
            find_prev_act,
            replace_act,
            nullptr,
            clear_all_highlights_act,
            nullptr,
            move_tab_left_act,
            move_tab_right_act,
            nullptr,
            compare_file_act,
            compare_with_tab_act,
            compare_run_act};
}

void EditorMain::_setup_tabbar_context_menus()
{
    for (auto [pane, side] : {std::pair{left_tabs, QStringLiteral("left")},
                              std::pair{right_tabs, QStringLiteral("right")}}) {
        QTabBar *bar = pane->tabBar();
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar,
                &QWidget::customContextMenuRequested,
                this,
                [this, pane, side](const QPoint &point) { _tabbar_menu(pane, side, point); });
    }
}

void EditorMain::_tabbar_menu(QTabWidget *pane, const QString &side, const QPoint &point)
{
    QTabBar *bar = pane->tabBar();
    const int index = bar->tabAt(point);
    if (index < 0)
        return;
    page_became_target(pane->widget(index));
    QMenu menu(this);
    if (side == QLatin1String("left")) {
        connect(menu.addAction(tr("Move tab \u2192 Right Pane")),
                &QAction::triggered,
                this,
                [this, index] { _move_tab_between(left_tabs, right_tabs, index, true); });
    } else if (mode == QLatin1String("Compare")) {
        connect(menu.addAction(tr("Move tab \u2192 Left Pane")),
                &QAction::triggered,
                this,
                [this, index] { _move_tab_between(right_tabs, left_tabs, index, false); });
    }
    if (!menu.actions().isEmpty())
        menu.exec(bar->mapToGlobal(point));
}

// ---------------------------------------------------------------- target editor and tabs

QList<QTabWidget *> EditorMain::panes() const
{
    return {left_tabs, right_tabs};
}

QList<CodeEditor *> EditorMain::all_editors() const
{
    QList<CodeEditor *> editors;
    for (QTabWidget *pane : {left_tabs, right_tabs}) {
        for (int i = 0; i < pane->count(); ++i) {
            if (auto *ed = qobject_cast<CodeEditor *>(pane->widget(i)))
                editors.append(ed);
        }
    }
    return editors;
}

QTabWidget *EditorMain::pane_of(const CodeEditor *ed) const
{
    if (!ed)
        return nullptr;
    for (QTabWidget *pane : {left_tabs, right_tabs}) {
        if (pane->indexOf(const_cast<CodeEditor *>(ed)) >= 0)
            return pane;
    }
    return nullptr;
}

void EditorMain::set_last_focused_editor(CodeEditor *ed)
{
    _last_focused_editor = ed;
}

void EditorMain::show_status(const QString &message, int timeout_ms)
{
    status->showMessage(message, timeout_ms);
}

std::function<void(const QString &, int)> EditorMain::status_sink()
{
    return [this](const QString &message, int timeout_ms) {
        show_status(message, timeout_ms);
    };
}

void EditorMain::_set_last_editor_from_tabs(QTabWidget *tabs)
{
    if (auto *ed = qobject_cast<CodeEditor *>(tabs->currentWidget())) {
        _last_focused_editor = ed;
        _update_encoding_status(ed);
    }
}

static bool is_ancestor_of(const QWidget *ancestor, const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

CodeEditor *EditorMain::_current()
{
    if (_last_focused_editor) {
        if (pane_of(_last_focused_editor))
            return _last_focused_editor;
    } else {
        _last_focused_editor.clear();
    }
    const QWidget *focus = QApplication::focusWidget();
    if (focus && is_ancestor_of(left_tabs, focus))
        return qobject_cast<CodeEditor *>(left_tabs->currentWidget());
    if (focus && is_ancestor_of(right_tabs, focus))
        return qobject_cast<CodeEditor *>(right_tabs->currentWidget());
    if (auto *ed = qobject_cast<CodeEditor *>(left_tabs->currentWidget()))
        return ed;
    return qobject_cast<CodeEditor *>(right_tabs->currentWidget());
}

CodeEditor *EditorMain::_new_tab(QTabWidget *tabs, QString text)
{
    auto *ed = new CodeEditor();
    ed->setPlainText(text);
    const bool has_text = !text.isEmpty();
    text = QString();
    ed->set_mode(QStringLiteral("Plain Text"), dark_mode);
    ed->encoding = default_encoding;
    ed->setWordWrapMode(word_wrap_on ? QTextOption::WordWrap : QTextOption::NoWrap);
    ed->document()->setModified(has_text);
    const int index = tabs->addTab(ed, ed->title());
    tabs->setCurrentIndex(index);
    ed->setFocus();
    _last_focused_editor = ed;
    _update_encoding_status(ed);
    return ed;
}

void EditorMain::_retitle(CodeEditor *ed)
{
    if (!ed)
        return;
    QTabWidget *pane = left_tabs->indexOf(ed) >= 0 ? left_tabs : right_tabs;
    const int index = pane->indexOf(ed);
    if (index >= 0)
        pane->setTabText(index, ed->title());
}

void EditorMain::file_new()
{
    CodeEditor *target = _current();
    QTabWidget *pane = pane_of(target);
    _new_tab(pane ? pane : left_tabs, QString());
}

static QString existing_folder_or_empty(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// ---------------------------------------------------------------- compare mode and tab moves

void EditorMain::page_became_target(QWidget *page)
{
    if (auto *ed = qobject_cast<CodeEditor *>(page))
        _last_focused_editor = ed;
}

void EditorMain::compare_switch_on()
{
    if (mode == QLatin1String("Compare"))
        return;
    compare_toggle_act->setChecked(true);
    mode = QStringLiteral("Compare");
    right_tabs->show();
}

void EditorMain::toggle_compare()
{
    if (compare_toggle_act->isChecked()) {
        mode = QStringLiteral("Compare");
        right_tabs->show();
        show_status(tr("Compare Mode enabled."), 2500);
    } else {
        mode = QStringLiteral("Mono");
        right_tabs->hide();
        DiffHighlighter::clear_both(qobject_cast<CodeEditor *>(left_tabs->currentWidget()),
                                    qobject_cast<CodeEditor *>(right_tabs->currentWidget()));
        show_status(tr("Compare Mode disabled."), 2500);
    }
}

void EditorMain::_move_tab_between(QTabWidget *source,
                                   QTabWidget *destination,
                                   int index,
                                   bool auto_compare)
{
    if (index < 0 || index >= source->count())
        return;
    if (destination == right_tabs)
        compare_switch_on();
    QWidget *page
        = move_tab(source, index, destination, destination->count(), source->tabText(index));
    page->setFocus();
    page_became_target(page);
    if (auto_compare && mode == QLatin1String("Compare"))
        run_compare();
}

void EditorMain::move_tab_left()
{
    CodeEditor *ed = _current();
    QTabWidget *pane = pane_of(ed);
    if (!pane)
        return;
    const int index = pane->indexOf(ed);
    if (pane == right_tabs)
        _move_tab_between(right_tabs, left_tabs, index, false);
    else if (index > 0)
        move_tab(left_tabs, index, left_tabs, index - 1, left_tabs->tabText(index));
}

void EditorMain::move_tab_right()
{
    CodeEditor *ed = _current();
    QTabWidget *pane = pane_of(ed);
    if (!pane)
        return;
    const int index = pane->indexOf(ed);
    if (pane == left_tabs)
        _move_tab_between(left_tabs, right_tabs, index, true);
    else if (index < right_tabs->count() - 1)
        move_tab(right_tabs, index, right_tabs, index + 1, right_tabs->tabText(index));
}

// ---------------------------------------------------------------- comparison

void EditorMain::run_compare()
{
    if (mode != QLatin1String("Compare")) {
        QMessageBox::information(this, tr("Compare"), tr("Enable Compare Mode first."));
        return;
    }
    auto *left = qobject_cast<CodeEditor *>(left_tabs->currentWidget());
    auto *right = qobject_cast<CodeEditor *>(right_tabs->currentWidget());
    if (!left || !right) {
        QMessageBox::warning(this, tr("Compare"), tr("Open a document in each side."));
        return;
    }
    left->set_mode(QStringLiteral("Plain Text"), dark_mode);
    right->set_mode(QStringLiteral("Plain Text"), dark_mode);
    if (DiffHighlighter(left, right).highlight())
        show_status(tr("Different lines highlighted in yellow"), 4000);
    else
        show_status(tr("No differences found."), 3500);
}

void EditorMain::compare_with_file()
{
    CodeEditor *base = _current();
    if (!base) {
        QMessageBox::information(this, tr("Compare"), tr("Click a document first."));
        return;
    }
    QTabWidget *other = pane_of(base) == left_tabs ? right_tabs : left_tabs;
    compare_switch_on();
    const QString path = QFileDialog::getOpenFileName(this,
                                                      tr("Compare with File\u2026"),
                                                      existing_folder_or_empty(last_open_folder),
                                                      tr("All Files (*.*)"));
    if (path.isEmpty())
        return;
    last_open_folder = QFileInfo(path).absolutePath();
    settings.setValue(QStringLiteral("last_open_folder"), last_open_folder);
    // Read as File > Open reads: the document may be edited and saved, and only the detected
    // encoding writes the file back as it was.
    LoadedText loaded = load_text_file(path, default_encoding, memory_free());
    if (loaded.too_large) {
        QMessageBox::critical(this,
                              tr("Compare"),
                              tr("The file is too large to compare: it needs about %1 of memory, "
                                 "and %2 are free.")
                                  .arg(memory_budget::size_text(loaded.too_large->needed),
                                       memory_budget::size_text(loaded.too_large->available)));
        return;
    }
    if (!loaded.ok) {
        QMessageBox::critical(
            this, tr("Compare"), tr("Failed to read file:\n%1").arg(loaded.error));
        return;
    }
    auto *target = qobject_cast<CodeEditor *>(other->currentWidget());
    // Replacing the text drops the document's undo history: unsaved work is offered for
    // saving first.
    if (target && !_maybe_save_editor(target))
        return;
    if (target)
        target->setPlainText(loaded.text);
    else
        target = _new_tab(other, std::exchange(loaded.text, QString()));
    target->path = path;
    target->encoding = loaded.encoding;
    target->opened_encoding = loaded.encoding;
    target->document()->setModified(false);
    _retitle(target);
    _update_encoding_status(_current());
    run_compare();
}

void EditorMain::compare_with_open_tab_picker()
{
    CodeEditor *base = _current();
    if (!base) {
        QMessageBox::information(this, tr("Compare"), tr("Click a document first."));
        return;
    }
    struct Entry
    {
        QTabWidget *pane;
        int index;
    };
    QList<Entry> entries;
    QStringList rows;
    for (auto [pane, side] :
         {std::pair{left_tabs, tr("Left")}, std::pair{right_tabs, tr("Right")}}) {
        for (int i = 0; i < pane->count(); ++i) {
            if (pane->widget(i) == base)
                continue;
            entries.append({pane, i});
            rows.append(QStringLiteral("[%1] %2").arg(side, pane->tabText(i)));
        }
    }
    if (entries.isEmpty()) {
        QMessageBox::information(this, tr("Compare"), tr("Open another tab to compare with."));
        return;
    }
    TabPickerDialog picker(rows, this);
    if (picker.exec() != QDialog::Accepted || picker.chosen_row() < 0)
        return;
    const Entry chosen = entries.at(picker.chosen_row());
    compare_switch_on();
    const bool base_left = pane_of(base) == left_tabs;
    if (base_left && chosen.pane == right_tabs)
        right_tabs->setCurrentIndex(chosen.index);
    else if (base_left)
        _move_tab_between(left_tabs, right_tabs, chosen.index, false);
    else if (chosen.pane == left_tabs)
        left_tabs->setCurrentIndex(chosen.index);
    else
        _move_tab_between(right_tabs, left_tabs, chosen.index, false);
    run_compare();
}

// ---------------------------------------------------------------- find and replace

void EditorMain::edit_find()
{
    if (!_current())
        return;
    bool ok = false;
    const QString text
        = QInputDialog::getText(this, tr("Find"), tr("Find:"), QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        _find_all(text);
}

void EditorMain::_find_all(const QString &text)
{
    CodeEditor *ed = _current();
    if (!ed || text.isEmpty())
        return;
    const search_ranges::Ranges results
        = search_ranges::find_all(document_text::for_search(*ed->document()), text);
    if (results.isEmpty()) {
        editor_search::show_results(*ed, {}, search_ranges::find_colour());
        QMessageBox::information(this, tr("Find"), tr("No occurrences found."));
        return;
    }
    editor_search::show_results(*ed, results, search_ranges::find_colour());
    show_status(search_ranges::found_status_text(results.size()), 3000);
}

void EditorMain::_find_again(bool forward)
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    if (ed->_search_results.isEmpty()) {
        const QString selected = ed->textCursor().selectedText();
        if (!selected.isEmpty())
            _find_all(selected);
        return;
    }
    const int count = int(ed->_search_results.size());
    ed->_current_search_index
        = search_ranges::ring_index(ed->_current_search_index, count, forward);
    editor_search::select_result(*ed, ed->_current_search_index);
    show_status(search_ranges::result_status_text(ed->_current_search_index, count), 2000);
}

void EditorMain::edit_replace()
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    bool ok = false;
    const QString find = QInputDialog::getText(
        this, tr("Replace"), tr("Find:"), QLineEdit::Normal, QString(), &ok);
    if (!ok || find.isEmpty())
        return;
    const QString replacement = QInputDialog::getText(
        this, tr("Replace"), tr("Replace with:"), QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    QMessageBox options(QMessageBox::Question,
                        tr("Replace Options"),
                        tr("Match whole words only?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        this);
    options.setInformativeText(tr("If Yes, 'def' will only match 'def' as a complete word, not "
                                  "'define' or 'ifdef'"));
    options.setDefaultButton(QMessageBox::Yes);
    const int choice = options.exec();
    if (choice != QMessageBox::Yes && choice != QMessageBox::No)
        return;
    const auto mode = choice == QMessageBox::Yes ? search_ranges::MatchMode::WholeWord
                                                 : search_ranges::MatchMode::Plain;
    const QString text = document_text::for_search(*ed->document());
    const search_ranges::Ranges occurrences = search_ranges::replace_occurrences(text, find, mode);
    if (occurrences.isEmpty()) {
        QMessageBox::information(this, tr("Replace"), tr("No occurrences found."));
        return;
    }
    const QString preview = search_ranges::replace_preview(text, occurrences);
    if (QMessageBox::question(this,
                              tr("Replace Confirmation"),
                              search_ranges::replace_confirmation_text(occurrences.size(), preview),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const search_ranges::Ranges replaced = editor_search::replace(*ed, occurrences, replacement);
    ed->document()->setModified(true);
    _retitle(ed);
    editor_search::show_results(*ed, replaced, search_ranges::replace_colour());
    QMessageBox::information(
        this, tr("Replace"), search_ranges::replace_done_text(occurrences.size()));
}

void EditorMain::clear_search_highlight()
{
    if (CodeEditor *ed = _current()) {
        ed->clear_search_highlight();
        show_status(tr("Search highlight cleared."), 2000);
    }
}

void EditorMain::clear_all_highlights()
{
    auto *left = qobject_cast<CodeEditor *>(left_tabs->currentWidget());
    auto *right = qobject_cast<CodeEditor *>(right_tabs->currentWidget());
    for (CodeEditor *ed : {left, right}) {
        if (ed)
            ed->clear_search_highlight();
    }
    DiffHighlighter::clear_both(left, right);
    show_status(tr("All highlights cleared (search & compare)."), 2500);
}

// ---------------------------------------------------------------- editing

void EditorMain::edit_undo()
{
    if (CodeEditor *ed = _current())
        ed->undo();
}

void EditorMain::edit_redo()
{
    if (CodeEditor *ed = _current())
        ed->redo();
}

void EditorMain::edit_cut()
{
    if (CodeEditor *ed = _current())
        ed->cut();
}

void EditorMain::edit_copy()
{
    if (CodeEditor *ed = _current())
        ed->copy();
}

void EditorMain::edit_paste()
{
    if (CodeEditor *ed = _current())
        ed->paste();
}

void EditorMain::edit_select_all()
{
    if (CodeEditor *ed = _current())
        ed->selectAll();
}

void EditorMain::edit_delete()
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    QTextCursor cursor = ed->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    ed->setTextCursor(cursor);
}

// ---------------------------------------------------------------- help

void EditorMain::help_about()
{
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

// ---------------------------------------------------------------- appearance

void EditorMain::apply_theme()
{
    setStyleSheet(dark_mode ? appearance::dark_style_sheet() : appearance::light_style_sheet());
    appearance::apply_modes(all_editors(), dark_mode);
}

void EditorMain::toggle_dark_mode()
{
    dark_mode = dark_mode_act->isChecked();
    settings.setValue(QStringLiteral("dark_mode"), dark_mode);
    apply_theme();
    show_status(dark_mode ? tr("Switched to Dark Mode") : tr("Switched to Light Mode"), 2000);
}

void EditorMain::format_toggle_wrap()
{
    word_wrap_on = word_wrap_act->isChecked();
    settings.setValue(QStringLiteral("word_wrap_on"), word_wrap_on);
    appearance::apply_wrap(all_editors(), word_wrap_on);
}

void EditorMain::format_font()
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, ed->font(), this, tr("Choose Font"));
    if (accepted)
        appearance::apply_font(all_editors(), font);
}

void EditorMain::zoom_in()
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    const int size = appearance::zoomed_size(ed->font().pointSize(), true);
    appearance::apply_point_size(all_editors(), size);
    show_status(tr("Font size: %1").arg(size), 2000);
}

void EditorMain::zoom_out()
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    const int size = appearance::zoomed_size(ed->font().pointSize(), false);
    appearance::apply_point_size(all_editors(), size);
    show_status(tr("Font size: %1").arg(size), 2000);
}

void EditorMain::set_code_mode(const QString &name)
{
    CodeEditor *ed = _current();
    if (!ed)
        return;
    ed->set_mode(name.toLower().contains(QLatin1String("python")) ? QStringLiteral("python")
                                                                  : QStringLiteral("plain text"),
                 dark_mode);
    show_status(tr("Mode: %1").arg(name), 2000);
}

// ---------------------------------------------------------------- encodings

void EditorMain::_update_encoding_status(QWidget *widget)
{
    auto *ed = qobject_cast<CodeEditor *>(widget);
    if (!ed)
        return;
    const QString checked = encoding_menu_id(ed->encoding);
    for (const auto &entry : std::as_const(encoding_actions))
        entry.second->setChecked(entry.first == checked);
    encoding_label->setText(encoding_label_text(ed->encoding));
}

void EditorMain::set_encoding(const QString &encoding)
{
    if (CodeEditor *ed = _current()) {
        const QString old = ed->encoding;
        ed->encoding = encoding;
        if (old != encoding) {
            ed->document()->setModified(true);
            _retitle(ed);
            const QString from = old.toUpper();
            const QString to = encoding.toUpper();
            show_status(
                tr("Encoding changed: %1 \u2192 %2. SAVE to convert the file.").arg(from, to),
                6000);
            QMessageBox::information(
                this,
                tr("Encoding Changed"),
                tr("File encoding changed from %1 to %2.\n\nThe file will be CONVERTED and saved "
                   "with %2 encoding when you save.\n\nCurrent encoding: %1\nNew encoding (on "
                   "save): %2")
                    .arg(from, to));
        }
        _update_encoding_status(ed);
    } else {
        default_encoding = encoding;
        settings.setValue(QStringLiteral("default_encoding"), default_encoding);
        show_status(tr("Default encoding for new files set to %1").arg(encoding.toUpper()), 3000);
    }
    for (const auto &entry : std::as_const(encoding_actions))
        entry.second->setChecked(entry.first == encoding);
}

// ---------------------------------------------------------------- command line and hand-off

void EditorMain::_open_path_or_placeholder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        _open_in_tabs(left_tabs, path);
    } else if (!info.exists() && !info.isSymLink()) {
        CodeEditor *ed = _new_tab(left_tabs, QString());
        ed->path = path;
        _retitle(ed);
    }
}

void EditorMain::open_command_line(const QStringList &arguments, const QString &cwd)
{
    for (const QString &argument : arguments)
        _open_path_or_placeholder(handoff::make_absolute(argument, cwd));
}

void EditorMain::receive_handoff(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    for (const QString &path : paths)
        _open_path_or_placeholder(path);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void EditorMain::_critical(const QString &title, const QString &text)
{
    if (_holding_boxes)
        _held_boxes.append({title, text});
    else
        QMessageBox::critical(this, title, text);
}

void EditorMain::release_boxes()
{
    _holding_boxes = false;
    // Taken out first: while a box is open its event loop serves hand-offs, and the boxes they
    // raise show at once.
    const auto boxes = std::exchange(_held_boxes, {});
    for (const auto &box : boxes)
        QMessageBox::critical(this, box.first, box.second);
}

// ---------------------------------------------------------------- documents

CodeEditor *EditorMain::_open_in_tabs(QTabWidget *tabs, const QString &path)
{
    LoadedText loaded = load_text_file(path, default_encoding, memory_free());
    if (!loaded.ok) {
        _critical(tr("Open Error"), loaded.error);
        return nullptr;
    }
    CodeEditor *ed = _new_tab(tabs, std::move(loaded.text));
    ed->path = path;
    ed->encoding = loaded.encoding;
    ed->opened_encoding = loaded.encoding;
    ed->document()->setModified(false);
    ed->set_mode(mode_for_path(path), dark_mode);
    _retitle(ed);
    _last_focused_editor = ed;
    _update_encoding_status(ed);
    if (loaded.encoding != QLatin1String("utf-8") && loaded.encoding != default_encoding)
        show_status(tr("Opened with %1 encoding").arg(loaded.encoding.toUpper()), 4000);
    return ed;
}

void EditorMain::file_open()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("Open"), existing_folder_or_empty(last_open_folder), tr("All Files (*.*)"));
    if (paths.isEmpty())
        return;
    last_open_folder = QFileInfo(paths.first()).absolutePath();
    settings.setValue(QStringLiteral("last_open_folder"), last_open_folder);
    QTabWidget *target = pane_of(_current()) == right_tabs ? right_tabs : left_tabs;
    for (const QString &path : paths)
        _open_in_tabs(target, path);
}

bool EditorMain::_save_widget(CodeEditor *ed)
{
    if (ed->path.isEmpty())
        return _save_as_widget(ed);
    // A file opened with a UTF-16 or UTF-32 mark keeps it while its encoding stays the one
    // detected: other programs may need the mark, and without it this editor could reopen the
    // file as something else.
    const QByteArray keep_mark = ed->encoding == ed->opened_encoding
                                     ? byte_order_mark_of(ed->opened_encoding)
                                     : QByteArray();
    const SavedText saved = save_text_file(
        ed->path, document_text::for_saving(*ed->document()), ed->encoding, keep_mark);
    if (!saved.ok) {
        QMessageBox::critical(
            this, tr("Save Error"), tr("Failed to save file:\n%1").arg(saved.error));
        return false;
    }
    ed->document()->setModified(false);
    _retitle(ed);
    show_status(tr("\u2713 Saved: %1 (%2, %3 bytes)")
                    .arg(QFileInfo(ed->path).fileName(),
                         ed->encoding.toUpper(),
                         QString::number(saved.size)),
                4000);
    return true;
}

bool EditorMain::_save_as_widget(CodeEditor *ed)
{
    const QString untitled = tr("Untitled.txt");
    QString start = untitled;
    if (!ed->path.isEmpty() && QFileInfo(ed->path).isFile())
        start = ed->path;
    else if (!existing_folder_or_empty(last_save_folder).isEmpty())
        start = QDir(last_save_folder).filePath(untitled);
    else if (!existing_folder_or_empty(last_open_folder).isEmpty())
        start = QDir(last_open_folder).filePath(untitled);
    const QString chosen
        = QFileDialog::getSaveFileName(this, tr("Save As"), start, tr("All Files (*.*)"));
    if (chosen.isEmpty())
        return false;
    last_save_folder = QFileInfo(chosen).absolutePath();
    settings.setValue(QStringLiteral("last_save_folder"), last_save_folder);
    ed->path = chosen;
    _retitle(ed);
    return _save_widget(ed);
}

void EditorMain::file_save()
{
    if (CodeEditor *ed = _current()) {
        _save_widget(ed);
        _update_encoding_status(ed);
    }
}

void EditorMain::file_save_as()
{
    if (CodeEditor *ed = _current()) {
        _save_as_widget(ed);
        _update_encoding_status(ed);
    }
}

bool EditorMain::_maybe_save_editor(QWidget *widget)
{
    auto *ed = qobject_cast<CodeEditor *>(widget);
    if (!ed || !ed->document()->isModified())
        return true;
    const QString name = CodeEditor::title_for(ed->path, false);
    const auto answer
        = QMessageBox::question(this,
                                tr("Save Changes?"),
                                tr("\"%1\" has unsaved changes.\n\nSave before closing?").arg(name),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return _save_widget(ed);
    return answer == QMessageBox::Discard;
}

void EditorMain::_close_tab_with_prompt(QTabWidget *tabs, int index)
{
    QWidget *page = tabs->widget(index);
    if (auto *ed = qobject_cast<CodeEditor *>(page))
        _last_focused_editor = ed;
    if (!_maybe_save_editor(page))
        return;
    tabs->removeTab(index);
    if (page)
        page->deleteLater();
}

void EditorMain::file_close_tab()
{
    CodeEditor *ed = _current();
    if (QTabWidget *pane = pane_of(ed))
        _close_tab_with_prompt(pane, pane->indexOf(ed));
}

// ---------------------------------------------------------------- window close

void EditorMain::closeEvent(QCloseEvent *e)
{
    for (CodeEditor *ed : all_editors()) {
        if (!_maybe_save_editor(ed)) {
            e->ignore();
            return;
        }
    }
    _write_settings();
    e->accept();
}

void EditorMain::_write_settings()
{
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState());
    settings.setValue(QStringLiteral("splitter"), splitter->saveState());
    settings.setValue(QStringLiteral("word_wrap_on"), word_wrap_on);
    settings.setValue(QStringLiteral("default_encoding"), default_encoding);
    settings.setValue(QStringLiteral("dark_mode"), dark_mode);
    settings.setValue(QStringLiteral("last_open_folder"), last_open_folder);
    settings.setValue(QStringLiteral("last_save_folder"), last_save_folder);
    settings.sync();
}

// ---------------------------------------------------------------- commands of later subsystems

void EditorMain::file_save_as_pdf()
{
    output_commands::save_as_pdf(this, _current(), status_sink());
}

void EditorMain::file_print()
{
    output_commands::print_document(this, _current());
}

RepairContext EditorMain::_repair_context()
{
    return {this,
            status_sink(),
            [this](CodeEditor *ed) { _retitle(ed); },
            [this](CodeEditor *ed) { _update_encoding_status(ed); },
            memory_free};
}

void EditorMain::fix_garbled_text()
{
    repair_commands::fix_garbled_text(_repair_context(), _current());
}

void EditorMain::remove_artifacts()
{
    repair_commands::remove_artifacts(_repair_context(), _current());
}

void EditorMain::tools_encoding_diagnostics()
{
    repair_commands::encoding_diagnostics(_repair_context(), _current());
}
void EditorMain::compute_hash(const QString &algorithm, bool from_file)
{
    output_commands::compute_hash(
        this, from_file ? nullptr : _current(), algorithm, from_file, status_sink());
}

void EditorMain::syntax_check_current()
{
    python_tools->syntax_check_current();
}

void EditorMain::run_selected_in_console()
{
    python_tools->run_selected_in_console(run_with_syntax_errors);
}

void EditorMain::toggle_run_with_errors(bool checked)
{
    run_with_syntax_errors = checked;
    settings.setValue(QStringLiteral("run_with_syntax_errors"), checked);
    show_status(console_commands::toggle_status(checked), console_commands::toggle_status_ms);
}

void EditorMain::tools_set_status_style(const QString &style_sheet)
{
    status->setStyleSheet(style_sheet);
}
