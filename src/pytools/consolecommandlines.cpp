// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/consolecommandlines.h"

#include "pytools/shellquote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace console_command_lines {

// Builds the data for running a Python script in a terminal window, without starting anything
// itself. A caller probes the candidates with probe_arguments and probe_accepted, makes the script
// path absolute, and then takes the command for its platform: a bash line wrapped for several
// terminals, a shell line wrapped in AppleScript, or a batch file and the command that opens it.
// The remaining functions produce the messages shown along the way. Nothing is stored between
// calls; each result depends on the arguments and, for messages, the current translation.
QStringList interpreter_candidates()
{
    return {QStringLiteral("python3"), QStringLiteral("python"), QStringLiteral("py")};
}

QStringList probe_arguments(const QString &interpreter)
{
    // The interpreter comes first because ChildRequest takes the program from the first element of
    // its arguments.
    return {interpreter, QStringLiteral("--version")};
}

bool probe_accepted(const ChildResult &probe)
{
    // A probe that failed to start or was killed keeps the exit code -1, so neither check lets it
    // through.
    if (probe.failed() || probe.exit_code != 0)
        return false;
    // Both streams are searched because older Python versions print their version to standard
    // error.
    return probe.output.toLower().contains(QLatin1String("python"))
           || probe.error_output.toLower().contains(QLatin1String("python"));
}

QProcessEnvironment child_environment(const QProcessEnvironment &base)
{
    QProcessEnvironment environment = base;
    for (const char *name : {"QT_PLUGIN_PATH",
                             "QT_QPA_PLATFORM_PLUGIN_PATH",
                             "QT_SCALE_FACTOR",
                             "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS"}) {
        environment.remove(QLatin1String(name));
    }
    // Replaces an inherited value, if there is one, so that output appears in the terminal as the
    // script writes it.
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    return environment;
}

