// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textsaver.h"

#include "codecs/normalize.h"
#include "codecs/textcodec.h"

#include <QCoreApplication>
#include <QFileInfo>

// The identifier must match exactly; any other one, "utf-8" included, gives an empty array, which
// the encoding functions below take as no mark to keep.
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
    // Bytes that already begin with the mark are left alone, so it is not written twice.
    if (bytes && !keep_mark.isEmpty() && !bytes->startsWith(keep_mark))
        bytes->prepend(keep_mark);
    return bytes;
}

// Takes the same steps as encode_for_save(), and the two must stay in step to write the same
// bytes. The converted text is kept in `written` because the position of the first loss is an
// index into it, not into `text`.
std::optional<EncodedForSave> encode_for_save_counted(const QString &text,
                                                      const QString &encoding,
                                                      const QByteArray &keep_mark,
                                                      LineEnding line_ending)
{
    const QString written = line_endings::apply(normalize_line_endings(text), line_ending);
    std::optional<text_codec::Encoded> encoded = text_codec::encode_counted(written, encoding);
    if (!encoded)
        return std::nullopt;
    EncodedForSave result;
    result.bytes = std::move(encoded->bytes);
    if (!keep_mark.isEmpty() && !result.bytes.startsWith(keep_mark))
        result.bytes.prepend(keep_mark);
    result.lost = encoded->lost.count;
    if (encoded->lost.first >= 0) {
        const QStringView before = QStringView(written).first(encoded->lost.first);
        // CR LF holds one LF, so counting LF counts each line end once; only CR endings need the
        // other character. With "ab", CR LF, "c" and then a lost character, the loss is at index
        // 5, one LF stands before it, and the line is 2.
        const QChar ends = line_ending == LineEnding::Cr ? QLatin1Char('\r') : QLatin1Char('\n');
        result.first_lost_line = before.count(ends) + 1;
    }
    return result;
}

SavedText save_text_file(const QString &path,
                         const QString &text,
                         const QString &encoding,
                         const QByteArray &keep_mark,
                         LineEnding line_ending,
                         const std::optional<FileStamp> &unless_changed)
{
    // Encoding comes before any FileReplacement exists, so an unknown encoding ends here without
    // touching `path`.
    const std::optional<QByteArray> bytes = encode_for_save(text, encoding, keep_mark, line_ending);
    if (!bytes) {
        SavedText result;
        result.error
            = QCoreApplication::translate("documents", "Unknown encoding: %1").arg(encoding);
        return result;
    }
    return save_bytes_file(path, *bytes, unless_changed);
}

// Ends in one of three ways: `ok` set, `error` set, or neither, with `waiting` holding the written
// replacement because the target's stamp differs from `unless_changed`. In the last case the
// caller can still commit it by passing the result to finish_save().
SavedText save_bytes_file(const QString &path,
                          const QByteArray &bytes,
                          const std::optional<FileStamp> &unless_changed)
{
    SavedText result;
    auto file = std::make_unique<FileReplacement>(path);
    if (!file->write(bytes)) {
        result.error = file->error();
        return result;
    }
    // Writing a large file takes a while: another program may have written it meanwhile.
    if (unless_changed && !(file_stamp(file->target()) == *unless_changed)) {
        result.waiting = std::move(file);
        return result;
    }
    // finish_save() takes the replacement from `waiting`, so it has to be put there first.
    result.waiting = std::move(file);
    finish_save(result);
    return result;
}

void finish_save(SavedText &saved)
{
    // Moved out before the commit, so the replacement is destroyed on return whether or not that
    // works, and a second call finds nothing to do and leaves the result as it was.
    const std::unique_ptr<FileReplacement> file = std::move(saved.waiting);
    if (!file)
        return;
    if (!file->commit()) {
        saved.error = file->error();
        return;
    }
    saved.ok = true;
    // Read after the commit, when the target holds the new bytes.
    saved.size = QFileInfo(file->target()).size();
}
