// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentpaths.h"

#include <QDir>
#include <QFileInfo>

// Classifies paths by their text alone, apart from the folder check, which asks the file system;
// the mode choice compares lower-case suffixes because the extension comes back lower-cased.
QString path_extension(const QString &path)
{
    const QString normal = QDir::fromNativeSeparators(path);
    const QString name = normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "..py", start is 2 and dot 1, so there is no extension; "a.tar.gz" gives ".gz", and a
    // name without dots gives -1 here.
    if (dot < start)
        return QString();
    return name.mid(dot).toLower();
}

QString mode_for_path(const QString &path)
{
    const QString extension = path_extension(path);
    return extension == QLatin1String(".py") || extension == QLatin1String(".pyw")
               ? QStringLiteral("python")
               : QStringLiteral("plain text");
}

QString existing_folder_or_empty(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}
