// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textloader.h"

#include "documents/encodingdetect.h"
#include "documents/hugepages.h"
#include "documents/normalize.h"
#include "documents/textcodec.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Reads the whole file into one buffer of its size. Mapping the file instead would be a little
// faster, but a file truncated by another program while mapped kills the process (SIGBUS).
// Files that report no size (or grew meanwhile) get the rest appended.
QByteArray _read_all(QFile &file)
{
    const qint64 expected = file.size();
    QByteArray bytes(expected, Qt::Uninitialized);
    prefer_huge_pages(bytes.data(), bytes.size());
    qint64 got = 0;
    while (got < expected) {
        const qint64 n = file.read(bytes.data() + got, expected - got);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.resize(got);
    if (got == expected && file.error() == QFileDevice::NoError)
        bytes += file.readAll();
    return bytes;
}

} // namespace

LoadedText load_text_file(const QString &path,
                          const QString &default_encoding,
                          std::optional<qint64> memory_free)
{
    LoadedText loaded;
    loaded.encoding = default_encoding;
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.error = file.errorString();
            return loaded;
        }
        if (memory_free && memory_budget::needed_at_least(file.size()) > *memory_free) {
            loaded.error = memory_budget::too_large_message(
                memory_budget::needed_at_least(file.size()), *memory_free);
            return loaded;
        }
        bytes = _read_all(file);
        if (file.error() != QFileDevice::NoError) {
            loaded.error = file.errorString();
            return loaded;
        }
    }
    if (memory_free) {
        const qint64 needed
            = memory_budget::needed_to_open(bytes.size(), memory_budget::count_line_breaks(bytes));
        if (needed > *memory_free) {
            loaded.error = memory_budget::too_large_message(needed, *memory_free);
            return loaded;
        }
    }
    loaded.encoding = detect_encoding(bytes);
    auto decoded = textcodec::decode(bytes, loaded.encoding);
    bytes = QByteArray();
    // Moved, not copied: normalisation then rewrites the decoded text in its own buffer.
    loaded.text = normalize_line_endings(std::move(decoded->text));
    if (loaded.text.size() > memory_budget::max_characters) {
        loaded = LoadedText{};
        loaded.encoding = default_encoding;
        loaded.error = QCoreApplication::translate(
                           "documents",
                           "The file is too large to open: it holds more than %L1 characters.")
                           .arg(memory_budget::max_characters);
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}
