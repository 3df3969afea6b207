// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/handoff.h"

#include "documents/textcodec.h"

#include <QDir>
#include <QFileInfo>

namespace handoff {

QString make_absolute(const QString &argument, const QString &cwd)
{
    const QString joined
        = QDir::isAbsolutePath(argument) ? argument : cwd + QLatin1Char('/') + argument;
    return QDir::toNativeSeparators(QDir::cleanPath(joined));
}

QStringList paths_to_forward(const QStringList &arguments, const QString &cwd)
{
    QStringList selected;
    for (const QString &argument : arguments) {
        const QString path = make_absolute(argument, cwd);
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink() || QFileInfo(info.absolutePath()).isDir())
            selected.append(path);
    }
    return selected;
}

QByteArray encode(const QStringList &paths)
{
    return paths.join(QLatin1Char('\n')).toUtf8();
}

std::optional<QStringList> decode(const QByteArray &message)
{
    const auto text = textcodec::decode_strict(message, QStringLiteral("utf-8"));
    if (!text)
        return std::nullopt;
    QStringList paths;
    const QStringList pieces = text->trimmed().split(QLatin1Char('\n'));
    for (const QString &piece : pieces) {
        const QString path = piece.trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace handoff
