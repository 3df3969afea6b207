// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/platform.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// How starting a script in a terminal went.
struct LaunchOutcome
{
    enum class Kind {
        Started,    // `status` is the message to show
        NoTerminal, // other platforms only: no terminal program was found
        Failed,     // `error` holds the failure's own description
    };
    Kind kind = Kind::Failed;
    QString script_path; // absolute; empty when it could not be made
    QString status;
    QString error;
    QStringList arguments; // what was started, the program first
};

// Finds a Python interpreter and starts a script with it in a new terminal window that lives on
// its own: a new session on Linux, a new process group on Windows, Terminal through osascript on
// macOS. Nothing is waited for and nothing is removed afterwards: the terminal still needs the
// temporary script and batch file when this returns.
class ConsoleLauncher
{
public:
    struct Setup
    {
        Platform platform = current_platform();
        int probe_timeout_ms = 2000;
    };

    ConsoleLauncher();
    explicit ConsoleLauncher(Setup setup);

    // The first of "python3", "python", "py" whose "--version" answers; absent when none does.
    std::optional<QString> find_interpreter() const;

    // Runs the saved file at `saved_path`, or `text` through a temporary ".py" file when
    // `saved_path` is empty. `name` is what the status message calls the document.
    LaunchOutcome launch(const QString &interpreter,
                         const QString &saved_path,
                         const QString &text,
                         const QString &name) const;

private:
    LaunchOutcome _launch_windows(const QString &interpreter,
                                  LaunchOutcome outcome,
                                  const QProcessEnvironment &environment) const;
    LaunchOutcome _launch_mac(const QString &interpreter,
                              LaunchOutcome outcome,
                              const QProcessEnvironment &environment) const;
    LaunchOutcome _launch_terminal(const QString &interpreter,
                                   LaunchOutcome outcome,
                                   const QProcessEnvironment &environment) const;

    Setup _setup;
};
