// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The text encodings by identifier (the eleven Unicode and Western ones and every legacy one):
// replacing decode and encode, and strict trials.
namespace text_codec {

struct Decoded
{
    QString text;
    bool strict_valid = false; // no sequence had to be replaced
    qsizetype replaced = 0;    // how many undecodable sequences became U+FFFD
};

// The characters an encoding cannot represent in a text: how many, and the index (in UTF-16
// units) of the first one, -1 when there is none. A lone surrogate counts for every encoding.
struct Unrepresented
{
    qsizetype count = 0;
    qsizetype first = -1;
};

struct Encoded
{
    QByteArray bytes;
    Unrepresented lost; // written as "?"
};

bool is_known(const QString &id);

// Decodes with replacement: every undecodable sequence becomes U+FFFD (maximal subparts).
// An unknown identifier yields nothing.
std::optional<Decoded> decode(const QByteArray &bytes, const QString &id);

// Decodes only when every sequence is valid in `id`; nothing otherwise.
std::optional<QString> decode_strict(const QByteArray &bytes, const QString &id);

// Whether decode_strict would succeed, without building the text: a single read-only pass,
// several times faster than decoding. False for an unknown identifier.
bool is_valid(const QByteArray &bytes, const QString &id);

// The characters of the bytes 80-FF of a single-byte identifier (U+FFFD where the encoding leaves
// a byte undefined); nothing for any other identifier.
std::optional<std::array<char16_t, 128>> single_byte_high_half(const QString &id);

// Encodes with replacement ("?" for what `id` cannot represent), with the byte-order mark the
// identifier writes. An unknown identifier yields nothing.
std::optional<QByteArray> encode(const QString &text, const QString &id);
// encode(), telling also what it had to write as "?".
std::optional<Encoded> encode_counted(const QString &text, const QString &id);

// How the bytes read as UTF-8: multi-byte sequences that are valid, and invalid sequences
// (maximal subparts, each of which decoding turns into one U+FFFD).
struct Utf8Counts
{
    qsizetype valid_multi_byte = 0;
    qsizetype invalid = 0;
};
Utf8Counts count_utf8_sequences(const QByteArray &bytes);

} // namespace text_codec
