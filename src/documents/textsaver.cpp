// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textsaver.h"

#include "codecs/normalize.h"
#include "codecs/textcodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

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

std::optional<QByteArray>
encode_for_save(const QString &text, const QString &encoding, const QByteArray &keep_mark)
{
    std::optional<QByteArray> bytes = text_codec::encode(normalize_line_endings(text), encoding);
    if (bytes && !keep_mark.isEmpty() && !bytes->startsWith(keep_mark))
        bytes->prepend(keep_mark);
    return bytes;
}

std::optional<EncodedForSave>
encode_for_save_counted(const QString &text, const QString &encoding, const QByteArray &keep_mark)
{
    const QString normalised = normalize_line_endings(text);
    std::optional<text_codec::Encoded> encoded = text_codec::encode_counted(normalised, encoding);
    if (!encoded)
        return std::nullopt;
    EncodedForSave result;
    result.bytes = std::move(encoded->bytes);
    if (!keep_mark.isEmpty() && !result.bytes.startsWith(keep_mark))
        result.bytes.prepend(keep_mark);
    result.lost = encoded->lost.count;
    if (encoded->lost.first >= 0)
        result.first_lost_line
            = QStringView(normalised).first(encoded->lost.first).count(QLatin1Char('\n')) + 1;
    return result;
}

SavedText save_text_file(const QString &path,
                         const QString &text,
                         const QString &encoding,
                         const QByteArray &keep_mark)
{
    const std::optional<QByteArray> bytes = encode_for_save(text, encoding, keep_mark);
    if (!bytes) {
        SavedText result;
        result.error
            = QCoreApplication::translate("documents", "Unknown encoding: %1").arg(encoding);
        return result;
    }
    return save_bytes_file(path, *bytes);
}

SavedText save_bytes_file(const QString &path, const QByteArray &bytes)
{
    SavedText result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.write(bytes) != bytes.size()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.size = QFileInfo(path).size();
    return result;
}
