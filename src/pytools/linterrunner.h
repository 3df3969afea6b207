// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/childprocess.h"
#include "pytools/filelookup.h"
#include "pytools/issue.h"
#include "pytools/lintercommandlines.h"
#include "pytools/platform.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

// Where discovery found a tool: a path, or for pyright "npx:pyright"; absent when not found.
using ToolLocation = std::optional<QString>;

// What a run of one tool gave: the text to read as JSON and the error text; either may be absent.
struct ToolOutput
{
    std::optional<QString> text;
    std::optional<QString> error_text;
    // Why no text came, in words that follow "Not checked with {tool}: "; empty when text came.
    QString failure;
};

// A tool that was found but did not read the file, and why.
struct ToolFailure
{
    QString tool; // "pyright" or "ruff"
    QString reason;

    friend bool operator==(const ToolFailure &, const ToolFailure &) = default;
};

// A message box the caller owes the user after a check.
struct RunnerNotice
{
    enum class Kind { Warning, Critical };
    Kind kind = Kind::Warning;
    QString title;
    QString text;
};

struct CheckOutcome
{
    IssueList issues; // sorted by position; empty when nothing was found or nothing could run
    std::optional<RunnerNotice> notice;
    ToolLocation pyright;
    ToolLocation ruff;
    // The tools whose output was read whole, in the order they ran. Empty issues with no tool
    // here mean that nothing was checked, not that nothing was found.
    QStringList read_by;
    // The tools that were found but gave no reading, in the order they ran.
    QList<ToolFailure> failures;
};

// Checks one Python file with pyright and ruff: finds them, runs them one after the other on the
// GUI thread (each child bounded by its time-out), reads their JSON and writes a progress line
// for every step. Holds no state between calls: every check discovers the tools afresh.
class LinterRunner
{
public:
    using Progress = std::function<void(const QString &line)>;

    struct Setup
    {
        Platform platform = current_platform();
        QString home; // empty: the user's home folder
        // Unset members ask the real file system.
        FileLookup files;
        // Receives each progress line without its line break; unset: standard error.
        Progress progress;
        linter_command_lines::Timeouts timeouts;
        // A tool run that writes more than this to either stream is stopped and counts as failed.
        qint64 max_output_bytes = ChildRequest().max_output_bytes;
    };

    LinterRunner();
    explicit LinterRunner(Setup setup);

    ToolLocation find_tool_aggressive(const QString &tool) const;
    ToolOutput
    run_tool_aggressive(const QString &location, const QString &tool, const QString &file) const;
    // An empty `path` checks `text` through a temporary ".py" file, removed afterwards; otherwise
    // the file at `path` is checked as given (not made absolute) and `text` is not used.
    CheckOutcome syntax_check_python(const QString &text, const QString &path) const;

    // Writes one line to standard error; dropped quietly when there is none.
    static void write_to_standard_error(const QString &line);

private:
    void _say(const QString &line) const;
    ToolOutput _run_npx(const QString &file) const;
    ToolOutput _run_direct(const QString &location, const QString &tool, const QString &file) const;
    ToolOutput _run_shell(const QString &location,
                          const QString &tool,
                          const QString &file,
                          const QProcessEnvironment &environment,
                          const QString &working_directory) const;
    // Each returns why the text could not be read whole, or empty text.
    QString _read_pyright(const QString &text, const QString &file, IssueList &issues) const;
    QString _read_ruff(const QString &text, IssueList &issues) const;

    Setup _setup;
};
