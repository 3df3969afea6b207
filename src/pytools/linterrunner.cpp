// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/linterrunner.h"

#include "pytools/childprocess.h"
#include "pytools/linterjson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// Checks Python code with pyright and ruff and merges their findings into one sorted list.
// syntax_check_python() locates both tools, writes text without a path to a temporary file, runs
// each located tool in turn and reads its JSON, noting for each whether it was read or why not. A
// run goes through npx, through the shell alone for Windows batch files, or directly with the
// shell as fallback. Text output decides whether a run succeeded, not the exit status. The methods
// block while children run, and share only the setup that the constructor completes.
QString _shown(const ToolLocation &location)
{
    return location.value_or(QStringLiteral("None"));
}

// Counts a character outside the basic plane once, where QString::size() would count its two
// surrogates.
qsizetype _code_points(const QString &text)
{
    return text.toUcs4().size();
}

// The first `count` code points, never half of a surrogate pair.
QString _first(const QString &text, qsizetype count)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    // Both types hold 32-bit units here; the cast only gives fromUcs4() the pointer type it takes.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), count);
}

QString _tool_path(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("PATH"));
}

// The default limit is read from a fresh ChildRequest, so the probes, which pass none, keep the
// struct's own value.
ChildRequest _request(const QStringList &arguments,
                      int timeout_ms,
                      const std::optional<QProcessEnvironment> &environment = std::nullopt,
                      const QString &working_directory = QString(),
                      qint64 max_output_bytes = ChildRequest().max_output_bytes)
{
    ChildRequest request;
    request.max_output_bytes = max_output_bytes;
    request.arguments = arguments;
    request.timeout_ms = timeout_ms;
    request.environment = environment;
    request.working_directory = working_directory;
    return request;
}

// Why a run gave no text: the child never ran, was stopped, or ended without writing any.
QString _failure_reason(const ChildResult &run, int timeout_ms, qint64 max_output_bytes)
{
    // The order matters: the exit code is looked at only after the cases in which the child did
    // not end by itself.
    if (!run.started)
        return QCoreApplication::translate("pytools", "it could not be started (%1)")
            .arg(run.failure);
    // Divided as a floating-point number, so 2500 ms reads as 2.5 seconds, not 2.
    if (run.timed_out)
        return QCoreApplication::translate("pytools", "it did not finish within %1 seconds")
            .arg(timeout_ms / 1000.0);
    if (run.flooded)
        return QCoreApplication::translate("pytools",
                                           "it was stopped for writing more than %1 MB of output")
            .arg(max_output_bytes / (qint64(1024) * 1024));
    // A negative code is this program's sign for a crash; zero and above are shown as the exit
    // status.
    if (run.exit_code < 0)
        return QCoreApplication::translate("pytools", "it crashed without output");
    return QCoreApplication::translate("pytools", "it ended with exit status %1 without output")
        .arg(run.exit_code);
}

// An empty path means failure, with the reason in `error`.
struct TemporaryScript
{
    QString path;
    QString error;
};

// Text mode: line breaks are the platform's own in the file.
TemporaryScript _write_temporary(Platform platform, const QString &text)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.py"));
    // The linters open the file by name after this object is gone. Removing it falls to
    // syntax_check_python().
    file.setAutoRemove(false);
    if (!file.open())
        return {QString(), file.errorString()};
    QString content = text;
    // The file is opened without text conversion, so the line breaks have to be changed by hand.
    if (platform == Platform::Windows)
        content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before remove(), which may replace the error text.
        const QString error = file.errorString();
        file.remove();
        return {QString(), error};
    }
    // Lets go of the handle before the linters open the file by name.
    file.close();
    QString path = file.fileName();
    if (platform == Platform::Windows)
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return {path, QString()};
}

} // namespace

LinterRunner::LinterRunner()
    : LinterRunner(Setup())
{}

