// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textcodec.h"

#include <QStringDecoder>

namespace textcodec {

bool is_known(const QString &id)
{
    return id == QLatin1String("utf-8");
}

// Nothing comes back only for an unknown `id`: malformed bytes still give a text, with U+FFFD in
// their place and `strict_valid` false.
std::optional<Decoded> decode(const QByteArray &bytes, const QString &id)
{
    if (!is_known(id))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Decoded result;
    result.text = decoder.decode(bytes);
    // Has to follow the assignment above: decode() returns a lazy result, and the conversion that
    // finds errors runs when it becomes a QString.
    result.strict_valid = !decoder.hasError();
    return result;
}

// Empty input gives an empty text, not nothing.
std::optional<QString> decode_strict(const QByteArray &bytes, const QString &id)
{
    auto decoded = decode(bytes, id);
    if (!decoded || !decoded->strict_valid)
        return std::nullopt;
    return decoded->text;
}

std::optional<QByteArray> encode(const QString &text, const QString &id)
{
    if (!is_known(id))
        return std::nullopt;
    return text.toUtf8();
}

} // namespace textcodec
