// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"

#include "codecs/legacydetect.h"
#include "codecs/textcodec.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <array>

namespace {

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
    // Neither Unicode nor ISO-2022: the likeliest legacy reading when one convinces, else the
    // Western rule, which keeps Western files opening as they always did. Only an encoding
    // that the codecs can read is given to the file.
    const std::optional<QString> legacy = legacy_detect::best(bytes);
    if (legacy && text_codec::is_known(*legacy))
        return *legacy;
    return legacy_detect::western_fallback(bytes);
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
