// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/platform.h"

#include <QString>
#include <QStringList>

#include <functional>

// The questions discovery asks the file system, gathered so that tests can answer them for a
// Windows or macOS layout on any machine. `real()` asks the real file system.
struct FileLookup
{
    std::function<bool(const QString &path)> exists;
    std::function<bool(const QString &path)> is_executable;
    // Matches of a pattern whose "*" stands for any run of characters within one folder name,
    // each starred folder listed in the order the file system gives (no sorting). A pattern
    // without "*" yields itself when it exists.
    std::function<QStringList(const QString &pattern)> expand;
    // The program the platform would start for `name` with the search path `path_value`;
    // empty when there is none.
    std::function<QString(const QString &name, const QString &path_value)> find_on_path;

    static FileLookup real(Platform platform);
};

namespace file_lookup {

// The real expansion; on Windows both "\" and "/" separate folders and matches use "\".
QStringList expand_pattern(const QString &pattern, Platform platform);

} // namespace file_lookup
