// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textsaver.h"

#include "codecs/normalize.h"
#include "codecs/textcodec.h"

#include <QCoreApplication>
#include <QFileInfo>

QByteArray byte_order_mark_of(const QString &detected)
{
    if (detected == QLatin1String("utf-16-le"))
        return QByteArray::fromHex("fffe");
    if (detected == QLatin1String("utf-16-be"))
        return QByteArray::fromHex("feff");
    if (detected == QLatin1String("utf-32-le"))
        return QByteArray::fromHex("fffe0000");
    if (detected == QLatin1String("utf-32-be"))
        return QByteArray::fromHex("0000feff");
    return {};
}

std::optional<QByteArray> encode_for_save(const QString &text,
                                          const QString &encoding,
                                          const QByteArray &keep_mark,
                                          LineEnding line_ending)
{
    // The one place where a document's lines stop ending in LF: after normalisation, which
    // would turn every CR back into LF.
    std::optional<QByteArray> bytes = text_codec::encode(
        line_endings::apply(normalize_line_endings(text), line_ending), encoding);
    if (bytes && !keep_mark.isEmpty() && !bytes->startsWith(keep_mark))
        bytes->prepend(keep_mark);
    return bytes;
}

SavedText save_text_file(const QString &path,
                         const QString &text,
                         const QString &encoding,
                         const QByteArray &keep_mark,
                         LineEnding line_ending,
                         const std::optional<FileStamp> &unless_changed)
{
    SavedText result;
    const std::optional<QByteArray> bytes = encode_for_save(text, encoding, keep_mark, line_ending);
    if (!bytes) {
        result.error
            = QCoreApplication::translate("documents", "Unknown encoding: %1").arg(encoding);
        return result;
    }
    auto file = std::make_unique<FileReplacement>(path);
    if (!file->write(*bytes)) {
        result.error = file->error();
        return result;
    }
    // Writing a large file takes a while: another program may have written it meanwhile.
    if (unless_changed && !(file_stamp(file->target()) == *unless_changed)) {
        result.waiting = std::move(file);
        return result;
    }
    result.waiting = std::move(file);
    finish_save(result);
    return result;
}

void finish_save(SavedText &saved)
{
    const std::unique_ptr<FileReplacement> file = std::move(saved.waiting);
    if (!file)
        return;
    if (!file->commit()) {
        saved.error = file->error();
        return;
    }
    saved.ok = true;
    saved.size = QFileInfo(file->target()).size();
}
