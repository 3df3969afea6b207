// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The encoding identifier of a file's whole content: byte-order mark first; then the NUL pattern
// of UTF-16 or UTF-32 text without a mark (either byte order, kept: "utf-16-le", ...); then
// ISO-2022-JP by its escape sequences; then strict UTF-8; then UTF-8 with a few invalid
// sequences (a damaged file); then UTF-16 without a mark that has some unit below U+0100; then
// the legacy guess of rank_legacy_encodings().
QString detect_encoding(const QByteArray &bytes);

// The legacy encodings that `bytes` (neither Unicode nor ISO-2022) most likely are in, most
// likely first; never empty, since Latin-1 reads anything. This is the one place where
// detection guesses among the 8-bit and multi-byte legacy encodings.
QStringList rank_legacy_encodings(const QByteArray &bytes);

// Detection's best (at most) three readings of `bytes`, best first: what Fix Garbled Text marks
// "(likely)" among the readings that decode without replacement.
QStringList likely_encodings(const QByteArray &bytes);

// Whether the bytes look like no text in any reading: a NUL byte, and NUL and control bytes
// (other than TAB, LF, FF and CR) making up an eighth of them or more, in a file that holds no
// UTF-16 or UTF-32 text.
bool looks_binary(const QByteArray &bytes);

// detect_encoding on the file at `path`; `fallback` when it cannot be opened or read.
QString detect_file_encoding(const QString &path, const QString &fallback);
