// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/pythontools.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "pytools/consolecommandlines.h"
#include "pytools/issuesdialog.h"
#include "workspace/commandhost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

// Carries out the two Python commands: checking the current document and running it in a console.
// Both take the target editor and its text from the host, refuse anything not in Python mode, and
// pass through one shared step that runs the linters and shows the runner's notice. The check
// command then reports, tints, moves the cursor and opens the issues table, while the run command
// stops on errors and otherwise goes on to the launcher. Since message boxes let events through,
// the editor is watched by a guarded pointer during a check and dropped if it has gone.
PythonTools::PythonTools(CommandHost &host)
    : _host(host)
{}

// An unmodified document matches its file, so the linters can read that file directly. With
// unsaved edits the file would be out of date, and the empty path makes the runner check the text
// instead.
QString PythonTools::_saved_path(CodeEditor *editor)
{
    if (editor->state().path().isEmpty() || editor->document()->isModified())
        return QString();
    return editor->state().path();
}

// Builds a fresh runner for each call, so changes to `runner_setup` take effect at the next check.
// The box blocks until the user closes it, and the outcome is returned either way for the caller
// to act on.
CheckOutcome PythonTools::_syntax_check_python(const QString &text, const QString &path)
{
    CheckOutcome outcome = LinterRunner(runner_setup).syntax_check_python(text, path);
    if (outcome.notice) {
        if (outcome.notice->kind == RunnerNotice::Kind::Warning)
            QMessageBox::warning(
                _host.dialog_parent(), outcome.notice->title, outcome.notice->text);
        else
            QMessageBox::critical(
                _host.dialog_parent(), outcome.notice->title, outcome.notice->text);
    }
    return outcome;
}

void PythonTools::syntax_check_current()
{
    CodeEditor *editor = _host.target();
    if (!editor) {
        QMessageBox::information(
            _host.dialog_parent(), syntax_check::box_title(), syntax_check::no_document_text());
        return;
    }
    const QString text = document_text::for_saving(*editor->document());
    const QString mode = editor->mode().toLower();
    const QString name = console_command_lines::name_of(editor->state().path());
    // The decision rests on the mode value; the lower-cased mode name only fills in the message.
    if (editor->state().mode() != CodeMode::Python) {
        QMessageBox::information(
            _host.dialog_parent(), syntax_check::box_title(), syntax_check::not_python_text(mode));
        return;
    }
    // The notice box inside the check runs its own event loop, in which the tab can be closed. The
    // pointer turns null when the editor is destroyed, and nothing below may touch the editor
    // then.
    QPointer<CodeEditor> guard(editor);
    const CheckOutcome outcome = _syntax_check_python(text, _saved_path(editor));
    if (!guard)
        return;
    const IssueList &issues = outcome.issues;
    // Neither tool was located, which differs from a tool that was located but gave no reading;
    // that case is handled further down.
    if (issues.isEmpty() && !outcome.pyright && !outcome.ruff) {
        // The runner has said that it found neither; this names what the search path offers.
        const bool pyright
            = syntax_check::locator_finds(runner_setup.platform, QStringLiteral("pyright"));
        const bool ruff
            = syntax_check::locator_finds(runner_setup.platform, QStringLiteral("ruff"));
        QMessageBox::information(
            _host.dialog_parent(),
            syntax_check::box_title(),
            syntax_check::no_issues_text(name, syntax_check::tools_text(pyright, ruff)));
        return;
    }
    // Three results share an empty issue list. If pyright read the file and ruff timed out,
    // `read_by` holds pyright and `failures` holds ruff, so the box names both; with `read_by`
    // empty, it must not claim that the file has no issues.
    if (issues.isEmpty()) {
        const QString tools
            = syntax_check::tools_text(outcome.read_by.contains(QLatin1String("pyright")),
                                       outcome.read_by.contains(QLatin1String("ruff")));
        if (outcome.read_by.isEmpty()) {
            QMessageBox::warning(_host.dialog_parent(),
                                 syntax_check::box_title(),
                                 syntax_check::not_checked_text(name, outcome.failures));
        } else if (!outcome.failures.isEmpty()) {
            QMessageBox::warning(_host.dialog_parent(),
                                 syntax_check::box_title(),
                                 syntax_check::partly_checked_text(name, tools, outcome.failures));
        } else {
            QMessageBox::information(_host.dialog_parent(),
                                     syntax_check::box_title(),
                                     syntax_check::no_issues_text(name, tools));
        }
        return;
    }
    // The tint and the cursor move come before the table because the table is modal and blocks
    // until closed. The issues are sorted by position, so the first one is the topmost.
    _highlight_issue_lines(editor, issues, syntax_check::check_tint);
    _goto_line_in_editor(editor, issues.first().line, issues.first().column);
    _show_issues_table(issues, name);
}

void PythonTools::_highlight_issue_lines(CodeEditor *editor,
                                         const IssueList &issues,
                                         const QColor &colour)
{
    syntax_check::tint_issue_lines(editor->document(), issues, colour);
}