LinterRunner::LinterRunner(Setup setup)
    : _setup(std::move(setup))
{
    // Each hook is filled in on its own, so a test may supply one answer and leave the others to
    // the real file system.
    const FileLookup real = FileLookup::real(_setup.platform);
    if (!_setup.files.exists)
        _setup.files.exists = real.exists;
    if (!_setup.files.is_executable)
        _setup.files.is_executable = real.is_executable;
    if (!_setup.files.expand)
        _setup.files.expand = real.expand;
    if (!_setup.files.find_on_path)
        _setup.files.find_on_path = real.find_on_path;
    if (_setup.home.isEmpty())
        _setup.home = QDir::homePath();
    // _say() calls this without testing it, and an empty std::function throws when called, so it
    // must be set by the end of the constructor.
    if (!_setup.progress)
        _setup.progress = &LinterRunner::write_to_standard_error;
}

void LinterRunner::write_to_standard_error(const QString &line)
{
    if (!stderr)
        return;
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // Progress should appear while a child is still running, not when the buffer happens to fill.
    std::fflush(stderr);
}

void LinterRunner::_say(const QString &line) const
{
    _setup.progress(line);
}

// The first hit wins: fixed path, PATH, npx for pyright only, the system's locator, then the list
// of usual folders. The file tests come before the steps that start a child, since those can be
// slow: a pyright found nowhere may cost 5000 + 2000 ms in default time-outs. Only the last step
// asks whether the file is executable.
ToolLocation LinterRunner::find_tool_aggressive(const QString &tool) const
{
    const FileLookup &files = _setup.files;
    const QString fixed = linter_command_lines::fixed_path(tool);
    if (files.exists(fixed))
        return fixed;

    const QString on_path
        = files.find_on_path(tool, _tool_path(QProcessEnvironment::systemEnvironment()));
    if (!on_path.isEmpty() && files.exists(on_path))
        return on_path;

    if (tool == QLatin1String("pyright")) {
        const ChildResult probe = child_process::run(
            _request(linter_command_lines::npx_probe_arguments(), _setup.timeouts.npx_probe_ms));
        // An exit status of 0 is not enough; the output must also name pyright. It is lowercased
        // first so that "Pyright" counts.
        if (!probe.failed() && probe.exit_code == 0
            && probe.output.toLower().contains(QLatin1String("pyright"))) {
            _say(QCoreApplication::translate("pytools", "Found pyright via npx"));
            // This is a marker, not a path. run_tool_aggressive() recognises it through route().
            return linter_command_lines::NPX_PYRIGHT;
        }
    }

    const ChildResult located = child_process::run(
        _request(linter_command_lines::locator_arguments(_setup.platform, tool),
                 _setup.timeouts.locator_probe_ms));
    if (!located.failed() && located.exit_code == 0 && !located.output.isEmpty()) {
        // A locator may list several matches on separate lines. Only the first is considered, and
        // if it does not exist the search goes on to the folders below.
        const QString path = located.output.trimmed().section(QLatin1Char('\n'), 0, 0);
        if (!path.isEmpty() && files.exists(path))
            return path;
    }

    for (const QString &pattern :
         linter_command_lines::candidate_patterns(_setup.platform, tool, _setup.home)) {
        // A plain path expands to itself when it exists, so the macOS paths and the starred
        // Windows patterns share this loop.
        for (const QString &candidate : files.expand(pattern)) {
            if (!files.exists(candidate))
                continue;
            _say(QCoreApplication::translate("pytools", "Found %1 at: %2").arg(tool, candidate));
            if (files.is_executable(candidate)) {
                _say(
                    QCoreApplication::translate("pytools", "  \u2713 Executable, using this path"));
                return candidate;
            }
            // Reported only; the search goes on with the next candidate.
            _say(QCoreApplication::translate("pytools", "  \u2717 Not executable"));
        }
    }
    return std::nullopt;
}

ToolOutput LinterRunner::run_tool_aggressive(const QString &location,
                                             const QString &tool,
                                             const QString &file) const
{
    // Only npx is split off here. _run_direct() tells the other two routes apart, because both
    // need the widened PATH it prepares.
    if (linter_command_lines::route(_setup.platform, location) == linter_command_lines::Route::Npx)
        return _run_npx(file);
    return _run_direct(location, tool, file);
}

