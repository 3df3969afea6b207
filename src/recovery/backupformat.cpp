// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/backupformat.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QtEndian>

namespace backup_format {

namespace {

// Written by write() as the first line and compared whole by decode(), so changing it turns every
// backup already on disk into "not a recovery file".
constexpr char magic[] = "VEXLIN RECOVERY 1";

// The pieces' bytes as UTF-16LE; on a little-endian machine the string's own memory.
QByteArray le_bytes(const QString &piece)
{
    // On a little-endian machine the returned array borrows the string's memory and is valid only
    // while `piece` lives unchanged. write() uses each one at once, inside its loop.
    const auto *data = reinterpret_cast<const char *>(piece.constData());
    const qsizetype size = piece.size() * qsizetype(sizeof(char16_t));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return QByteArray::fromRawData(data, size);
    QByteArray swapped(size, Qt::Uninitialized);
    qToLittleEndian<char16_t>(piece.constData(), piece.size(), swapped.data());
    return swapped;
}

} // namespace

// Goes over the pieces twice: the header stands before the text but carries its length and
// checksum, so both must be known before the first byte goes out. Thus `out` is only written
// forward, without seeking.
bool write(QIODevice &out, const Header &header, const QList<QString> &pieces)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 length = 0;
    for (const QString &piece : pieces) {
        hash.addData(le_bytes(piece));
        // Counted in UTF-16 units, not bytes: pieces "ab" and "c" give length 3 and a body of 6
        // bytes.
        length += piece.size();
    }
    QJsonObject json;
    json.insert(QStringLiteral("path"), header.path);
    json.insert(QStringLiteral("encoding"), header.encoding);
    json.insert(QStringLiteral("opened_encoding"), header.opened_encoding);
    json.insert(QStringLiteral("mode"), header.mode);
    json.insert(QStringLiteral("file_line_endings"), line_endings::id(header.file_line_endings));
    json.insert(QStringLiteral("line_ending"), line_endings::id(header.line_ending));
    json.insert(QStringLiteral("line_ending_chosen"), header.line_ending_chosen);
    json.insert(QStringLiteral("pane"), header.pane);
    json.insert(QStringLiteral("index"), header.index);
    json.insert(QStringLiteral("cursor"), header.cursor);
    json.insert(QStringLiteral("saved_at"), header.saved_at.toUTC().toString(Qt::ISODateWithMs));
    json.insert(QStringLiteral("length"), length);
    json.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    // Compact JSON has no line breaks of its own, and one inside a value is escaped, so the LF
    // added here is the first after the magic line. decode() relies on that to find where the text
    // starts.
    QByteArray head
        = QByteArray(magic) + '\n' + QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    // A short write counts as failure too. What was already written stays in the device, for the
    // caller to drop.
    if (out.write(head) != head.size())
        return false;
    for (const QString &piece : pieces) {
        const QByteArray bytes = le_bytes(piece);
        if (out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The checksum and body depend only on the joined text, so one piece gives the same bytes as the
// same text split into several.
QByteArray encode(const Backup &backup)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, backup.header, {backup.text});
    return bytes;
}

// Checks from the outside in: magic line, header, text length, checksum. The backup is filled only
// after all of them pass, so a failed result has an error and a default Backup.
ReadResult decode(const QByteArray &bytes)
{
    ReadResult result;
    const qsizetype magic_end = bytes.indexOf('\n');
    if (magic_end < 0 || bytes.left(magic_end) != magic) {
        result.error = QStringLiteral("not a recovery file");
        return result;
    }
    const qsizetype head_end = bytes.indexOf('\n', magic_end + 1);
    if (head_end < 0) {
        result.error = QStringLiteral("truncated header");
        return result;
    }
    QJsonParseError parse_error;
    // With the magic line's LF at 17 and the header's at 318, this takes 300 bytes from offset 18,
    // both line ends left out.
    const QJsonDocument doc
        = QJsonDocument::fromJson(bytes.mid(magic_end + 1, head_end - magic_end - 1), &parse_error);
    const QJsonObject json = doc.object();
    const QDateTime saved_at = QDateTime::fromString(
        json.value(QStringLiteral("saved_at")).toString(), Qt::ISODateWithMs);
    // A missing length becomes -1 and is refused below, while 0 is valid: an empty document.
    const qint64 length = json.value(QStringLiteral("length")).toInteger(-1);
    if (parse_error.error != QJsonParseError::NoError || !doc.isObject() || length < 0
        || !saved_at.isValid()) {
        result.error = QStringLiteral("damaged header");
        return result;
    }
    const QByteArray body = bytes.mid(head_end + 1);
    // A recorded length of 3 needs exactly 6 bytes: 5 are "truncated text", 8 are "text longer
    // than recorded".
    if (body.size() != length * qint64(sizeof(char16_t))) {
        result.error = body.size() < length * qint64(sizeof(char16_t))
                           ? QStringLiteral("truncated text")
                           : QStringLiteral("text longer than recorded");
        return result;
    }
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
        != json.value(QStringLiteral("sha256")).toString().toLatin1()) {
        result.error = QStringLiteral("damaged text (checksum mismatch)");
        return result;
    }
    Header &header = result.backup.header;
    // From here on a missing field is no error and gives an empty text, 0 or false. Pane, index
    // and cursor are not range-checked, so whoever uses them must bound them.
    header.path = json.value(QStringLiteral("path")).toString();
    header.encoding = json.value(QStringLiteral("encoding")).toString();
    header.opened_encoding = json.value(QStringLiteral("opened_encoding")).toString();
    header.mode = json.value(QStringLiteral("mode")).toString();
    header.file_line_endings
        = line_endings::from_id(json.value(QStringLiteral("file_line_endings")).toString())
              .value_or(LineEnding::Lf);
    header.line_ending = line_endings::from_id(json.value(QStringLiteral("line_ending")).toString())
                             .value_or(LineEnding::Lf);
    header.line_ending_chosen = json.value(QStringLiteral("line_ending_chosen")).toBool();
    header.pane = json.value(QStringLiteral("pane")).toInt();
    header.index = json.value(QStringLiteral("index")).toInt();
    header.cursor = json.value(QStringLiteral("cursor")).toInt();
    header.saved_at = saved_at;
    QString text(qsizetype(length), Qt::Uninitialized);
    // The size check above guarantees that `length` units are there to read, and they fill the
    // whole uninitialised string.
    qFromLittleEndian<char16_t>(body.constData(), length, text.data());
    result.backup.text = std::move(text);
    result.ok = true;
    return result;
}

ReadResult read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    return decode(file.readAll());
}

} // namespace backup_format
