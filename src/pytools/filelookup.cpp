// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/filelookup.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace file_lookup {

// Answers file system questions: whether a path exists or is executable, what a starred pattern
// matches, and which program a search path yields. Expansion grows a list of path stems one folder
// level at a time and tests existence only at the end. For example, C:\Py*\python.exe starts as
// C:, becomes C:/Python311 and then C:/Python311/python.exe, and is returned with backslashes.
QStringList expand_pattern(const QString &pattern, Platform platform)
{
    if (!pattern.contains(QLatin1Char('*')))
        return QFileInfo::exists(pattern) ? QStringList{pattern} : QStringList{};

    const bool windows = platform == Platform::Windows;
    const QRegularExpression separators(windows ? QStringLiteral("[\\\\/]") : QStringLiteral("/"));
    const QStringList parts = pattern.split(separators);

    // Stems are built with "/", which Qt takes on every platform; the first part ("" or "C:")
    // is a root.
    QStringList stems{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QStringList next;
        for (const QString &stem : std::as_const(stems)) {
            if (!part.contains(QLatin1Char('*'))) {
                next.append(stem + QLatin1Char('/') + part);
                continue;
            }
            // Listed unsorted: the order matters and must be the file system's own.
            const QString folder = stem + QLatin1Char('/');
            // The slash added to the folder matters for the first level: an empty stem becomes the
            // root "/" and not the current folder. Plain files listed here drop out at the final
            // existence test if more parts follow.
            const QStringList names = QDir(folder).entryList(
                {part},
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                QDir::Unsorted);
            for (const QString &name : names)
                next.append(stem + QLatin1Char('/') + name);
        }
        stems = next;
    }
    QStringList matches;
    for (QString path : std::as_const(stems)) {
        if (!QFileInfo::exists(path))
            continue;
        if (windows)
            path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        matches.append(path);
    }
    return matches;
}

} // namespace file_lookup

FileLookup FileLookup::real(Platform platform)
{
    FileLookup lookup;
    lookup.exists = [](const QString &path) {
        return QFileInfo::exists(path);
    };
    lookup.is_executable = [](const QString &path) {
        return QFileInfo(path).isExecutable();
    };
    // The platform is captured by value because the lambda outlives this call.
    lookup.expand = [platform](const QString &pattern) {
        return file_lookup::expand_pattern(pattern, platform);
    };
    lookup.find_on_path = [platform](const QString &name, const QString &path_value) {
        const QChar list_separator
            = platform == Platform::Windows ? QLatin1Char(';') : QLatin1Char(':');
        // When no folder is left, the lookup must stop here, since findExecutable with an empty
        // list would search the process's own PATH.
        QStringList folders;
        for (const QString &folder : path_value.split(list_separator, Qt::SkipEmptyParts))
            folders.append(folder);
        if (folders.isEmpty())
            return QString();
        return QStandardPaths::findExecutable(name, folders);
    };
    return lookup;
}
