// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/scriptcommands.h"

#include "codecs/encodingdetect.h"
#include "documents/textloader.h"
#include "repair/encodingrepair.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace script_commands {

namespace {

void put(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Why `path` cannot be read, or empty. Only a regular file is read: opening a FIFO would wait
// for a writer for ever.
QString unreadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QCoreApplication::translate("app", "No such file or directory");
    if (!info.isFile())
        return QCoreApplication::translate("app", "Not a regular file");
    return QString();
}

void complain(std::FILE *err, const QString &path, const QString &reason)
{
    put(err, QStringLiteral("vexlin: %1: %2\n").arg(path, reason));
}

} // namespace

int detect(const QStringList &paths, std::FILE *out, std::FILE *err)
{
    int status = 0;
    for (const QString &path : paths) {
        QString reason = unreadable(path);
        QByteArray bytes;
        if (reason.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                reason = file.errorString();
        }
        if (!reason.isEmpty()) {
            complain(err, path, reason);
            status = 1;
            continue;
        }
        put(out, detect_encoding(bytes) + QLatin1Char('\t') + path + QLatin1Char('\n'));
    }
    std::fflush(out);
    return status;
}

int fix_text(const QString &path, std::FILE *out, std::FILE *err)
{
    QString reason = unreadable(path);
    if (reason.isEmpty()) {
        // No memory guard: a script asked for this file, and nothing else competes for memory.
        LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"), std::nullopt);
        if (loaded.ok) {
            put(out, encoding_repair::repair(std::move(loaded.text)).text);
            std::fflush(out);
            return 0;
        }
        reason = loaded.error;
    }
    complain(err, path, reason);
    return 1;
}

} // namespace script_commands
