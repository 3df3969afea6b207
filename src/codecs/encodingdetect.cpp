// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"

#include "codecs/textcodec.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <array>

namespace {

// A file that passed neither trial read as Latin-1 turns its bytes 80-9F into C1 controls, which
// normalisation then deletes: the quotation marks, dashes and euro signs of Windows-1252 text
// would vanish. Such text is read as Windows-1252 instead when that loses nothing, i.e. when
// none of those bytes is one that Windows-1252 leaves unassigned.
bool _has_c1_byte(const QByteArray &bytes)
{
    // Branch-free blocks, so that the compiler can vectorise the test; stops at the first hit.
    constexpr qsizetype block = 4096;
    const auto *const data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype start = 0; start < bytes.size(); start += block) {
        const qsizetype stop = std::min(bytes.size(), start + block);
        int found = 0;
        for (qsizetype i = start; i < stop; ++i)
            found |= uchar(data[i] - 0x80) < 0x20;
        if (found)
            return true;
    }
    return false;
}

bool _reads_better_as_cp1252(const QByteArray &bytes)
{
    return _has_c1_byte(bytes) && text_codec::is_valid(bytes, QStringLiteral("cp1252"));
}

// Nearly every even-length 8-bit file that is not UTF-8 also passes the strict UTF-16 trial and
// would open as CJK-like garbage. Real UTF-16 text always holds some unit below U+0100 (a space,
// a digit, a line break), whose high byte is 00; 8-bit text would need a NUL byte for that.
bool _has_utf16le_unit_below_0100(const QByteArray &bytes)
{
    const auto *const data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 1; i < bytes.size(); i += 2) {
        if (data[i] == 0)
            return true;
    }
    return false;
}

} // namespace

QString detect_encoding(const QByteArray &bytes)
{
    // Longest first: FF FE 00 00 would otherwise read as a UTF-16 mark.
    static const std::array<std::pair<QByteArrayView, QLatin1String>, 5> marks = {{
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QLatin1String("utf-32-le")},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QLatin1String("utf-32-be")},
        {QByteArrayView("\xFF\xFE", 2), QLatin1String("utf-16-le")},
        {QByteArrayView("\xFE\xFF", 2), QLatin1String("utf-16-be")},
        {QByteArrayView("\xEF\xBB\xBF", 3), QLatin1String("utf-8-sig")},
    }};
    for (const auto &[mark, id] : marks) {
        if (bytes.startsWith(mark))
            return id;
    }
    if (text_codec::is_valid(bytes, QStringLiteral("utf-8")))
        return QStringLiteral("utf-8");
    if (_has_utf16le_unit_below_0100(bytes)
        && text_codec::is_valid(bytes, QStringLiteral("utf-16")))
        return QStringLiteral("utf-16");
    return _reads_better_as_cp1252(bytes) ? QStringLiteral("cp1252") : QStringLiteral("latin-1");
}

QString detect_file_encoding(const QString &path, const QString &fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fallback;
    return detect_encoding(bytes);
}
