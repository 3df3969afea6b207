// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/filelookup.h"
#include "pytools/platform.h"

#include <QString>
#include <QStringList>

#include <optional>

// Where pyright and ruff are looked for and the command lines that start them, per platform.
// Everything here is a value in, value out: the runner does the starting.
namespace linter_command_lines {

inline const QString PYRIGHT_EXECUTABLE
    = QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin/pyright");
inline const QString RUFF_EXECUTABLE
    = QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin/ruff");
// The location text that means "run pyright through npx".
inline const QString NPX_PYRIGHT = QStringLiteral("npx:pyright");

// Time-outs of the children, in milliseconds.
struct Timeouts
{
    int npx_probe_ms = 5000;
    int locator_probe_ms = 2000;
    int npx_run_ms = 30000;
    int direct_run_ms = 15000;
    int shell_run_ms = 15000;
};

QString fixed_path(const QString &tool);
// The last discovery step's list: plain paths on macOS, two file-name patterns on Windows
// (to be expanded), nothing elsewhere.
QStringList candidate_patterns(Platform platform, const QString &tool, const QString &home);

QStringList npx_probe_arguments();
QStringList locator_arguments(Platform platform, const QString &tool);
QStringList npx_run_arguments(const QString &file);
// The arguments after the tool's own location.
QStringList direct_arguments(const QString &tool, const QString &file);

// How a located tool is started: through npx, directly from an argument vector with the shell as
// the fallback, or through the shell alone. A Windows batch file (".cmd", ".bat", as npm installs
// pyright) is run by cmd, which re-reads an argument vector as a command line, so "&" or "%NAME%"
// in a file name would act; only the shell line's quoting keeps them literal.
enum class Route { Npx, Direct, ShellOnly };
Route route(Platform platform, const QString &location);

// The direct command as one line for the platform's shell, location and file quoted.
QString shell_command_line(Platform platform,
                           const QString &location,
                           const QString &tool,
                           const QString &file);
// The shell and its arguments that run `command_line`.
QStringList shell_arguments(Platform platform, const QString &command_line);
// What Windows hands to CreateProcess after "cmd.exe": cmd reads its line by its own rules, so
// the line goes verbatim, not requoted argument by argument.
QString windows_shell_tail(const QString &command_line);

// `relative` under `home`, with "\" separators on Windows.
QString home_join(Platform platform, const QString &home, const QString &relative);

// PATH for the npx route: three folders in front on macOS, whether or not they exist; absent
// elsewhere (the environment stays as it is).
std::optional<QString>
npx_path(Platform platform, const QString &home, const QString &previous_path);
// PATH for a direct or shell run: the platform's folders that exist in front, even when none does
// (then PATH begins with the separator); absent on other platforms.
std::optional<QString> widened_path(Platform platform,
                                    const QString &home,
                                    const QString &previous_path,
                                    const FileLookup &files);

// The folder part of `file`, or `current` when it has none.
QString working_directory(Platform platform, const QString &file, const QString &current);
// The last component of a path; on Windows "\" separates components as well as "/".
QString file_name(Platform platform, const QString &path);

} // namespace linter_command_lines
