// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/consolelauncher.h"

#include "pytools/childprocess.h"
#include "pytools/consolecommandlines.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Starts a Python script in a terminal window that outlives the call. launch() settles on a script
// path, either the saved file or text written to a kept temporary file, then fills in the status
// message and hands the partly filled outcome to one helper per platform. The helper turns the
// path into an argument list and starts it detached, so the result tells whether the terminal side
// was started, not how the script ended. find_interpreter() stands apart: launch() takes the
// interpreter as a parameter and does not probe for one.
struct WrittenFile
{
    QString path;
    QString error;
};

// Kept after the call: the terminal reads it later.
WrittenFile _write_kept_temporary(const QString &suffix, const QByteArray &bytes)
{
    // Qt fills in the XXXXXX with characters that make the name unique. The suffix follows it so
    // that the extension survives, as in "tmpAbCdEf.py".
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open())
        return {QString(), file.errorString()};
    // The flush pushes Qt's buffer out, so a full disk shows up here as a failure instead of going
    // unnoticed at close.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before remove(), which may replace the error text.
        const QString error = file.errorString();
        // Auto-removal is off, so a half-written file would stay behind without this.
        file.remove();
        return {QString(), error};
    }
    file.close();
    return {QFileInfo(file.fileName()).absoluteFilePath(), QString()};
}

QString _native(Platform platform, QString path)
{
    // Qt gives paths with "/" everywhere: "C:/Temp/a.py" becomes "C:\Temp\a.py". Elsewhere a
    // backslash can be part of a file name, so the path is left alone.
    if (platform == Platform::Windows)
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

// Starts without waiting; a new session on Unix comes from QProcess's own detaching (it calls
// setsid() between its two forks).
bool _start_detached(const QStringList &arguments,
                     const QProcessEnvironment &environment,
                     bool new_process_group,
                     QString &error)
{
    QProcess process;
    // The list must not be empty: its first entry is the program.
    process.setProgram(arguments.first());
    process.setArguments(arguments.mid(1));
    process.setProcessEnvironment(environment);
#ifdef Q_OS_WIN
    if (new_process_group) {
        process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
            // Or-ed in, so the flags QProcess has already chosen stay set.
            args->flags |= CREATE_NEW_PROCESS_GROUP;
        });
    }
#else
    Q_UNUSED(new_process_group)
#endif
    if (process.startDetached())
        return true;
    // Written only on failure; after a successful start the caller's string is unchanged.
    error = process.errorString();
    return false;
}

} // namespace

ConsoleLauncher::ConsoleLauncher()
    : ConsoleLauncher(Setup())
{}

ConsoleLauncher::ConsoleLauncher(Setup setup)
    : _setup(setup)
{}

std::optional<QString> ConsoleLauncher::find_interpreter() const
{
    // Candidates are probed one after another and the first accepted one wins. The caller waits
    // meanwhile: with the default 2000 ms, three silent candidates take about six seconds.
    for (const QString &interpreter : console_command_lines::interpreter_candidates()) {
        ChildRequest request;
        request.arguments = console_command_lines::probe_arguments(interpreter);
        request.timeout_ms = _setup.probe_timeout_ms;
        request.no_window = true;
        if (console_command_lines::probe_accepted(child_process::run(request)))
            return interpreter;
    }
    return std::nullopt;
}

