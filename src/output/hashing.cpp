// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/hashing.h"

#include "output/digest.h"

#include "documents/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace hashing {

namespace {

// Used whenever Digest::create() yields nothing, so an identifier the crypto library refuses gets
// this text too.
HashResult _unknown_algorithm(const QString &algorithm)
{
    return {QString(),
            QCoreApplication::translate("output", "Unknown hash algorithm: %1").arg(algorithm)};
}

HashResult _finish(const Digest &digest, const QString &algorithm)
{
    const QString hex = digest.hex_result();
    // The hexadecimal text is empty when a step of finalising failed. HashResult::ok() looks only
    // at the digest, so an error has to go with an empty one.
    if (hex.isEmpty())
        return {QString(),
                QCoreApplication::translate("output", "The %1 digest could not be computed.")
                    .arg(title(algorithm))};
    return {hex, QString()};
}

} // namespace

HashResult hash_text(const QString &algorithm, const QString &text, const Progress &progress)
{
    std::optional<Digest> digest = Digest::create(algorithm);
    if (!digest)
        return _unknown_algorithm(algorithm);
    // toUtf8() writes "?" for an unpaired surrogate and keeps no state between calls;
    // QStringEncoder would hold back a trailing high surrogate. A piece that would end between
    // the halves of a pair takes the low half too, so each piece encodes as the whole would.
    const QStringView all(text);
    qsizetype at = 0;
    // Empty text skips the loop: the result is the digest of zero bytes, and progress is not
    // called.
    while (at < all.size()) {
        qsizetype end = std::min(all.size(), at + text_piece);
        // The size check comes first because all[end] is read. With 1048577 units and a pair at
        // 1048575 and 1048576, end moves from 1048576 to 1048577 and one piece covers everything.
        if (end < all.size() && all[end - 1].isHighSurrogate() && all[end].isLowSurrogate())
            ++end;
        digest->add_data(all.sliced(at, end - at).toUtf8());
        at = end;
        // A stopped run returns both strings empty, so a caller must notice the stop itself before
        // showing the error.
        if (progress && !progress(at, all.size()))
            return {};
    }
    return _finish(*digest, algorithm);
}

HashResult hash_stream(const QString &algorithm, const TextStream &stream, const Progress &progress)
{
    std::optional<Digest> digest = Digest::create(algorithm);
    if (!digest)
        return _unknown_algorithm(algorithm);
    // Each piece is encoded on its own, so a pair split across two pieces would become two "?".
    // Progress is handed on to the stream and not called here.
    const bool whole
        = stream([&digest](const QString &piece) { digest->add_data(piece.toUtf8()); }, progress);
    // False stands for a stop as well as a failure, so here a stopped run does carry an error
    // text.
    if (!whole)
        return {QString(),
                QCoreApplication::translate("output", "The file could not be read to its end.")};
    return _finish(*digest, algorithm);
}

HashResult hash_file(const QString &algorithm, const QString &path, const Progress &progress)
{
    std::optional<Digest> digest = Digest::create(algorithm);
    if (!digest)
        return _unknown_algorithm(algorithm);
    QFile file;
    // Unbuffered: each chunk goes straight from the system into our buffer.
    if (QString refusal = open_regular_file(file, path, QIODevice::Unbuffered); !refusal.isEmpty())
        return {QString(), refusal};
    QByteArray buffer(chunk_size, Qt::Uninitialized);
    // Only progress uses the size; the loop runs until a read returns 0, so a file that grows
    // meanwhile is hashed to its new end.
    const qint64 size = file.size();
    qint64 done = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), chunk_size);
        if (read < 0)
            return {QString(), file.errorString()};
        if (read == 0)
            break;
        digest->add_data(QByteArrayView(buffer.constData(), read));
        done += read;
        // The total never falls below the bytes done: a file of 100000 bytes reports 65536 and
        // then 100000 of 100000, and growth raises both.
        if (progress && !progress(done, std::max(size, done)))
            return {};
    }
    return _finish(*digest, algorithm);
}

QString title(const QString &algorithm)
{
    return algorithm.toUpper();
}

QString result_message(const QString &algorithm, const QString &subject, const QString &digest)
{
    // One arg() call fills all three places in a single pass, so a "%3" inside a file name stays
    // as it is.
    return QCoreApplication::translate("output", "%1(%2) =\n%3\n\n✅ Copied to clipboard.")
        .arg(title(algorithm), subject, digest);
}

QString document_message(const QString &algorithm, const QString &digest)
{
    return result_message(algorithm, QCoreApplication::translate("output", "document"), digest);
}

QString file_message(const QString &algorithm, const QString &path, const QString &digest)
{
    const QString normal = QDir::fromNativeSeparators(path);
    // Without a slash lastIndexOf() gives -1, and mid(0) keeps the whole name; "/tmp/a.txt" has
    // its last slash at 4, and mid(5) gives "a.txt".
    return result_message(algorithm, normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1), digest);
}

QString copied_status(const QString &algorithm)
{
    return QCoreApplication::translate("output", "%1 copied to clipboard").arg(title(algorithm));
}

QString select_file_title()
{
    return QCoreApplication::translate("output", "Select File");
}

QString select_file_filter()
{
    return QCoreApplication::translate("output", "All Files (*.*)");
}

QString error_title()
{
    return QCoreApplication::translate("output", "Hash Error");
}

} // namespace hashing
