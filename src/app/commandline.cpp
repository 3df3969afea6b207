// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/commandline.h"

#include <QCoreApplication>

// Sorts the arguments in one pass into an action, paths and what Qt is to see, and supplies the
// help text. Options are recognised until "--" or the first argument without a leading dash; what
// follows is a path. A line that cannot be followed comes back with `error` set, so the caller has
// to look at that before the action.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    if (!arguments.isEmpty())
        line.qt_arguments << arguments.first();
    bool options_ended = false;
    bool saw_double_dash = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // With "a.txt --version", a.txt ends the options, so --version becomes a second path and
        // the action stays Window.
        const QString &argument = arguments.at(i);
        if (options_ended) {
            line.paths << argument;
            // Paths after "--" are kept from qt_arguments, where Qt could take one such as
            // "-style" for its own option.
            if (saw_double_dash)
                line.literal_paths << argument;
            else
                line.qt_arguments << argument;
            continue;
        }
        // Window doubles as "no command asked", which is how "--" gets past the checks below
        // without touching the action.
        Action asked = Action::Window;
        if (argument == QLatin1String("--"))
            options_ended = saw_double_dash = true;
        else if (argument == QLatin1String("--version"))
            asked = Action::Version;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            asked = Action::Help;
        else if (argument == QLatin1String("--detect"))
            asked = Action::Detect;
        else if (argument == QLatin1String("--fix-text"))
            asked = Action::FixText;
        else {
            // A path, or an option of Qt's (whose value, if any, follows it and is Qt's too):
            // the window's QApplication sorts them out as it always has.
            line.qt_arguments << argument;
            if (!argument.startsWith(QLatin1Char('-'))) {
                line.paths << argument;
                // Options stand before the paths: from here on nothing is ours.
                options_ended = true;
            }
            continue;
        }
        if (asked == Action::Window)
            continue;
        // Repeating a command is accepted, but "--version --help" stops here with an error naming
        // --help, the later of the two.
        if (line.action != Action::Window && line.action != asked) {
            line.error = QCoreApplication::translate("app",
                                                     "%1 cannot be combined with another "
                                                     "command")
                             .arg(argument);
            return line;
        }
        line.action = asked;
    }
    // The number of paths is known only after the loop, since they follow the command: "--fix-text
    // a b" collects two and fails here.
    if (line.action == Action::FixText && line.paths.size() != 1)
        line.error = QCoreApplication::translate("app", "--fix-text takes exactly one file");
    else if (line.action == Action::Detect && line.paths.isEmpty())
        line.error = QCoreApplication::translate("app", "--detect needs at least one file");
    return line;
}

QString command_line_help()
{
    // The whole text is a single translation key, so changing any line of it leaves existing
    // translations unmatched until they are updated.
    return QCoreApplication::translate(
        "app",
        "Usage: vexlin [options] [--] [file ...]\n"
        "\n"
        "Opens the files in Vexlin's window, or hands them to the window already running.\n"
        "\n"
        "Options (before the files; \"--\" ends them, so that a file named like an option "
        "opens):\n"
        "  --version          print the name and version and exit\n"
        "  --help, -h         print this help and exit\n"
        "  --detect FILE...   print the encoding that opening each file would give, a tab and\n"
        "                     its path, one line a file; no window is shown\n"
        "  --fix-text FILE    print the text of FILE, read as File > Open reads it, after the\n"
        "                     repair that Auto-Repair applies; no window is shown\n"
        "\n"
        "Exit status: 0 on success; 1 when a file cannot be read; 2 for a command line that\n"
        "cannot be followed.\n");
}