LaunchOutcome ConsoleLauncher::launch(const QString &interpreter,
                                      const QString &saved_path,
                                      const QString &text,
                                      const QString &name) const
{
    // Starts out with the kind Failed, so an early return only has to supply the error.
    LaunchOutcome outcome;
    QString script;
    if (!saved_path.isEmpty()) {
        script = console_command_lines::absolute_script_path(
            _setup.platform, saved_path, QDir::currentPath());
    } else {
        QString content = text;
        // Expects lines that end in a bare "\n"; the file is written as bytes, so no other step
        // converts them.
        if (_setup.platform == Platform::Windows)
            content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        const WrittenFile written = _write_kept_temporary(QStringLiteral(".py"), content.toUtf8());
        if (written.path.isEmpty()) {
            outcome.error = written.error;
            return outcome;
        }
        script = _native(_setup.platform, written.path);
    }
    // Must be set before the platform helpers run, since each builds its command from
    // outcome.script_path.
    outcome.script_path = console_command_lines::without_trailing_separators(script);

    const QProcessEnvironment environment
        = console_command_lines::child_environment(QProcessEnvironment::systemEnvironment());
    // Filled in before anything has started, so it holds good only once the kind is Started.
    outcome.status = console_command_lines::launch_status(_setup.platform, name);
    switch (_setup.platform) {
    case Platform::Windows:
        return _launch_windows(interpreter, outcome, environment);
    case Platform::MacOS:
        return _launch_mac(interpreter, outcome, environment);
    case Platform::Other:
        break;
    }
    return _launch_terminal(interpreter, outcome, environment);
}

LaunchOutcome ConsoleLauncher::_launch_windows(const QString &interpreter,
                                               LaunchOutcome outcome,
                                               const QProcessEnvironment &environment) const
{
    // Text that was never saved leaves two kept files on this route, the ".py" script and this
    // batch file that runs it.
    const WrittenFile batch = _write_kept_temporary(
        QStringLiteral(".bat"),
        console_command_lines::windows_batch_bytes(
            console_command_lines::windows_batch_lines(interpreter, outcome.script_path)));
    if (batch.path.isEmpty()) {
        outcome.kind = LaunchOutcome::Kind::Failed;
        outcome.error = batch.error;
        return outcome;
    }
    outcome.arguments
        = console_command_lines::windows_launch_arguments(_native(_setup.platform, batch.path));
    // On failure the kind is still the Failed that launch() began with, and the error has just
    // been filled in.
    if (!_start_detached(outcome.arguments, environment, true, outcome.error))
        return outcome;
    outcome.kind = LaunchOutcome::Kind::Started;
    return outcome;
}

LaunchOutcome ConsoleLauncher::_launch_mac(const QString &interpreter,
                                           LaunchOutcome outcome,
                                           const QProcessEnvironment &environment) const
{
    // Built from the inside out: shell command, then the script around it, then the argument list.
    // Started therefore means that the outer program was launched, not that the inner command
    // worked.
    outcome.arguments
        = console_command_lines::mac_launch_arguments(console_command_lines::mac_script(
            console_command_lines::mac_command(interpreter, outcome.script_path)));
    if (!_start_detached(outcome.arguments, environment, false, outcome.error))
        return outcome;
    outcome.kind = LaunchOutcome::Kind::Started;
    return outcome;
}

LaunchOutcome ConsoleLauncher::_launch_terminal(const QString &interpreter,
                                                LaunchOutcome outcome,
                                                const QProcessEnvironment &environment) const
{
    const QString command = console_command_lines::posix_command(interpreter, outcome.script_path);
    // findExecutable() falls back to this process's own PATH when given an empty list, so the loop
    // tests for that first; an empty PATH ends as NoTerminal.
    const QStringList search_path
        = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QStringList &arguments : console_command_lines::terminal_commands(command)) {
        // A terminal that is not installed is skipped; one that is but will not start is a
        // failure the user hears about.
        if (search_path.isEmpty()
            || QStandardPaths::findExecutable(arguments.first(), search_path).isEmpty()) {
            continue;
        }
        outcome.arguments = arguments;
        // Only the first terminal found gets a chance; a failed start does not move on to the next
        // one.
        if (!_start_detached(arguments, environment, false, outcome.error)) {
            outcome.kind = LaunchOutcome::Kind::Failed;
            return outcome;
        }
        outcome.kind = LaunchOutcome::Kind::Started;
        return outcome;
    }
    outcome.kind = LaunchOutcome::Kind::NoTerminal;
    outcome.arguments.clear();
    // Drops the message launch() prepared, as nothing was started.
    outcome.status.clear();
    return outcome;
}
