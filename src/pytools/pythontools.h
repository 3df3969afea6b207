// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/consolecommandlines.h"
#include "pytools/consolelauncher.h"
#include "pytools/issue.h"
#include "pytools/linterrunner.h"
#include "pytools/syntaxcheck.h"

#include <QColor>
#include <QString>

class CodeEditor;
class CommandHost;
class QPlainTextEdit;

// The Python commands of the main window, Syntax Check Current and Run Selected Tab in Console,
// with their message boxes, tints and the issues table. The window keeps the commands' names and
// hands each to the operation of the same name here.
class PythonTools
{
public:
    // How long the coloured status bar lasts; tests shorten it.
    struct Timing
    {
        int errors_style_ms = console_command_lines::errors_style_ms;
        int warnings_style_ms = console_command_lines::warnings_style_ms;
    };

    explicit PythonTools(CommandHost &host);

    // For tests: platform, progress sink, time-outs and the file system seen by the runner.
    LinterRunner::Setup runner_setup;
    ConsoleLauncher::Setup launcher_setup;
    Timing timing;

    void syntax_check_current();
    // `run_with_errors` is the window's switch: when on, nothing is checked first.
    void run_selected_in_console(bool run_with_errors);

    // The linter runner with its message boxes; an empty `path` checks `text`. Besides the
    // issues, the outcome tells which tools read the file and why the others did not.
    CheckOutcome _syntax_check_python(const QString &text, const QString &path);
    void _highlight_issue_lines(CodeEditor *editor,
                                const IssueList &issues,
                                const QColor &colour = syntax_check::check_tint);
    // Does nothing when the line is beyond the document's end.
    void _goto_line_in_editor(QPlainTextEdit *editor, int line, int column = 1);
    void _goto_line(int line, int column = 1);
    // Runs the modal table; returns when it closes.
    void _show_issues_table(const IssueList &issues, const QString &name);

private:
    // The path to check or run from: the saved file when the document is unmodified, else empty.
    static QString _saved_path(CodeEditor *editor);
    bool _pre_run_check(CodeEditor *editor, const QString &name, const QString &text);

    CommandHost &_host;
};
