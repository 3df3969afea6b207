// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"
#include "workspace/commandhost.h"
#include "workspace/settings.h"

#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ActionTable;
class AppearanceCommands;
class CodeEditor;
class CompareCommands;
class DocumentCommands;
class EditCommands;
class LargeFileCommands;
class OutputCommands;
class PythonTools;
class QAction;
class QLabel;
class RecoveryCommands;
class RecoveryKeeper;
class RepairCommands;
class SearchCommands;
class Workspace;

// The one main window. It composes the workspace, the action table and the command classes,
// and its commands, named after their menus, hand the work to the class beside their engine.
class EditorMain : public QMainWindow, public CommandHost
{
    Q_OBJECT
public:
    EditorMain();
    ~EditorMain() override;

    // --- CommandHost
    QWidget *dialog_parent() override { return this; }
    Workspace &workspace() override { return *_workspace; }
    CodeEditor *target() override;
    void show_status(const QString &message, int timeout_ms) override;
    void set_status_style(const QString &style_sheet) override;
    void show_status_widget(QWidget *widget) override;
    Settings &settings() override { return _settings; }
    void save_setting(Settings::Key key) override;
    std::optional<qint64> memory_free() override { return _memory_free(); }
    bool offer_save(CodeEditor *ed) override;
    void show_encoding(const QString &encoding) override;

    // True, with "still loading" on the status bar, while the target's file is still loading:
    // the commands that read or change a document then do nothing.
    bool refuse_while_loading();
    // True when the target is a large-file view and it took the command of row `id` (`text`
    // its menu text), done or refused.
    bool divert_to_view(const char *id, const QString &text);

    // An action of the table by its id ("save_as_pdf_act", "encoding:utf-8", "mode:Python").
    QAction *action(const QString &id) const;
    QLabel *encoding_label() const { return _encoding_label; }
    // Beside the encoding: the line endings of the target's file ("LF", "CRLF", "CR", "Mixed").
    QLabel *line_ending_label() const { return _line_ending_label; }
    // The free memory that opening, comparing and Fix Garbled Text check a file against.
    void set_memory_free(std::function<std::optional<qint64>()> figure);

    DocumentCommands &documents() { return *_documents; }
    SearchCommands &search() { return *_search; }
    CompareCommands &compare() { return *_compare; }
    RepairCommands &repair() { return *_repair; }
    OutputCommands &output() { return *_output; }
    LargeFileCommands &large_files() { return *_large; }
    PythonTools &python_tools() { return *_python_tools; }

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
    void edit_go_to_line();
    void edit_find();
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
    void set_line_ending(LineEnding style);
    void toggle_keep_line_endings();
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
    void toggle_compare_option(Settings::Key key);
    void next_difference();
    void previous_difference();

    // --- command line and hand-off
    // The first instance's own arguments: files open, missing paths get an empty tab.
    void open_command_line(const QStringList &arguments, const QString &cwd);
    // Paths handed over by a second launch; the window comes to the front.
    void receive_handoff(const QStringList &paths);
    // While held, the error boxes that opening files raises wait instead of showing;
    // release_boxes() shows them in the order they arose. Start-up holds them while its splash,
    // which stays on top of every window, still shows: a box under it looks like a hang.
    void hold_boxes();
    void release_boxes();

    // --- recovery after a crash
    // True when runs that did not end normally left backups; they are this run's to answer.
    // A long reading shows its progress over `progress_parent` (null: this window).
    bool find_left_work(QWidget *progress_parent = nullptr);
    // The "Recover Unsaved Work" question about them.
    void offer_left_work();
    RecoveryKeeper &recovery_keeper() { return *_keeper; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void _show_encoding(CodeEditor *ed);
    void _check_encoding(const QString &encoding);
    void _show_line_endings(CodeEditor *ed);
    void _fit_to_screen();

    QSettings _store;
    Settings _settings;
    std::function<std::optional<qint64>()> _memory_free;
    QLabel *_encoding_label = nullptr;
    QLabel *_backup_warning = nullptr;
    QLabel *_line_ending_label = nullptr;
    bool _shown_once = false;
    Workspace *_workspace = nullptr;
    std::unique_ptr<ActionTable> _actions;
    std::unique_ptr<DocumentCommands> _documents;
    std::unique_ptr<LargeFileCommands> _large;
    std::unique_ptr<EditCommands> _edit;
    std::unique_ptr<SearchCommands> _search;
    std::unique_ptr<CompareCommands> _compare;
    std::unique_ptr<AppearanceCommands> _appearance;
    std::unique_ptr<RepairCommands> _repair;
    std::unique_ptr<OutputCommands> _output;
    std::unique_ptr<PythonTools> _python_tools;
    std::unique_ptr<RecoveryKeeper> _keeper;
    std::unique_ptr<RecoveryCommands> _recovery;
};
