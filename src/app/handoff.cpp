// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/handoff.h"

#include "codecs/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Turns command-line arguments into absolute paths, packs them into one message, unpacks that
// message on the receiving side, and works out which socket carries it. A sender goes through
// paths_to_forward, then can_carry, then encode; the receiver needs only decode. Because can_carry
// runs encode and decode back to back, its answer follows a change to either. No state is kept
// between calls.
bool is_line_break(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // LF
    case 0x000B: // VT
    case 0x000C: // FF
    case 0x000D: // CR
    case 0x0085: // NEL
    case 0x2028: // LINE SEPARATOR
    case 0x2029: // PARAGRAPH SEPARATOR
        return true;
    default:
        return false;
    }
}

QString without_line_breaks_around(const QString &piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && is_line_break(piece.at(begin)))
        ++begin;
    while (end > begin && is_line_break(piece.at(end - 1)))
        --end;
    return piece.mid(begin, end - begin);
}

} // namespace

namespace handoff {

QString make_absolute(const QString &argument, const QString &cwd)
{
    // An empty argument leaves just `cwd` and a slash, which cleanPath reduces to `cwd` itself.
    const QString joined
        = QDir::isAbsolutePath(argument) ? argument : cwd + QLatin1Char('/') + argument;
    return QDir::toNativeSeparators(QDir::cleanPath(joined));
}

QString socket_path(const QString &runtime_folder, const QString &temp_folder)
{
    const QString name = QString::fromLatin1(server_name);
#ifdef Q_OS_WIN
    Q_UNUSED(runtime_folder);
    Q_UNUSED(temp_folder);
    return name;
#else
    return QDir(runtime_folder.isEmpty() ? temp_folder : runtime_folder).filePath(name);
#endif
}

QString socket_path()
{
    return socket_path(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                       QDir::tempPath());
}

bool socket_is_ours(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    return info.exists() && info.ownerId() == uint(::geteuid());
#else
    Q_UNUSED(path);
    return true;
#endif
}

QStringList paths_to_forward(const QStringList &arguments, const QString &cwd)
{
    QStringList selected;
    for (const QString &argument : arguments) {
        const QString path = make_absolute(argument, cwd);
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so isSymLink() keeps that. The
        // parent test keeps names of files yet to be created.
        if (info.exists() || info.isSymLink() || QFileInfo(info.absolutePath()).isDir())
            selected.append(path);
    }
    return selected;
}

QByteArray encode(const QStringList &paths)
{
    return paths.join(QLatin1Char('\n')).toUtf8();
}

bool can_carry(const QStringList &paths)
{
    // "/d/a\nb" comes back as "/d/a" and "b", so the lists differ and the answer is false.
    return decode(encode(paths)) == paths;
}

std::optional<QStringList> decode(const QByteArray &message)
{
    const auto text = text_codec::decode_strict(message, QStringLiteral("utf-8"));
    // Distinct from an empty list, for which InstanceServer still calls its handler.
    if (!text)
        return std::nullopt;
    QStringList paths;
    const QStringList pieces = text->split(QLatin1Char('\n'));
    for (const QString &piece : pieces) {
        // Spaces at either end belong to the file name: "notes " and "notes" are two files.
        const QString path = without_line_breaks_around(piece);
        // Trimming serves only this test; the path is appended untrimmed. Empty text splits into
        // one empty piece, dropped here, giving an empty list.
        if (!path.trimmed().isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace handoff
