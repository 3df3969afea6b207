// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/textcodec.h"

#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Texts that string literals cannot show readably, and how tests spell them.
namespace test_texts {

// A text of the given UTF-16 code units, NULs and lone surrogates included.
inline QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

// "U+0041 U+00E9": a failed comparison then shows which code unit differs.
inline QString code_units(const QString &text)
{
    QStringList parts;
    for (const QChar c : text)
        parts << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

// '~' stands for U+0000, which a string literal cannot hold readably.
inline QString with_nuls(QString text)
{
    return text.replace(QLatin1Char('~'), QChar(0));
}

// A text whose bytes went through the wrong decoder, as it comes out of the decoder.
inline QString decoded_as(const QString &original, const char *written_as, const char *read_as)
{
    const QByteArray bytes = *text_codec::encode(original, QLatin1String(written_as));
    return text_codec::decode(bytes, QLatin1String(read_as))->text;
}

} // namespace test_texts
