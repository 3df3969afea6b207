// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"
#include "codecs/readingloss.h"
#include "documents/memorybudget.h"

#include <QString>

#include <functional>
#include <optional>

struct LoadedText
{
    QString text;                             // decoded with replacement and normalised
    QString encoding;                         // the detected identifier
    LineEnding line_endings = LineEnding::Lf; // what the file had before normalisation
    QString error; // the platform's description when the file could not be read
    // Set when the file was refused because it would not fit in memory; `error` then holds the
    // "Open Error" text, which other commands word their own way.
    std::optional<memory_budget::Shortfall> too_large;
    bool ok = false;
    bool cancelled = false; // the progress report asked to stop; nothing else is set
    // How exact the reading was: byte sequences that became U+FFFD, and NULs and control
    // characters that normalisation removed (line-ending changes aside). A save writes the file
    // without them.
    ReadingLoss loss;
    // The byte-order mark the file began with when its encoding was detected by it (UTF-16 or
    // UTF-32 with a fixed byte order), which a save keeps; empty otherwise.
    QByteArray mark;
};

// Told how many of the file's bytes have been read so far, piece by piece, and asked whether to
// go on: false stops the load.
using ReadProgress = std::function<bool(qint64 read, qint64 total)>;

// Opens a file for editing: one read, detection on those bytes, decoding with replacement and
// normalisation (for ASCII bytes, on the bytes before they are widened). The bytes are released
// before the text is normalised, so the peak is the file's bytes plus its decoded text. On failure
// `encoding` is `default_encoding`, as detection would answer. A file that would need more than
// `memory_free` bytes to open (empty: no limit known) or that holds more characters than an editor
// can is refused with a message.
// The error load_text_file() would report before reading a byte (the file cannot be opened, or
// its size alone is too large for `memory_free`), or empty.
QString refusal_before_reading(const QString &path, std::optional<qint64> memory_free);

// What reading `bytes` in `encoding` loses, as load_text_file() counts it.
ReadingLoss reading_loss_of(const QByteArray &bytes, const QString &encoding);

LoadedText load_text_file(const QString &path,
                          const QString &default_encoding,
                          std::optional<qint64> memory_free = memory_budget::available(),
                          const ReadProgress &progress = {});
