// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <functional>

// Digests of a document's text or of a file, and the texts the hash commands show.
namespace hashing {

// Files are fed to the digest in pieces of this size and never held whole.
inline constexpr qint64 chunk_size = 65536;
// A document's text is encoded and hashed in pieces of this many UTF-16 units.
inline constexpr qsizetype text_piece = 1048576;
inline constexpr int status_timeout_ms = 3000;

struct HashResult
{
    QString digest; // lower-case hexadecimal; empty on failure
    QString error;  // the failure's own description; empty on success
    bool ok() const { return !digest.isEmpty(); }
};

// Told how far the digest has come (in characters or bytes); returning false stops it, and the
// result is then empty.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The text as the editor holds it, encoded as UTF-8 with "?" for unpaired surrogates and
// otherwise untouched (no normalisation). Encoded in pieces that never split a surrogate pair,
// so the digest is that of the whole text encoded at once.
HashResult hash_text(const QString &algorithm, const QString &text, const Progress &progress = {});
// A text too large to hold, passed piece by piece to the sink `stream` is given; each piece is
// encoded as UTF-8 as hash_text() encodes the whole (pieces never split a surrogate pair).
// `stream` returns false when it failed or was stopped.
using TextStream = std::function<bool(const std::function<void(const QString &)> &sink,
                                      const Progress &progress)>;
HashResult
hash_stream(const QString &algorithm, const TextStream &stream, const Progress &progress = {});
// The file's raw bytes. Opening or reading failures carry the platform's description.
HashResult hash_file(const QString &algorithm, const QString &path, const Progress &progress = {});

// Box title and status word: the identifier in upper case ("SHA256", without a hyphen).
QString title(const QString &algorithm);
// "{title}({subject}) =\n{digest}\n\n✅ Copied to clipboard."
QString result_message(const QString &algorithm, const QString &subject, const QString &digest);
QString document_message(const QString &algorithm, const QString &digest);
// Names the file by the last component of `path`.
QString file_message(const QString &algorithm, const QString &path, const QString &digest);
QString copied_status(const QString &algorithm);

QString select_file_title();
QString select_file_filter();
QString error_title();

} // namespace hashing
