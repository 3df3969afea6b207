// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>

// The encoding identifier of a file's whole content: byte-order mark first, then strict trials
// as UTF-8 and as UTF-16 little-endian (which also needs some unit below U+0100), then a
// single-byte encoding, which accepts anything.
QString detect_encoding(const QByteArray &bytes);

// detect_encoding on the file at `path`; `fallback` when it cannot be opened or read.
QString detect_file_encoding(const QString &path, const QString &fallback);
