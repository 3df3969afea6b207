// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fuzzsupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

namespace {

// Characters that some function in the editor singles out; in no particular order, since a
// fuzzer reaches every byte value equally. The second group (from U+0A0D) is what the encoding
// diagnostics look for. New characters go at the end, so that the seeds keep their meaning.
constexpr std::array<char32_t, 61> special_characters
    = {0x00A0, 0x2028, 0x2029,  0x200B,  0x200C,  0x200D, 0xFEFF, 0x0085, 0x00E9, 0x00DF, 0x0663,
       0x00B2, 0x4E2D, 0x1D7D8, 0x1D400, 0x1F600, 0x3000, 0x1680, 0x2000, 0x200A, 0x202F, 0x205F,
       0x001C, 0x000B, 0x000C,  0x0080,  0x009F,  0xFFFD, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x0301,
       0x0130, 0xFB01, 0x2160,  0x00BD,  0xFF10,  0x0000, 0x000D, 0x0009, 0x00FF, 0x0152, 0x20AC,
       0x0A0D, 0x0D00, 0x00E2,  0x2122,  0x0153,  0x00C3, 0x00A9, 0x00A8, 0xAC00, 0xD7AF, 0xD7B0,
       0x0A00, 0x0A7F, 0x0D7F,  0x0D80,  0x09FF,  0xABFF};

// Values below 0x10000 go in as one unit, lone surrogates such as 0xD800 included. Larger ones
// become a pair: 0x1F600 is stored as 0xD83D and 0xDE00.
void _append(QString &text, char32_t c)
{
    if (c < 0x10000) {
        text.append(QChar(char16_t(c)));
    } else {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    }
}

} // namespace

// Turns any bytes into a text without failing: below 0x80 a byte is its own character, up to 0xEF
// it picks a special character, and from 0xF0 on it announces a unit given by the next two bytes.
QString text_from_bytes(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            text.append(QChar(char16_t(b)));
        } else if (b < 0xF0) {
            // The 112 byte values wrap around the 61 entries: 0x80 is entry 0, 0xBC entry 60, and
            // 0xBD is entry 0 again.
            _append(text, special_characters[(b - 0x80) % special_characters.size()]);
        } else if (i + 2 < bytes.size()) {
            // The high byte comes first: 0xF0, 0xD8, 0x3D gives the unit 0xD83D. With fewer than
            // two bytes left, the leading byte adds nothing and the rest is read by itself.
            text.append(QChar(char16_t(uchar(bytes[i + 1]) << 8 | uchar(bytes[i + 2]))));
            i += 2;
        }
    }
    return text;
}

// Returns exactly count fields for a count of at least one. The last takes all that is left, NUL
// bytes included: "a", NUL, "b", NUL, "c" split in two gives "a" and the remaining three bytes.
QList<QByteArray> fields(QByteArrayView bytes, int count)
{
    QList<QByteArray> result;
    qsizetype from = 0;
    while (result.size() + 1 < count) {
        const qsizetype nul = bytes.indexOf('\0', from);
        if (nul < 0)
            break;
        result.append(bytes.sliced(from, nul - from).toByteArray());
        from = nul + 1;
    }
    result.append(bytes.sliced(std::min(from, bytes.size())).toByteArray());
    while (result.size() < count)
        result.append(QByteArray());
    return result;
}

// The view copies nothing and is valid only as long as the buffer behind data.
QByteArrayView input(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A high surrogate followed by a low one is skipped as a pair; a surrogate met in any other place
// is unpaired.
bool has_unpaired_surrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

QString escaped(QStringView text)
{
    // The input is saved whole; the message needs only enough to read the case.
    constexpr qsizetype shown_units = 600;
    QString shown;
    for (const QChar c : text.first(std::min(text.size(), shown_units))) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('\\'))
            shown.append(c);
        else
            shown.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    if (text.size() > shown_units)
        shown.append(QStringLiteral("... (%1 units in all)").arg(text.size()));
    return shown;
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// Flushes before the abort, which need not write out buffered output and does not return.
void fail(const char *property, const char *file, int line, const QString &detail)
{
    std::fprintf(stderr,
                 "\n== property violated: %s\n   at %s:%d\n   %s\n\n",
                 property,
                 file,
                 line,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz_support