ToolOutput LinterRunner::_run_npx(const QString &file) const
{
    // A copy: changing PATH in it affects the child and leaves this process alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const auto path
        = linter_command_lines::npx_path(_setup.platform, _setup.home, _tool_path(environment))) {
        environment.insert(QStringLiteral("PATH"), *path);
    }
    _say(QCoreApplication::translate("pytools", "Running pyright via npx"));
    const ChildResult run = child_process::run(_request(
        linter_command_lines::npx_run_arguments(file),
        _setup.timeouts.npx_run_ms,
        environment,
        linter_command_lines::working_directory(_setup.platform, file, QDir::currentPath()),
        _setup.max_output_bytes));
    // Worked out before the outcome is known, and used only on the returns without text.
    const QString failure
        = _failure_reason(run, _setup.timeouts.npx_run_ms, _setup.max_output_bytes);
    if (run.failed()) {
        _say(QCoreApplication::translate("pytools", "npx pyright failed: %1").arg(run.failure));
        return {std::nullopt, std::nullopt, failure};
    }
    // The exit status is not tested, because linters normally end with a nonzero status when they
    // have findings. Any text on standard output is passed on for reading.
    if (!run.output.isEmpty())
        return {run.output, run.error_output, QString()};
    if (!run.error_output.isEmpty())
        _say(QCoreApplication::translate("pytools", "npx pyright stderr: %1")
                 .arg(_first(run.error_output, 200)));
    return {std::nullopt, std::nullopt, failure};
}

ToolOutput
LinterRunner::_run_direct(const QString &location, const QString &tool, const QString &file) const
{
    const QStringList arguments = linter_command_lines::direct_arguments(tool, file);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Done before the route is chosen, so a shell run, whether first choice or fallback, gets the
    // same PATH as a direct one.
    if (const auto path = linter_command_lines::widened_path(
            _setup.platform, _setup.home, _tool_path(environment), _setup.files)) {
        environment.insert(QStringLiteral("PATH"), *path);
        if (_setup.platform == Platform::MacOS)
            _say(QCoreApplication::translate("pytools", "PATH for %1: %2...")
                     .arg(tool, _first(*path, 200)));
    }
    const QString working_directory
        = linter_command_lines::working_directory(_setup.platform, file, QDir::currentPath());
    // A batch file goes straight to the shell and is not tried directly first.
    if (linter_command_lines::route(_setup.platform, location)
        == linter_command_lines::Route::ShellOnly)
        return _run_shell(location, tool, file, environment, working_directory);

    const QStringList command = QStringList{location} + arguments;
    // Joined with plain spaces for display. The child gets the list itself, so a space in a path
    // does not split it.
    _say(QCoreApplication::translate("pytools", "Executing: %1")
             .arg(command.join(QLatin1Char(' '))));
    const ChildResult run = child_process::run(_request(command,
                                                        _setup.timeouts.direct_run_ms,
                                                        environment,
                                                        working_directory,
                                                        _setup.max_output_bytes));
    // Does not return: a program that could not be run directly still gets its try through the
    // shell below.
    if (run.failed()) {
        _say(QCoreApplication::translate("pytools", "\u2717 Direct execution failed for %1: %2")
                 .arg(tool, run.failure));
    } else {
        _say(QCoreApplication::translate("pytools", "%1 return code: %2")
                 .arg(tool)
                 .arg(run.exit_code));
        if (!run.output.isEmpty()) {
            _say(QCoreApplication::translate("pytools", "\u2713 Got %1 output: %2 bytes")
                     .arg(tool)
                     .arg(_code_points(run.output)));
            return {run.output, run.error_output, QString()};
        }
        // Standard error counts as the result only when it looks like a JSON object. Then it is
        // returned as the text, with no separate error output; other messages are shown, cut to
        // 500 code points, and the shell is tried.
        if (!run.error_output.isEmpty()) {
            _say(QCoreApplication::translate("pytools", "%1 stderr: %2")
                     .arg(tool, _first(run.error_output, 500)));
            // pyright writes its JSON to standard error in some set-ups.
            if (run.error_output.trimmed().startsWith(QLatin1Char('{')))
                return {run.error_output, std::nullopt, QString()};
        }
    }
    // Reached after a failed start, a time-out or a run without usable output. With the default
    // limits both tries together can take 15000 + 15000 ms.
    ToolOutput fallback = _run_shell(location, tool, file, environment, working_directory);
    // The fallback retries the same program; its first failure says more (a tool that crashed
    // comes back from the shell as a mere exit status).
    if (!fallback.text)
        fallback.failure
            = _failure_reason(run, _setup.timeouts.direct_run_ms, _setup.max_output_bytes);
    return fallback;
}