QString absolute_script_path(Platform platform, const QString &path, const QString &current)
{
    QString absolute = path;
    QString base = current;
    // QDir::cleanPath and the tests below work with "/", so Windows paths are converted here and
    // converted back at the end. On other platforms a backslash may be part of a file name and is
    // left alone.
    if (platform == Platform::Windows) {
        absolute.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // On Windows a colon in second place marks a drive, as in "C:/work/a.py", and a network path
    // passes through its leading "/".
    const bool rooted = absolute.startsWith(QLatin1Char('/'))
                        || (platform == Platform::Windows && absolute.size() >= 2
                            && absolute.at(1) == QLatin1Char(':'));
    if (!rooted)
        absolute = base + QLatin1Char('/') + absolute;
    // The clean-up works on the text alone and does not need the file to exist: "../a.py" against
    // "/home/u/proj" becomes "/home/u/a.py".
    absolute = QDir::cleanPath(absolute);
    if (platform == Platform::Windows)
        absolute.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return absolute;
}

QString without_trailing_separators(QString path)
{
    // Both separators are removed on every platform, and repeated ones too: "/work//" becomes
    // "/work". A lone "/" becomes an empty string.
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

QString posix_command(const QString &interpreter, const QString &script_path)
{
    // Only the script path is quoted; the interpreter goes in as it is, so it has to be a plain
    // command name like those in interpreter_candidates. The parts are joined by ";" so that the
    // prompt also appears after a script that failed. One arg call fills both places, so a "%1"
    // within the path is not replaced.
    return QStringLiteral(
               "export PYTHONUNBUFFERED=1; %1 %2; echo; echo \"Press Enter to close...\"; read")
        .arg(interpreter, shell_quote::posix(script_path));
}

QStringList terminal_programs()
{
    // The same programs in the same order as in terminal_commands, so an index into one list fits
    // the other; a change to one needs the same change in the other.
    return {QStringLiteral("x-terminal-emulator"),
            QStringLiteral("gnome-terminal"),
            QStringLiteral("konsole"),
            QStringLiteral("xterm"),
            QStringLiteral("xfce4-terminal")};
}

QList<QStringList> terminal_commands(const QString &command)
{
    // The command stays a single element, because bash -c takes only the argument right after it
    // as its script.
    const QStringList tail{QStringLiteral("bash"), QStringLiteral("-c"), command};
    return {
        QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + tail,
        QStringList{QStringLiteral("gnome-terminal"), QStringLiteral("--")} + tail,
        QStringList{QStringLiteral("konsole"), QStringLiteral("-e")} + tail,
        QStringList{QStringLiteral("xterm"), QStringLiteral("-e")} + tail,
        QStringList{QStringLiteral("xfce4-terminal"), QStringLiteral("-e")} + tail,
    };
}

QString mac_command(const QString &interpreter, const QString &script_path)
{
    // The path is quoted for the shell only; mac_script adds the AppleScript layer around the
    // whole line.
    return QStringLiteral("export PYTHONUNBUFFERED=1; %1 %2; echo; echo 'Press any key to "
                          "close...'; read -n 1")
        .arg(interpreter, shell_quote::posix(script_path));
}

QString applescript_escape(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped. In the other order the backslash put
    // before a quote would itself be doubled, and the quote would end the AppleScript string
    // early.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

QString mac_script(const QString &command)
{
    // The two layers come off in reverse: AppleScript undoes its escapes first, then the shell in
    // Terminal sees the command with its own quoting intact.
    return QStringLiteral("tell application \"Terminal\" to do script \"%1\"")
        .arg(applescript_escape(command));
}

QStringList mac_launch_arguments(const QString &script)
{
    // The script is one argument of osascript with no shell in between, so it needs no further
    // quoting.
    return {QStringLiteral("osascript"), QStringLiteral("-e"), script};
}

QStringList windows_batch_lines(const QString &interpreter, const QString &script_path)
{
    // The redirection hides the message chcp prints, and pause holds the output on screen until a
    // key is pressed.
    return {QStringLiteral("@echo off"),
            QStringLiteral("chcp 65001 >nul"),
            QStringLiteral("set PYTHONUNBUFFERED=1"),
            interpreter + QLatin1Char(' ') + shell_quote::windows_batch(script_path),
            QStringLiteral("pause")};
}

QByteArray windows_batch_bytes(const QStringList &lines)
{
    // join puts breaks only between lines, so the last line gets its own here.
    return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QStringList windows_launch_arguments(const QString &batch_path)
{
    // start is built into cmd and is no program of its own, hence the outer cmd, which /c ends
    // after the command. The inner cmd runs in the new window, and /k keeps it open after the
    // batch file.
    return {QStringLiteral("cmd"),
            QStringLiteral("/c"),
            QStringLiteral("start"),
            QStringLiteral("cmd"),
            QStringLiteral("/k"),
            batch_path};
}

QString name_of(const QString &path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("pytools", "Untitled");
    // Takes the name from the path text, so the file need not exist.
    return QFileInfo(path).fileName();
}

QString not_python_text(const QString &mode)
{
    return QCoreApplication::translate(
               "pytools",
               "Only Python code can be run directly in console.\n\nCurrent mode: "
               "%1\n\nTo run Python code, set the mode to Python from the Mode menu.")
        .arg(mode);
}

QString no_document_text()
{
    return QCoreApplication::translate("pytools", "No document open.");
}

QString skip_check_status()
{
    return QCoreApplication::translate(
        "pytools", "\u26A0\uFE0F Running without syntax check (enabled in settings)");
}

QString checking_status()
{
    return QCoreApplication::translate("pytools", "Checking syntax before running...");
}

QString errors_status(qsizetype errors)
{
    // Whole sentences rather than a suffix, so that a translation can inflect the noun.
    if (errors > 1)
        return QCoreApplication::translate("pytools",
                                           "\u26A0\uFE0F Cannot run: %1 syntax errors found")
            .arg(errors);
    return QCoreApplication::translate("pytools", "\u26A0\uFE0F Cannot run: %1 syntax error found")
        .arg(errors);
}

QString warnings_status(qsizetype warnings)
{
    if (warnings > 1)
        return QCoreApplication::translate("pytools", "\u2139\uFE0F Running with %1 warnings")
            .arg(warnings);
    return QCoreApplication::translate("pytools", "\u2139\uFE0F Running with %1 warning")
        .arg(warnings);
}

QString clean_status()
{
    return QCoreApplication::translate("pytools", "\u2713 No syntax errors found");
}

QString unchecked_status()
{
    return QCoreApplication::translate(
        "pytools", "\u26A0\uFE0F Syntax check could not run; running without it");
}

QString errors_box_title()
{
    return QCoreApplication::translate("pytools", "Syntax Errors Prevent Execution");
}

QString errors_box_text(const QString &name, const IssueList &errors)
{
    QString text = QCoreApplication::translate("pytools", "Cannot run %1 due to syntax errors:\n\n")
                       .arg(name);
    // Lists at most five errors to keep the box small. With 8 errors, five lines are followed by
    // "... and 3 more errors"; with 5 or fewer the extra line is left out.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, errors.size()); ++i) {
        // The message is inserted last, so a "%1" or "%2" inside it is not taken for a
        // placeholder.
        text += QCoreApplication::translate("pytools", "Line %1: %2\n")
                    .arg(errors.at(i).line)
                    .arg(errors.at(i).message);
    }
    if (errors.size() > 5)
        text += QCoreApplication::translate("pytools", "\n... and %1 more errors")
                    .arg(errors.size() - 5);
    text += QCoreApplication::translate(
        "pytools", "\n\nTo run anyway, enable 'Run Even With Syntax Errors' in Tools menu.");
    return text;
}

QString python_not_found_title()
{
    return QCoreApplication::translate("pytools", "Python Not Found");
}

QString python_not_found_text()
{
    return QCoreApplication::translate(
        "pytools",
        "Python is not installed or not in PATH.\n\n"
        "Please install Python from https://www.python.org/downloads/ to run "
        "Python code.\n\n"
        "Note: The Windows Store Python stub is not sufficient.");
}

QString no_terminal_text(const QString &interpreter, const QString &script_path)
{
    return QCoreApplication::translate(
               "pytools",
               "Could not find a terminal emulator.\n\nPlease run this command "
               "manually:\n%1 \"%2\"")
        .arg(interpreter, script_path);
}

QString run_error_title()
{
    return QCoreApplication::translate("pytools", "Run Error");
}

QString run_error_text(const QString &error)
{
    return QCoreApplication::translate("pytools", "Error running code:\n\n%1").arg(error);
}

QString launch_status(Platform platform, const QString &name)
{
    switch (platform) {
    case Platform::Windows:
        return QCoreApplication::translate("pytools", "Running %1 in new console window...")
            .arg(name);
    case Platform::MacOS:
        return QCoreApplication::translate("pytools", "Running %1 in Terminal...").arg(name);
    case Platform::Other:
        // Leaves the switch for the shared return below, so that the function still returns a text
        // after the last case.
        break;
    }
    return QCoreApplication::translate("pytools", "Running %1 in terminal...").arg(name);
}

QString toggle_status(bool checked)
{
    // The text describes the state after the toggle: checked means that syntax errors no longer
    // stop a run.
    return checked ? QCoreApplication::translate(
               "pytools", "Will now run Python scripts even with syntax errors")
                   : QCoreApplication::translate("pytools",
                                                 "Will check syntax before running Python scripts");
}

} // namespace console_command_lines
