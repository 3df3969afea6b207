// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/childprocess.h"
#include "pytools/issue.h"
#include "pytools/platform.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The pieces of running a script in a new terminal window: interpreter probes, the child's
// environment, each platform's command lines and files, and the texts the user sees.
namespace console_command_lines {

inline constexpr int probe_timeout_ms = 2000;
inline constexpr unsigned long create_no_window = 0x08000000;
inline constexpr unsigned long create_new_process_group = 0x00000200;

// Probed in this order; the first accepted is used by name.
QStringList interpreter_candidates();
QStringList probe_arguments(const QString &interpreter);
// Exit status 0 and "python" somewhere in either output, in any letter case.
bool probe_accepted(const ChildResult &probe);

// The program's environment without Qt's plugin and scaling variables (they would steer a Qt
// program in the terminal), and with unbuffered Python output.
QProcessEnvironment child_environment(const QProcessEnvironment &base);

// A saved file's path made absolute against `current` and normalised, "\" separated on Windows.
QString absolute_script_path(Platform platform, const QString &path, const QString &current);
// Trailing "/" and "\" removed.
QString without_trailing_separators(QString path);

// Other platforms: the bash command and, for each terminal in the order tried, its argument
// vector (the terminal's prefix, then "bash", "-c", the command).
QString posix_command(const QString &interpreter, const QString &script_path);
QStringList terminal_programs();
QList<QStringList> terminal_commands(const QString &command);

// macOS: the shell command, escaped into an AppleScript string for Terminal.
QString mac_command(const QString &interpreter, const QString &script_path);
QString applescript_escape(const QString &text);
QString mac_script(const QString &command);
QStringList mac_launch_arguments(const QString &script);

// Windows: the batch file's lines, its bytes (UTF-8 without a byte-order mark, CR LF line
// breaks), and the command that opens a console window running it. The code page is switched
// to UTF-8 before the line that names the script, because cmd reads each line of a batch file
// in the console's code page; "%" in the script path is doubled because a batch file expands
// "%NAME%" even between double quotes.
QStringList windows_batch_lines(const QString &interpreter, const QString &script_path);
QByteArray windows_batch_bytes(const QStringList &lines);
QStringList windows_launch_arguments(const QString &batch_path);

// Texts of the command.
QString name_of(const QString &path); // last path component, or "Untitled"
QString not_python_text(const QString &mode);
QString no_document_text();
QString skip_check_status();
QString checking_status();
QString errors_status(qsizetype errors);
QString warnings_status(qsizetype warnings);
QString clean_status();
// No linter read the script, so nothing is known about its errors.
QString unchecked_status();
QString errors_box_title();
QString errors_box_text(const QString &name, const IssueList &errors);
QString python_not_found_title();
QString python_not_found_text();
QString no_terminal_text(const QString &interpreter, const QString &script_path);
QString run_error_title();
QString run_error_text(const QString &error);
QString launch_status(Platform platform, const QString &name);
QString toggle_status(bool checked);

// Status time-outs in milliseconds.
inline constexpr int skip_check_status_ms = 3000;
inline constexpr int checking_status_ms = 2000;
inline constexpr int errors_status_ms = 10000;
inline constexpr int warnings_status_ms = 5000;
inline constexpr int clean_status_ms = 2000;
inline constexpr int unchecked_status_ms = 3000;
inline constexpr int launch_status_ms = 3000;
inline constexpr int toggle_status_ms = 3000;
// How long the coloured status bar stays after the errors box closes, or after a run with
// warnings starts.
inline constexpr int errors_style_ms = 10000;
inline constexpr int warnings_style_ms = 5000;

inline constexpr const char *errors_style
    = "QStatusBar { background-color: #4a0000; color: #ff6666; }";
inline constexpr const char *warnings_style
    = "QStatusBar { background-color: #4a4a00; color: #ffff66; }";

} // namespace console_command_lines
