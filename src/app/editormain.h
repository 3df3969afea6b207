// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "compare/panehost.h"
#include "documents/memorybudget.h"
#include "editor/editorhost.h"
#include "pytools/pytoolshost.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CodeEditor;
class PythonTools;
struct RepairContext;
class QAction;
class QActionGroup;
class QLabel;
class QSplitter;
class QStatusBar;
class QTabWidget;

// The one main window: two panes of document tabs, the status bar, the settings and the commands.
// Each command picks its target editor and hands the work to its subsystem.
class EditorMain : public QMainWindow, public EditorHost, public PaneHost, public PyToolsHost
{
    Q_OBJECT
public:
    EditorMain();
    ~EditorMain() override;

    // --- target editor, tabs and titles
    CodeEditor *_current();
    // Takes the text by value and lets it go once the document holds its own copy, so that
    // opening a large file never keeps two copies alive while the editor lays itself out.
    CodeEditor *_new_tab(QTabWidget *tabs, QString text = QString());
    void _retitle(CodeEditor *ed);
    void _set_last_editor_from_tabs(QTabWidget *tabs);
    // Editors of the left pane, then of the right pane, each in tab order.
    QList<CodeEditor *> all_editors() const;
    // The pane that has `ed` as a tab page, or null.
    QTabWidget *pane_of(const CodeEditor *ed) const;
    void show_status(const QString &message, int timeout_ms);
    // show_status as a callable for the subsystems' commands.
    std::function<void(const QString &, int)> status_sink();

    // --- EditorHost
    void set_last_focused_editor(CodeEditor *ed) override;
    void _update_encoding_status(QWidget *ed) override;
    QList<QTabWidget *> panes() const override;
    QList<QAction *> editor_context_actions() const override;

    // --- PaneHost
    QTabWidget *left_pane() const override { return left_tabs; }
    QTabWidget *right_pane() const override { return right_tabs; }
    void page_became_target(QWidget *page) override;
    void compare_switch_on() override;

    // --- PyToolsHost
    QWidget *tools_window() override { return this; }
    CodeEditor *tools_target_editor() override { return _current(); }
    void tools_show_status(const QString &text, int timeout_ms) override
    {
        show_status(text, timeout_ms);
    }
    void tools_set_status_style(const QString &style_sheet) override;

    // --- panes
    void _move_tab_between(QTabWidget *source,
                           QTabWidget *destination,
                           int index,
                           bool auto_compare = false);
    void _tabbar_menu(QTabWidget *pane, const QString &side, const QPoint &point);

    // --- commands (named after their menu)
    void file_new();
    void file_open();
    void file_save();
    void file_save_as();
    void file_save_as_pdf();
    void file_print();
    void file_close_tab();
    void edit_undo();
    void edit_redo();
    void edit_cut();
    void edit_copy();
    void edit_paste();
    void edit_delete();
    void edit_select_all();
    void edit_find();
    void _find_again(bool forward);
    void _find_all(const QString &text);
    void edit_replace();
    void clear_search_highlight();
    void clear_all_highlights();
    void move_tab_left();
    void move_tab_right();
    void format_toggle_wrap();
    void format_font();
    void zoom_in();
    void zoom_out();
    void toggle_dark_mode();
    void apply_theme();
    void set_encoding(const QString &encoding);
    void fix_garbled_text();
    void remove_artifacts();
    void help_about();
    void help_user_guide();
    void compute_hash(const QString &algorithm, bool from_file);
    void syntax_check_current();
    void run_selected_in_console();
    void toggle_run_with_errors(bool checked);
    void tools_encoding_diagnostics();
    void set_code_mode(const QString &name);
    void toggle_compare();
    void compare_with_file();
    void compare_with_open_tab_picker();
    void run_compare();

    // --- command line and hand-off
    // The first instance's own arguments: files open, missing paths get an empty tab.
    void open_command_line(const QStringList &arguments, const QString &cwd);
    // Paths handed over by a second launch; the window comes to the front.
    void receive_handoff(const QStringList &paths);
    // While held, the error boxes that opening files raises wait instead of showing;
    // release_boxes() shows them in the order they arose. Start-up holds them while its splash,
    // which stays on top of every window, still shows: a box under it looks like a hang.
    void hold_boxes() { _holding_boxes = true; }
    void release_boxes();