ToolOutput LinterRunner::_run_shell(const QString &location,
                                    const QString &tool,
                                    const QString &file,
                                    const QProcessEnvironment &environment,
                                    const QString &working_directory) const
{
    const QString line
        = linter_command_lines::shell_command_line(_setup.platform, location, tool, file);
    _say(QCoreApplication::translate("pytools", "Trying shell execution: %1")
             .arg(_first(line, 100)));
    ChildRequest request = _request(linter_command_lines::shell_arguments(_setup.platform, line),
                                    _setup.timeouts.shell_run_ms,
                                    environment,
                                    working_directory,
                                    _setup.max_output_bytes);
    // The argument list still describes the same command; this carries the Windows line with its
    // own quotes untouched.
    if (_setup.platform == Platform::Windows)
        request.native_command_tail = linter_command_lines::windows_shell_tail(line);
    const ChildResult run = child_process::run(request);
    const QString failure
        = _failure_reason(run, _setup.timeouts.shell_run_ms, _setup.max_output_bytes);
    if (run.failed()) {
        _say(QCoreApplication::translate("pytools", "\u2717 Shell execution failed for %1: %2")
                 .arg(tool, run.failure));
        return {std::nullopt, std::nullopt, failure};
    }
    // Silence counts as failure even with exit status 0, since a reader needs JSON to work on.
    if (run.output.isEmpty())
        return {std::nullopt, std::nullopt, failure};
    _say(QCoreApplication::translate("pytools", "\u2713 Shell execution succeeded for %1")
             .arg(tool));
    return {run.output, run.error_output, QString()};
}

QString
LinterRunner::_read_pyright(const QString &text, const QString &file, IssueList &issues) const
{
    // Only the last component is handed over, "b.py" for "/a/b.py", so a tool that reports the
    // folder in another spelling still matches.
    const LinterReading reading
        = linter_json::read_pyright(text, linter_command_lines::file_name(_setup.platform, file));
    if (reading.count)
        _say(QCoreApplication::translate("pytools", "Pyright found %1 diagnostics")
                 .arg(*reading.count));
    // Added before the error is looked at: findings read ahead of a malformed entry are kept, even
    // though the tool is then listed as a failure.
    issues += reading.issues;
    if (!reading.error.isEmpty())
        _say(QCoreApplication::translate("pytools", "Failed to parse pyright output: %1")
                 .arg(reading.error));
    return reading.error;
}

QString LinterRunner::_read_ruff(const QString &text, IssueList &issues) const
{
    // Needs no file name, unlike the pyright reader, because its entries are not filtered by file.
    const LinterReading reading = linter_json::read_ruff(text);
    if (reading.count)
        _say(QCoreApplication::translate("pytools", "Ruff found %1 issues").arg(*reading.count));
    issues += reading.issues;
    if (!reading.error.isEmpty())
        _say(QCoreApplication::translate("pytools", "Failed to parse ruff output: %1")
                 .arg(reading.error));
    return reading.error;
}

