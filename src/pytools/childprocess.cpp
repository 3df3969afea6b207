// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/childprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace child_process {

// Runs one child process while the caller waits, and collects its exit code and both output
// streams as text. run sets the process up through _prepare, polls it in short waits, and hands it
// to _kill_tree once the deadline or the output limit is passed. Only a child that ends by itself
// has its output decoded and passed through unify_line_breaks; otherwise the result carries a
// failure text and empty outputs.
QString unify_line_breaks(QString text)
{
    // The pairs must go first: replacing each CR first would turn one CR LF into two LF and add an
    // empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

void _prepare(QProcess &process, const ChildRequest &request)
{
    // value(0) yields an empty string for an empty list instead of asserting, so a request without
    // arguments ends as a failed start.
    process.setProgram(request.arguments.value(0));
    process.setArguments(request.arguments.mid(1));
    if (request.environment)
        process.setProcessEnvironment(*request.environment);
    if (!request.working_directory.isEmpty())
        process.setWorkingDirectory(request.working_directory);
#ifdef Q_OS_UNIX
    // Its own process group, so that a time-out can kill what the child started as well.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
#ifdef Q_OS_WIN
    if (!request.native_command_tail.isEmpty()) {
        // Qt appends the native arguments to the quoted ones, so the latter are cleared to keep
        // the command from appearing twice.
        process.setArguments({});
        process.setNativeArguments(request.native_command_tail);
    }
    if (request.no_window) {
        // The flag is added with |= because Qt has already set flags of its own.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
    }
#endif
}

void _kill_tree(QProcess &process)
{
#ifdef Q_OS_UNIX
    // The id is read before the kill, as it is 0 once the process has ended. A negative id
    // addresses the whole group; 0 would address this program's own group, hence the check.
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
    // Waits for the end to be registered, so that the QProcess in run is not destroyed with its
    // child still running.
    process.waitForFinished(-1);
}

} // namespace

ChildResult run(const ChildRequest &request)
{
    ChildResult result;
    QProcess process;
    _prepare(process, request);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.failure = process.errorString();
        return result;
    }
    result.started = true;
    // The output is taken as it comes, in short waits, so that a child that floods a stream is
    // stopped near its limit instead of at its time-out.
    const QDeadlineTimer deadline = request.timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                           : QDeadlineTimer(request.timeout_ms);
    QByteArray output;
    QByteArray error_output;
    while (process.state() != QProcess::NotRunning) {
        // With timeout_ms at 0, its default, the deadline has expired at this first check, so a
        // child still running is killed at once. A negative value never expires.
        if (deadline.hasExpired()) {
            result.timed_out = true;
            break;
        }
        const qint64 left = deadline.remainingTime();
        // remainingTime is -1 for a deadline that never expires, which selects plain 50 ms waits.
        // With 120 ms left the waits are at most 50, 50 and 20.
        process.waitForFinished(int(left < 0 ? 50 : qMin<qint64>(left, 50)));
        output += process.readAllStandardOutput();
        error_output += process.readAllStandardError();
        if (output.size() > request.max_output_bytes
            || error_output.size() > request.max_output_bytes) {
            result.flooded = true;
            break;
        }
    }
    if (result.timed_out || result.flooded) {
        _kill_tree(process);
        const QString command = request.arguments.join(QLatin1Char(' '));
        result.failure
            = result.timed_out
                  ? QCoreApplication::translate("pytools",
                                                "Command '%1' timed out after %2 seconds")
                        .arg(command, QString::number(request.timeout_ms / 1000.0))
                  : QCoreApplication::translate("pytools",
                                                "Command '%1' wrote more than %2 MB of output")
                        .arg(command,
                             QString::number(request.max_output_bytes / (qint64(1024) * 1024)));
        return result;
    }
    // Takes what arrived between the last read and the exit, or everything if the child ended
    // before the loop was entered.
    output += process.readAllStandardOutput();
    error_output += process.readAllStandardError();
    // Decoding waits until all bytes are there, since a multibyte character or a CR LF may be
    // split between two reads.
    result.output = unify_line_breaks(QString::fromLocal8Bit(output));
    // Releases the raw bytes before the second stream is decoded, which lowers the peak memory
    // use.
    output = QByteArray();
    result.error_output = unify_line_breaks(QString::fromLocal8Bit(error_output));
    if (process.exitStatus() == QProcess::CrashExit) {
        // Killed by a signal: no exit status, but like any status not a failure by itself.
        result.exit_code = -1;
        return result;
    }
    result.exit_code = process.exitCode();
    return result;
}

} // namespace child_process
