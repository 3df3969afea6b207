// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/shellquote.h"

namespace shell_quote {

// Each function wraps a path in quotes for one kind of reader, first rewriting the character that
// the quotes alone would not keep literal.
QString posix(const QString &path)
{
    QString quoted = path;
    // Replacing before wrapping leaves the outer quotes alone: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString windows(const QString &path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('%'), QLatin1String("\"%\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString windows_batch(const QString &path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace shell_quote
