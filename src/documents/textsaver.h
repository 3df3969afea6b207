// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"
#include "diskwatch/filestamp.h"
#include "documents/filereplacement.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct SavedText
{
    bool ok = false;
    qint64 size = 0; // bytes on disk after the write
    QString error;   // the file and the system's reason when the write failed
    // The file changed since the stamp the save was given while the new bytes were written:
    // they wait beside it until finish_save() puts them in place or this goes.
    std::unique_ptr<FileReplacement> waiting;
};

// The byte-order mark that a file opened in `detected` carried, when that identifier is only ever
// detected from its mark (UTF-16 or UTF-32 with a fixed byte order); empty otherwise.
QByteArray byte_order_mark_of(const QString &detected);

// The bytes a save writes: `text` normalised, every line ended as `line_ending` says, encoded in
// `encoding` with replacement, preceded by `keep_mark` when the identifier itself writes no mark.
// Nothing for an identifier that names no encoding.
std::optional<QByteArray> encode_for_save(const QString &text,
                                          const QString &encoding,
                                          const QByteArray &keep_mark = {},
                                          LineEnding line_ending = LineEnding::Lf);

// encode_for_save(), telling also what it wrote as "?": how many characters, and the line
// (from 1) of the first one, 0 when none.
struct EncodedForSave
{
    QByteArray bytes;
    qsizetype lost = 0;
    qsizetype first_lost_line = 0;
};
std::optional<EncodedForSave> encode_for_save_counted(const QString &text,
                                                      const QString &encoding,
                                                      const QByteArray &keep_mark = {},
                                                      LineEnding line_ending = LineEnding::Lf);

// Writes `text` to `path` through a temporary file that replaces the old one only once every
// byte is on disk, so that a failed write leaves the old file as it was. With `unless_changed`,
// the file is looked at once more just before it is replaced: when it no longer matches that
// stamp, nothing is replaced and the result holds the written bytes `waiting`.
SavedText save_text_file(const QString &path,
                         const QString &text,
                         const QString &encoding,
                         const QByteArray &keep_mark = {},
                         LineEnding line_ending = LineEnding::Lf,
                         const std::optional<FileStamp> &unless_changed = std::nullopt);
// Writes `bytes` to `path` as save_text_file() does.
SavedText save_bytes_file(const QString &path,
                          const QByteArray &bytes,
                          const std::optional<FileStamp> &unless_changed = std::nullopt);
// Puts the waiting bytes of `saved` in place, whatever the file holds now.
void finish_save(SavedText &saved);
