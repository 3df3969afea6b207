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
    // Set when the file was refused because one of its lines is too long for the editor's
    // layout: that line's number (1-based). `error` then holds the "Open Error" text.
    std::optional<qsizetype> overlong_line;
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

// The most characters one line may hold in the editor. Qt measures a line's width in 26.6 fixed
// point in an int (QFixed), so a line wider than 2^25 px (33,554,432) wraps around to a negative
// width; painting it then crashes in QTextLine. Measured here with DejaVu Sans Mono at 10 pt
// (7.8 px a character): 4,000,000 characters lay out 31,250,000 px wide, 5,000,000 give
// -28,046,400. A million leaves room for characters four times as wide: double-width ones, or
// the zoom up to about 40 pt.
constexpr qsizetype max_line_characters = 1'000'000;

// The number (1-based) of the first line of `text` that holds more than max_line_characters
// characters, or 0 when every line fits the editor's layout.
qsizetype first_overlong_line(QStringView text);

// Told how many of the file's bytes have been read so far, piece by piece, and asked whether to
// go on: false stops the load.
using ReadProgress = std::function<bool(qint64 read, qint64 total)>;

// Opens a file for editing: one read, detection on those bytes, decoding with replacement and
// normalisation (for ASCII bytes, on the bytes before they are widened). The bytes are released
// before the text is normalised, so the peak is the file's bytes plus its decoded text. On failure
// `encoding` is `default_encoding`, as detection would answer. A file that would need more than
// `memory_free` bytes to open (empty: no limit known), that holds more characters than an editor
// can, or a line longer than its layout holds, is refused with a message.
// The error load_text_file() would report before reading a byte (the file cannot be opened, or
// its size alone is too large for `memory_free`), or empty.
QString refusal_before_reading(const QString &path, std::optional<qint64> memory_free);

// What reading `bytes` in `encoding` loses, as load_text_file() counts it.
ReadingLoss reading_loss_of(const QByteArray &bytes, const QString &encoding);

LoadedText load_text_file(const QString &path,
                          const QString &default_encoding,
                          std::optional<qint64> memory_free = memory_budget::available(),
                          const ReadProgress &progress = {});