    // --- documents
    CodeEditor *_open_in_tabs(QTabWidget *tabs, const QString &path);
    bool _save_widget(CodeEditor *ed);
    bool _save_as_widget(CodeEditor *ed);
    bool _maybe_save_editor(QWidget *ed);
    void _close_tab_with_prompt(QTabWidget *tabs, int index);

    // --- fields
    QSettings settings;
    bool word_wrap_on = false;
    QString default_encoding;
    bool dark_mode = false;
    QString last_open_folder;
    QString last_save_folder;
    bool run_with_syntax_errors = false;
    QString mode = QStringLiteral("Mono");
    QPointer<CodeEditor> _last_focused_editor;
    // The free memory that opening, comparing and Fix Garbled Text check a file against; tests
    // put a figure here.
    std::function<std::optional<qint64>()> memory_free = memory_budget::available;

    QStatusBar *status = nullptr;
    QLabel *encoding_label = nullptr;
    QSplitter *splitter = nullptr;
    QTabWidget *left_tabs = nullptr;
    QTabWidget *right_tabs = nullptr;

    QAction *new_act = nullptr;
    QAction *open_act = nullptr;
    QAction *save_act = nullptr;
    QAction *save_as_act = nullptr;
    QAction *save_as_pdf_act = nullptr;
    QAction *print_act = nullptr;
    QAction *close_tab_act = nullptr;
    QAction *exit_act = nullptr;
    QAction *undo_act = nullptr;
    QAction *redo_act = nullptr;
    QAction *cut_act = nullptr;
    QAction *copy_act = nullptr;
    QAction *paste_act = nullptr;
    QAction *delete_act = nullptr;
    QAction *select_all_act = nullptr;
    QAction *find_act = nullptr;
    QAction *find_next_act = nullptr;
    QAction *find_prev_act = nullptr;
    QAction *replace_act = nullptr;
    QAction *clear_search_highlight_act = nullptr;
    QAction *clear_all_highlights_act = nullptr;
    QAction *move_tab_left_act = nullptr;
    QAction *move_tab_right_act = nullptr;
    QAction *word_wrap_act = nullptr;
    QAction *font_act = nullptr;
    QAction *zoom_in_act = nullptr;
    QAction *zoom_out_act = nullptr;
    QAction *dark_mode_act = nullptr;
    QAction *reopen_encoding_act = nullptr;
    QAction *fix_garbled_act = nullptr;
    QAction *remove_artifacts_act = nullptr;
    QAction *about_act = nullptr;
    QAction *help_act = nullptr;
    QAction *hash_md5_act = nullptr;
    QAction *hash_sha1_act = nullptr;
    QAction *hash_sha256_act = nullptr;
    QAction *hash_sha512_act = nullptr;
    QAction *hash_file_md5_act = nullptr;
    QAction *hash_file_sha1_act = nullptr;
    QAction *hash_file_sha256_act = nullptr;
    QAction *hash_file_sha512_act = nullptr;
    QAction *syntax_check_act = nullptr;
    QAction *run_console_act = nullptr;
    QAction *run_with_errors_act = nullptr;
    QAction *encoding_diagnostics_act = nullptr;
    QAction *compare_toggle_act = nullptr;
    QAction *compare_file_act = nullptr;
    QAction *compare_with_tab_act = nullptr;
    QAction *compare_run_act = nullptr;

    QActionGroup *encoding_group = nullptr;
    QList<QPair<QString, QAction *>> encoding_actions; // identifier -> action, menu order
    QActionGroup *mode_group = nullptr;
    QList<QPair<QString, QAction *>> mode_actions; // mode name -> action, LANG_MODES order
    bool _menus_built = false;
    bool _holding_boxes = false;
    QList<QPair<QString, QString>> _held_boxes; // title, text
    std::unique_ptr<PythonTools> python_tools;
    // Builds the nine menus once; a second call adds nothing.
    void _create_menus();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void _build_ui();
    void _create_actions();
    void _setup_tabbar_context_menus();
    void _write_settings();
    void _open_path_or_placeholder(const QString &path);
    void _critical(const QString &title, const QString &text);
    RepairContext _repair_context();
    QAction *
    _action(const QString &text, const QKeySequence &shortcut, void (EditorMain::*handler)());
};