// With a `path` the tools read the file on disk and `text` is not used, so the file must already
// hold the text that is to be checked. An empty `path` sends `text` through a temporary file. The
// call returns only after both tools are done.
CheckOutcome LinterRunner::syntax_check_python(const QString &text, const QString &path) const
{
    CheckOutcome outcome;
    outcome.pyright = find_tool_aggressive(QStringLiteral("pyright"));
    outcome.ruff = find_tool_aggressive(QStringLiteral("ruff"));
    // One tool is enough to go on. A missing one is neither run nor listed under failures; its
    // empty location in the outcome tells the caller.
    if (!outcome.pyright && !outcome.ruff) {
        outcome.notice
            = RunnerNotice{RunnerNotice::Kind::Warning,
                           QCoreApplication::translate("pytools", "Syntax Checkers Not Found"),
                           QCoreApplication::translate(
                               "pytools",
                               "Could not find pyright or ruff.\n\nPlease install with:\n"
                               "  pip install pyright ruff\n\nThen restart the application.")};
        return outcome;
    }

    QString file = path;
    // Stays empty for a saved file, which is what keeps the clean-up at the end from deleting the
    // user's own file.
    QString temporary;
    if (file.isEmpty()) {
        const TemporaryScript script = _write_temporary(_setup.platform, text);
        if (script.path.isEmpty()) {
            outcome.notice = RunnerNotice{
                RunnerNotice::Kind::Critical,
                QCoreApplication::translate("pytools", "Error"),
                QCoreApplication::translate("pytools", "Failed to create temp file: %1")
                    .arg(script.error)};
            const QString reason = QCoreApplication::translate(
                "pytools", "the text could not be written to a temporary file");
            // Neither tool has run, but each one that was found gets an entry, so the caller can
            // see that it gave no result.
            if (outcome.pyright)
                outcome.failures.append({QStringLiteral("pyright"), reason});
            if (outcome.ruff)
                outcome.failures.append({QStringLiteral("ruff"), reason});
            return outcome;
        }
        file = temporary = script.path;
    }

    // Whether the tool's output was read whole, or why it was not.
    const auto account
        = [&outcome](const QString &tool, const ToolOutput &output, const QString &reading_error) {
              // Must come first: without text nothing is parsed and the reading error is empty
              // too, so the last branch would wrongly count the tool as read.
              if (output.text.value_or(QString()).isEmpty()) {
                  outcome.failures.append({tool, output.failure});
              } else if (!reading_error.isEmpty()) {
                  outcome.failures.append(
                      {tool,
                       QCoreApplication::translate("pytools", "its output could not be read (%1)")
                           .arg(reading_error)});
              } else {
                  // Listed even when the tool reported nothing, which lets a caller tell "no
                  // findings" from "not checked".
                  outcome.read_by.append(tool);
              }
          };
    if (outcome.pyright) {
        _say(QCoreApplication::translate("pytools", "Running pyright: %1").arg(*outcome.pyright));
        const ToolOutput output
            = run_tool_aggressive(*outcome.pyright, QStringLiteral("pyright"), file);
        // Absent and empty text are treated alike from here on.
        const QString result = output.text.value_or(QString());
        QString reading_error;
        if (!result.isEmpty()) {
            _say(QCoreApplication::translate("pytools", "Pyright returned %1 bytes of output")
                     .arg(_code_points(result)));
            reading_error = _read_pyright(result, file, outcome.issues);
        }
        account(QStringLiteral("pyright"), output, reading_error);
    }
    // Runs whatever became of pyright, and appends to the same issue list.
    if (outcome.ruff) {
        _say(QCoreApplication::translate("pytools", "Running ruff: %1").arg(*outcome.ruff));
        const ToolOutput output = run_tool_aggressive(*outcome.ruff, QStringLiteral("ruff"), file);
        const QString result = output.text.value_or(QString());
        QString reading_error;
        if (!result.isEmpty()) {
            _say(QCoreApplication::translate("pytools", "Ruff returned %1 bytes of output")
                     .arg(_code_points(result)));
            reading_error = _read_ruff(result, outcome.issues);
        }
        account(QStringLiteral("ruff"), output, reading_error);
    }

    // Both tools read this file, so it can go only after the second has finished.
    if (!temporary.isEmpty() && QFile::exists(temporary))
        QFile::remove(temporary);

    // The sort is stable and pyright's findings were added first, so at one position they stay
    // ahead of ruff's.
    issues::sort_by_position(outcome.issues);
    if (outcome.issues.isEmpty()) {
        // A tool that was not found is shown as "None".
        _say(QCoreApplication::translate("pytools", "No issues found. Tools: pyright=%1, ruff=%2")
                 .arg(_shown(outcome.pyright), _shown(outcome.ruff)));
    }
    return outcome;
}
