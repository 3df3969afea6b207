// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What to start: an argument vector, never a shell line (a shell is itself an argument vector).
struct ChildRequest
{
    QStringList arguments; // the program first
    int timeout_ms = 0;
    std::optional<QProcessEnvironment> environment; // absent: the program's own
    QString working_directory;                      // empty: the program's own
    // Windows only: the command line given verbatim to CreateProcess instead of quoting
    // `arguments` after the program (cmd parses its line by its own rules).
    QString native_command_tail;
    bool no_window = false; // Windows only: CREATE_NO_WINDOW
    // A child that writes more than this to either stream is killed like one past its time-out:
    // a tool gone wrong must not fill memory until the time-out ends it.
    qint64 max_output_bytes = qint64(256) * 1024 * 1024;
};

// How a finished child went. `started` false means it never ran (not found, not executable);
// `timed_out` means it was killed at its time-out, `flooded` that it was killed for writing more
// than its limit; otherwise it ran to the end with `exit_code`.
struct ChildResult
{
    bool started = false;
    bool timed_out = false;
    bool flooded = false;
    int exit_code = -1;
    QString output; // standard output, platform text encoding, CR LF and lone CR turned into LF
    QString error_output;
    QString failure; // the failure's own description when it did not run to the end

    bool failed() const { return !started || timed_out || flooded; }
};

namespace child_process {

// Blocks until the child ends, its time-out passes or its output passes the limit; a child past
// its time-out or its limit is killed with the processes it started itself (its whole process
// group on Unix), so a hanging `npx` leaves no `node` behind.
ChildResult run(const ChildRequest &request);

// CR LF and lone CR become LF.
QString unify_line_breaks(QString text);

} // namespace child_process