void PythonTools::_goto_line_in_editor(QPlainTextEdit *editor, int line, int column)
{
    // Blocks are the document's lines; findBlockByLineNumber would count wrapped visual lines.
    const QTextBlock block = editor->document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::max(1, column) - 1);
    editor->setTextCursor(cursor);
    editor->centerCursor();
    editor->setFocus(Qt::OtherFocusReason);
}

// Asks the host for the target at the moment of the jump instead of keeping an editor pointer, so
// having no target simply means no jump.
void PythonTools::_goto_line(int line, int column)
{
    if (CodeEditor *editor = _host.target())
        _goto_line_in_editor(editor, line, column);
}

void PythonTools::_show_issues_table(const IssueList &issues, const QString &name)
{
    // The dialog lives on the stack and `exec` returns only when it closes, so its callbacks,
    // which capture this object, go away with it.
    IssuesDialog dialog(issues, name, _host.dialog_parent());
    dialog.on_status = [this](const QString &text, int timeout_ms) {
        _host.show_status(text, timeout_ms);
    };
    dialog.on_goto = [this](int line, int column) {
        _goto_line(line, column);
    };
    dialog.exec();
}

// Returns whether the run may go ahead. Errors stop it, and so does an editor that vanished during
// the check; warnings alone, or a check that no tool could complete, let it continue.
bool PythonTools::_pre_run_check(CodeEditor *editor, const QString &name, const QString &text)
{
    using namespace console_command_lines;
    _host.show_status(checking_status(), checking_status_ms);
    // Paint the message before the window blocks on the linters.
    QCoreApplication::processEvents();

    QPointer<CodeEditor> guard(editor);
    const CheckOutcome outcome = _syntax_check_python(text, _saved_path(editor));
    if (!guard)
        return false;
    const IssueList &issues = outcome.issues;
    // With five issues of which two are errors, only those two are counted, tinted and listed, and
    // the cursor goes to the first of them.
    const IssueList errors = issues::errors_of(issues);
    if (!errors.isEmpty()) {
        _host.show_status(errors_status(errors.size()), errors_status_ms);
        _host.set_status_style(QString::fromLatin1(errors_style));
        _highlight_issue_lines(editor, errors, syntax_check::run_error_tint);
        _goto_line_in_editor(editor, errors.first().line, errors.first().column);
        // This box blocks, so the timer below starts once it is dismissed and the coloured status
        // bar stays for its full time afterwards.
        QMessageBox::warning(
            _host.dialog_parent(), errors_box_title(), errors_box_text(name, errors));
        // Whatever style a later run sets meanwhile, this timer clears it. It holds the host,
        // whose window is its context, not this object, which may be gone by then.
        QTimer::singleShot(timing.errors_style_ms, _host.dialog_parent(), [host = &_host] {
            host->set_status_style(QString());
        });
        return false;
    }
    if (!issues.isEmpty()) {
        _host.show_status(warnings_status(issues.size()), warnings_status_ms);
        _host.set_status_style(QString::fromLatin1(warnings_style));
        // No box is shown here, so the style timer runs while the caller goes on to launch the
        // program.
        QTimer::singleShot(timing.warnings_style_ms, _host.dialog_parent(), [host = &_host] {
            host->set_status_style(QString());
        });
        return true;
    }
    // No tool read the file, so the status must not call it clean, yet the run still proceeds.
    if (outcome.read_by.isEmpty())
        _host.show_status(unchecked_status(), unchecked_status_ms);
    else
        _host.show_status(clean_status(), clean_status_ms);
    return true;
}

void PythonTools::run_selected_in_console(bool run_with_errors)
{
    using namespace console_command_lines;
    QWidget *window = _host.dialog_parent();
    CodeEditor *editor = _host.target();
    if (!editor) {
        QMessageBox::information(
            window, QCoreApplication::translate("pytools", "Run"), no_document_text());
        return;
    }
    const QString mode = editor->mode().toLower();
    const QString text = document_text::for_saving(*editor->document());
    const QString name = name_of(editor->state().path());
    if (editor->state().mode() != CodeMode::Python) {
        QMessageBox::information(
            window, QCoreApplication::translate("pytools", "Run"), not_python_text(mode));
        return;
    }
    if (run_with_errors) {
        _host.show_status(skip_check_status(), skip_check_status_ms);
    } else if (!_pre_run_check(editor, name, text)) {
        return;
    }

    const ConsoleLauncher launcher(launcher_setup);
    const std::optional<QString> interpreter = launcher.find_interpreter();
    // The interpreter is dereferenced below, so a failed search has to end the command here.
    if (!interpreter) {
        QMessageBox::warning(window, python_not_found_title(), python_not_found_text());
        return;
    }
    const LaunchOutcome outcome = launcher.launch(*interpreter, _saved_path(editor), text, name);
    switch (outcome.kind) {
    case LaunchOutcome::Kind::Started:
        _host.show_status(outcome.status, launch_status_ms);
        break;
    case LaunchOutcome::Kind::NoTerminal:
        QMessageBox::warning(window,
                             QCoreApplication::translate("pytools", "Run"),
                             no_terminal_text(*interpreter, outcome.script_path));
        break;
    case LaunchOutcome::Kind::Failed:
        QMessageBox::critical(window, run_error_title(), run_error_text(outcome.error));
        break;
    }
}
