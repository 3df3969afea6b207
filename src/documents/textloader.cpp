// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textloader.h"

#include "codecs/encodingdetect.h"
#include "codecs/hugepages.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "documents/regularfile.h"
#include "documents/textsaver.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

struct ReadBytes
{
    QByteArray bytes;
    qint64 line_breaks = 0;
    AsciiCheck ascii;
    bool cancelled = false;
};

// Reads the whole file into one buffer of its size. Mapping the file instead would be a little
// faster, but a file truncated by another program while mapped kills the process (SIGBUS).
// Files that report no size (or grew meanwhile) get the rest appended. Line breaks are counted
// and ASCII is recognised piece by piece as the bytes arrive, while each piece is still in
// the cache: a separate pass over the whole buffer cost a tenth of the open pipeline.
ReadBytes _read_all(QFile &file, const ReadProgress &progress)
{
    constexpr qint64 piece = qint64(512) * 1024;
    const qint64 expected = file.size();
    ReadBytes read;
    read.bytes = QByteArray(expected, Qt::Uninitialized);
    prefer_huge_pages(read.bytes.data(), read.bytes.size());
    memory_budget::LineBreakCounter breaks;
    qint64 got = 0;
    while (got < expected) {
        const qint64 n = file.read(read.bytes.data() + got, std::min(piece, expected - got));
        if (n <= 0)
            break;
        const QByteArrayView piece_read(read.bytes.constData() + got, n);
        breaks.add(piece_read);
        read.ascii = read.ascii && check_ascii(piece_read);
        got += n;
        if (progress && !progress(got, expected)) {
            read.cancelled = true;
            read.bytes = QByteArray();
            return read;
        }
    }
    read.bytes.resize(got);
    if (got == expected && file.error() == QFileDevice::NoError) {
        const QByteArray rest = file.readAll();
        breaks.add(rest);
        read.ascii = read.ascii && check_ascii(rest);
        read.bytes += rest;
    }
    read.line_breaks = breaks.count();
    return read;
}

} // namespace

QString refusal_before_reading(const QString &path, std::optional<qint64> memory_free)
{
    QFile file;
    if (QString refusal = open_regular_file(file, path); !refusal.isEmpty())
        return refusal;
    const qint64 least = memory_budget::needed_at_least(file.size());
    if (memory_free && least > *memory_free)
        return memory_budget::too_large_message(least, *memory_free);
    return QString();
}

ReadingLoss reading_loss_of(const QByteArray &bytes, const QString &encoding)
{
    ReadingLoss loss;
    loss.binary = looks_binary(bytes);
    if (const auto decoded = text_codec::decode(bytes, encoding)) {
        loss.undecodable = decoded->replaced;
        loss.controls_removed = count_removed_controls(decoded->text);
    }
    return loss;
}

LoadedText load_text_file(const QString &path,
                          const QString &default_encoding,
                          std::optional<qint64> memory_free,
                          const ReadProgress &progress)
{
    LoadedText loaded;
    loaded.encoding = default_encoding;
    ReadBytes read;
    {
        QFile file;
        loaded.error = open_regular_file(file, path);
        if (!loaded.error.isEmpty())
            return loaded;
        const qint64 least = memory_budget::needed_at_least(file.size());
        if (memory_free && least > *memory_free) {
            loaded.error = memory_budget::too_large_message(least, *memory_free);
            loaded.too_large = memory_budget::Shortfall{least, *memory_free};
            return loaded;
        }
        read = _read_all(file, progress);
        if (read.cancelled) {
            loaded.cancelled = true;
            return loaded;
        }
        if (file.error() != QFileDevice::NoError) {
            loaded.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return loaded;
        }
    }
    if (memory_free) {
        const qint64 needed = memory_budget::needed_to_open(read.bytes.size(), read.line_breaks);
        if (needed > *memory_free) {
            loaded.error = memory_budget::too_large_message(needed, *memory_free);
            loaded.too_large = memory_budget::Shortfall{needed, *memory_free};
            return loaded;
        }
    }
    // ASCII bytes can only be UTF-8, unless their NULs or escapes make them UTF-16, UTF-32 or
    // ISO-2022-JP: bytes that need no clean-up are neither, nor are those without NUL and ESC.
    const bool plain_ascii
        = read.ascii.ascii
          && (read.ascii.normalised
              || (!std::memchr(read.bytes.constData(), 0, std::size_t(read.bytes.size()))
                  && !std::memchr(read.bytes.constData(), 0x1B, std::size_t(read.bytes.size()))));
    loaded.encoding = plain_ascii ? QStringLiteral("utf-8") : detect_encoding(read.bytes);
    loaded.loss.binary = !plain_ascii && looks_binary(read.bytes);
    const QByteArray mark = byte_order_mark_of(loaded.encoding);
    if (!mark.isEmpty() && read.bytes.startsWith(mark))
        loaded.mark = mark;
    if (read.ascii.ascii && loaded.encoding == QLatin1String("utf-8")) {
        // The clean-up, when one is needed at all, runs on the bytes, before they are widened
        // to twice their size.
        if (!read.ascii.normalised) {
            loaded.loss.controls_removed = count_removed_control_bytes(read.bytes);
            loaded.line_endings = line_endings::of_bytes(read.bytes);
            normalize_ascii_in_place(read.bytes);
        }
        loaded.text = std::move(text_codec::decode(read.bytes, loaded.encoding)->text);
        read.bytes = QByteArray();
    } else {
        auto decoded = text_codec::decode(read.bytes, loaded.encoding);
        read.bytes = QByteArray();
        loaded.loss.undecodable = decoded->replaced;
        loaded.loss.controls_removed = count_removed_controls(decoded->text);
        loaded.line_endings = line_endings::of(decoded->text);
        // Moved, not copied: normalisation then rewrites the decoded text in its own buffer.
        loaded.text = normalize_line_endings(std::move(decoded->text));
    }
    if (loaded.text.size() > memory_budget::max_characters) {
        loaded = LoadedText{};
        loaded.encoding = default_encoding;
        loaded.error
            = QCoreApplication::translate(
                  "documents", "The file is too large to open: it holds more than %L1 characters.")
                  .arg(memory_budget::max_characters);
        return loaded;
    }
    if (const qsizetype line = first_overlong_line(loaded.text)) {
        loaded = LoadedText{};
        loaded.encoding = default_encoding;
        loaded.overlong_line = line;
        loaded.error = QCoreApplication::translate(
                           "documents",
                           "The file cannot be shown: line %L1 holds more than %L2 characters, "
                           "more than the editor can lay out in one line.")
                           .arg(line)
                           .arg(max_line_characters);
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

qsizetype first_overlong_line(QStringView text)
{
    qsizetype line = 1;
    qsizetype start = 0;
    for (;;) {
        // indexOf() of one character runs at memchr speed: 100 MB take a few tens of ms.
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype stop = end < 0 ? text.size() : end;
        if (stop - start > max_line_characters)
            return line;
        if (end < 0)
            return 0;
        start = end + 1;
        ++line;
    }
}
