// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"

#include "codecs/legacydetect.h"
#include "codecs/textcodec.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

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

// Counts of zero bytes at each position of the 2- or 4-byte units of the text: the NUL pattern
// of UTF-16 and UTF-32 without a mark. Latin text in UTF-16 has a zero high byte in most units;
// 8-bit text has NULs nowhere.
struct ZeroCounts
{
    std::array<qsizetype, 4> at{}; // zeros at byte offset 0-3 modulo 4
    qsizetype total = 0;
};

ZeroCounts _zero_counts(const QByteArray &bytes)
{
    ZeroCounts counts;
    const auto *const data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        counts.at[i & 3] += data[i] == 0;
    counts.total = counts.at[0] + counts.at[1] + counts.at[2] + counts.at[3];
    return counts;
}

bool _has_byte(const QByteArray &bytes, char byte)
{
    return std::memchr(bytes.constData(), byte, std::size_t(bytes.size())) != nullptr;
}

// The identifier of UTF-16 or UTF-32 text without a mark whose NUL pattern is plain, and whose
// bytes are strictly valid in that reading: for UTF-32 every unit's top byte is zero (and not
// every low byte); for UTF-16 at least one unit in sixteen has a zero high byte (a space, a digit,
// a line break does) and the low bytes are zero far less often. Empty otherwise.
QString _by_nul_pattern(const QByteArray &bytes, const ZeroCounts &zeros)
{
    const qsizetype size = bytes.size();
    if (size % 4 == 0 && size > 0) {
        const qsizetype units = size / 4;
        if (zeros.at[3] == units && zeros.at[0] < units
            && text_codec::is_valid(bytes, QStringLiteral("utf-32-le")))
            return QStringLiteral("utf-32-le");
        if (zeros.at[0] == units && zeros.at[3] < units
            && text_codec::is_valid(bytes, QStringLiteral("utf-32-be")))
            return QStringLiteral("utf-32-be");
    }
    if (size % 2 != 0)
        return QString();
    const qsizetype units = size / 2;
    const qsizetype odd = zeros.at[1] + zeros.at[3];
    const qsizetype even = zeros.at[0] + zeros.at[2];
    if (odd * 16 >= units && even * 4 <= odd
        && text_codec::is_valid(bytes, QStringLiteral("utf-16-le")))
        return QStringLiteral("utf-16-le");
    if (even * 16 >= units && odd * 4 <= even
        && text_codec::is_valid(bytes, QStringLiteral("utf-16-be")))
        return QStringLiteral("utf-16-be");
    return QString();
}

// ISO-2022-JP is 7-bit and so valid UTF-8; its escape sequences into JIS X 0208 (ESC $ B,
// ESC $ @) or JIS X 0201 (ESC ( J) tell it apart.
bool _is_iso2022jp(const QByteArray &bytes)
{
    if (!_has_byte(bytes, '\x1b'))
        return false;
    const bool escapes
        = bytes.contains("\x1b$B") || bytes.contains("\x1b$@") || bytes.contains("\x1b(J");
    return escapes && text_codec::is_valid(bytes, QStringLiteral("iso-2022-jp"));
}

// UTF-8 but for a few invalid sequences: at least one valid multi-byte sequence, and at most one
// invalid sequence for every eight valid ones. Latin-1 or Windows-1252 text almost never forms
// a valid multi-byte sequence; a damaged or concatenated UTF-8 file is mostly made of them.
bool _is_damaged_utf8(const QByteArray &bytes)
{
    const text_codec::Utf8Counts counts = text_codec::count_utf8_sequences(bytes);
    return counts.valid_multi_byte > 0 && counts.invalid * 8 <= counts.valid_multi_byte;
}

enum class Stage { Marked, Unicode, Legacy };

struct Detection
{
    QString id;
    Stage stage;
};

Detection _detect(const QByteArray &bytes)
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
            return {id, Stage::Marked};
    }
    // Text without NULs (nearly every file) pays one memchr for this stage.
    if (_has_byte(bytes, '\0')) {
        const QString by_pattern = _by_nul_pattern(bytes, _zero_counts(bytes));
        if (!by_pattern.isEmpty())
            return {by_pattern, Stage::Unicode};
    }
    if (_is_iso2022jp(bytes))
        return {QStringLiteral("iso-2022-jp"), Stage::Unicode};
    if (text_codec::is_valid(bytes, QStringLiteral("utf-8")) || _is_damaged_utf8(bytes))
        return {QStringLiteral("utf-8"), Stage::Unicode};
    if (_has_utf16le_unit_below_0100(bytes)
        && text_codec::is_valid(bytes, QStringLiteral("utf-16-le")))
        return {QStringLiteral("utf-16-le"), Stage::Unicode};
    return {rank_legacy_encodings(bytes).constFirst(), Stage::Legacy};
}

} // namespace

QStringList rank_legacy_encodings(const QByteArray &bytes)
{
    // The likeliest legacy reading when one convinces, else the Western rule, which keeps
    // Western files opening as they always did. Only an encoding that the codecs can read is
    // given to the file.
    QStringList ranked;
    const std::optional<QString> legacy = legacy_detect::best(bytes);
    if (legacy && text_codec::is_known(*legacy))
        ranked << *legacy;
    const QString western = legacy_detect::western_fallback(bytes);
    if (!ranked.contains(western))
        ranked << western;
    if (!ranked.contains(QStringLiteral("latin-1")))
        ranked << QStringLiteral("latin-1");
    return ranked;
}

QString detect_encoding(const QByteArray &bytes)
{
    return _detect(bytes).id;
}

QStringList likely_encodings(const QByteArray &bytes)
{
    const Detection detection = _detect(bytes);
    if (detection.stage != Stage::Legacy)
        return {detection.id};
    // What detection answers, then the detector's next readings; the Western rule's answer
    // stays among them, since it is what the file opens in when no reading convinces.
    QStringList likely{detection.id};
    for (const legacy_detect::Guess &guess : legacy_detect::rank(bytes, 3)) {
        if (likely.size() < 3 && text_codec::is_known(guess.id) && !likely.contains(guess.id))
            likely << guess.id;
    }
    return likely;
}

bool looks_binary(const QByteArray &bytes)
{
    if (!_has_byte(bytes, '\0') || !_by_nul_pattern(bytes, _zero_counts(bytes)).isEmpty())
        return false;
    const auto *const data = reinterpret_cast<const uchar *>(bytes.constData());
    qsizetype controls = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = data[i];
        controls += (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r') || b == 0x7F;
    }
    return controls * 8 >= bytes.size();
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
