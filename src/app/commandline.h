// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

// What a command line asks for. Options stand before the paths; "--" ends them, so that a file
// named like an option still opens. Anything the program does not know (Qt's own -platform,
// -style, ...) passes through untouched, as it always has.
struct CommandLine
{
    enum class Action { Window, Version, Help, Detect, FixText };

    Action action = Action::Window;
    QStringList paths; // the files of a command that shows no window
    // What the window's QApplication gets: the program, then what stood before "--" and is not
    // ours (Qt's options and paths); Qt takes out its own options, the rest are paths.
    QStringList qt_arguments;
    QStringList literal_paths; // what followed "--": paths whatever they look like
    QString error; // set when the line cannot be followed; the program says it and exits 2

    static CommandLine parse(const QStringList &arguments);
};

// The text `--help` prints.
QString command_line_help();
