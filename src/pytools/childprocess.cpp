// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/childprocess.h"

#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace child_process {

QString unify_line_breaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

void _prepare(QProcess &process, const ChildRequest &request)
{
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
        process.setArguments({});
        process.setNativeArguments(request.native_command_tail);
    }
    if (request.no_window) {
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
    }
#endif
}

void _kill_tree(QProcess &process)
{
#ifdef Q_OS_UNIX
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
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
    if (!process.waitForFinished(request.timeout_ms)) {
        if (process.state() != QProcess::NotRunning) {
            _kill_tree(process);
            result.timed_out = true;
            result.failure = QStringLiteral("Command '%1' timed out after %2 seconds")
                                 .arg(request.arguments.join(QLatin1Char(' ')))
                                 .arg(request.timeout_ms / 1000.0);
        }
    }
    result.output = unify_line_breaks(QString::fromLocal8Bit(process.readAllStandardOutput()));
    result.error_output = unify_line_breaks(QString::fromLocal8Bit(process.readAllStandardError()));
    if (result.timed_out)
        return result;
    if (process.exitStatus() == QProcess::CrashExit) {
        // Killed by a signal: no exit status, but like any status not a failure by itself.
        result.exit_code = -1;
        return result;
    }
    result.exit_code = process.exitCode();
    return result;
}

} // namespace child_process
