// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/textcodec.h"

#include "codecs/hugepages.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every codec is written out here rather than taken from QStringDecoder/QStringEncoder: in Qt 6.4
// those keep a cut-off UTF-8 sequence pending, pass lone UTF-16 surrogates, drop an odd trailing
// byte, garble UTF-32 units above U+10FFFF, drop a leading UTF-8 byte-order mark, map five
// unassigned Windows-1252 bytes to C1 controls and write 0x1A for unencodable characters.
// Decoders write into a buffer sized for the worst case; untouched pages of it are never faulted
// in, and the unused tail is handed back when the text is finished.

namespace text_codec {

namespace {

enum class Codec {
    Utf8,
    Utf8Sig,
    Utf16,
    Utf16Le,
    Utf16Be,
    Utf32,
    Utf32Le,
    Utf32Be,
    Ascii,
    Latin1,
    Cp1252
};

std::optional<Codec> _codec_for(const QString &id)
{
    static const struct
    {
        QLatin1String id;
        Codec codec;
    } table[] = {{QLatin1String("utf-8"), Codec::Utf8},
                 {QLatin1String("utf-8-sig"), Codec::Utf8Sig},
                 {QLatin1String("utf-16"), Codec::Utf16},
                 {QLatin1String("utf-16-le"), Codec::Utf16Le},
                 {QLatin1String("utf-16-be"), Codec::Utf16Be},
                 {QLatin1String("utf-32"), Codec::Utf32},
                 {QLatin1String("utf-32-le"), Codec::Utf32Le},
                 {QLatin1String("utf-32-be"), Codec::Utf32Be},
                 {QLatin1String("ascii"), Codec::Ascii},
                 {QLatin1String("latin-1"), Codec::Latin1},
                 {QLatin1String("cp1252"), Codec::Cp1252}};
    for (const auto &entry : table) {
        if (id == entry.id)
            return entry.codec;
    }
    return std::nullopt;
}

constexpr char16_t replacement = 0xFFFD;
constexpr char32_t invalid_sequence = 0xFFFFFFFF;

// Bytes 80-9F of Windows-1252; the five unassigned ones read as U+FFFD.
constexpr std::array<char16_t, 32> cp1252_high
    = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

struct Written
{
    char16_t *end;
    bool valid;
};

// ---- shared fast paths ----------------------------------------------------------------------

// The first byte at or after `p` that is not ASCII, or `end`.
const uchar *_skip_ascii(const uchar *p, const uchar *end)
{
#if defined(__SSE2__)
    while (end - p >= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0)
            break;
        p += 32;
    }
#endif
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// Copies the ASCII run at `p` into `out`. The caller guarantees room for one unit per remaining
// input byte: whole 16-byte blocks are stored even past the run's end, and what lies beyond it is
// overwritten by the next step.
void _copy_ascii_run(const uchar *&p, const uchar *end, char16_t *&out)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(v, zero));
        const unsigned mask = unsigned(_mm_movemask_epi8(v));
        if (mask != 0) {
            const int run = std::countr_zero(mask);
            p += run;
            out += run;
            return;
        }
        p += 16;
        out += 16;
    }
#endif
    while (p < end && *p < 0x80)
        *out++ = *p++;
}

void _widen(const uchar *p, const uchar *end, char16_t *out)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    while (p < end)
        *out++ = *p++;
}

char16_t *_put(char16_t *out, char32_t cp)
{
    if (cp < 0x10000) {
        *out++ = char16_t(cp);
    } else {
        *out++ = QChar::highSurrogate(cp);
        *out++ = QChar::lowSurrogate(cp);
    }
    return out;
}

// ---- UTF-8 ------------------------------------------------------------------------------------

// How many continuation bytes a lead byte takes and the range its first one must lie in (later
// ones are always 80-BF). The narrowed ranges after E0, ED, F0 and F4 reject overlong forms,
// surrogates and code points above U+10FFFF at the earliest byte, which is what makes an invalid
// sequence end at its maximal subpart.
struct Lead
{
    uchar need = 0; // 0: the byte starts no sequence
    uchar low = 0;
    uchar high = 0;
};

constexpr std::array<Lead, 256> utf8_leads = [] {
    std::array<Lead, 256> leads{};
    for (int b = 0xC2; b <= 0xDF; ++b)
        leads[b] = {1, 0x80, 0xBF};
    for (int b = 0xE0; b <= 0xEF; ++b)
        leads[b] = {2, 0x80, 0xBF};
    leads[0xE0] = {2, 0xA0, 0xBF};
    leads[0xED] = {2, 0x80, 0x9F};
    for (int b = 0xF0; b <= 0xF4; ++b)
        leads[b] = {3, 0x80, 0xBF};
    leads[0xF0] = {3, 0x90, 0xBF};
    leads[0xF4] = {3, 0x80, 0x8F};
    return leads;
}();

// Reads the multi-byte sequence at `p` (whose first byte is not ASCII) and moves `p` past it:
// its code point, or invalid_sequence after consuming one maximal subpart.
char32_t _read_utf8_sequence(const uchar *&p, const uchar *end)
{
    const Lead lead = utf8_leads[*p];
    char32_t cp = *p & (0x3F >> lead.need);
    ++p;
    if (lead.need == 0)
        return invalid_sequence;
    uchar low = lead.low;
    uchar high = lead.high;
    for (int i = 0; i < lead.need; ++i) {
        if (p == end || *p < low || *p > high)
            return invalid_sequence;
        cp = (cp << 6) | (*p & 0x3F);
        ++p;
        low = 0x80;
        high = 0xBF;
    }
    return cp;
}

// Needs room for one unit per input byte.
Written _decode_utf8(const uchar *p, const uchar *end, char16_t *out)
{
    bool valid = true;
    while (p < end) {
        if (*p < 0x80) {
            _copy_ascii_run(p, end, out);
            continue;
        }
        const char32_t cp = _read_utf8_sequence(p, end);
        if (cp == invalid_sequence) {
            *out++ = replacement;
            valid = false;
        } else {
            out = _put(out, cp);
        }
    }
    return {out, valid};
}

bool _valid_utf8(const uchar *p, const uchar *end)
{
    while (p < end) {
        if (*p < 0x80) {
            p = _skip_ascii(p, end);
            continue;
        }
        if (_read_utf8_sequence(p, end) == invalid_sequence)
            return false;
    }
    return true;
}

// ---- UTF-16 -----------------------------------------------------------------------------------

template<bool big_endian>
char16_t _unit16(const uchar *p)
{
    return big_endian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
}

#if defined(__SSE2__)
// Eight units in host order, and a bit pair per unit that is a surrogate.
template<bool big_endian>
__m128i _load_units16(const uchar *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if constexpr (big_endian)
        return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    return v;
}

unsigned _surrogate_mask(__m128i units)
{
    const __m128i top = _mm_and_si128(units, _mm_set1_epi16(short(0xF800)));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(short(0xD800)))));
}
#endif

// Needs room for (size + 1) / 2 units. A high surrogate cut off by an odd byte at the end gives
// two U+FFFD, one for each undecodable piece, where Python's decoder gives one for both.
template<bool big_endian>
Written _decode_utf16(const uchar *p, const uchar *end, char16_t *out)
{
    bool valid = true;
    while (p < end) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i units = _load_units16<big_endian>(p);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), units);
            const unsigned mask = _surrogate_mask(units);
            if (mask != 0) {
                const int run = std::countr_zero(mask) / 2;
                p += std::ptrdiff_t(2) * run;
                out += run;
                break;
            }
            p += 16;
            out += 8;
        }
        if (p == end)
            break;
#endif
        if (end - p < 2) {
            *out++ = replacement; // odd trailing byte
            valid = false;
            break;
        }
        const char16_t unit = _unit16<big_endian>(p);
        p += 2;
        if (!QChar::isSurrogate(unit)) {
            *out++ = unit;
            continue;
        }
        if (QChar::isHighSurrogate(unit) && end - p >= 2
            && QChar::isLowSurrogate(_unit16<big_endian>(p))) {
            *out++ = unit;
            *out++ = _unit16<big_endian>(p);
            p += 2;
            continue;
        }
        *out++ = replacement;
        valid = false;
    }
    return {out, valid};
}

template<bool big_endian>
bool _valid_utf16(const uchar *p, const uchar *end)
{
    if ((end - p) % 2 != 0)
        return false;
    while (p < end) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const unsigned mask = _surrogate_mask(_load_units16<big_endian>(p));
            if (mask != 0) {
                p += std::ptrdiff_t(2) * (std::countr_zero(mask) / 2);
                break;
            }
            p += 16;
        }
        if (p == end)
            break;
#endif
        const char16_t unit = _unit16<big_endian>(p);
        p += 2;
        if (!QChar::isSurrogate(unit))
            continue;
        if (!QChar::isHighSurrogate(unit) || end - p < 2
            || !QChar::isLowSurrogate(_unit16<big_endian>(p)))
            return false;
        p += 2;
    }
    return true;
}

// ---- UTF-32 -----------------------------------------------------------------------------------

template<bool big_endian>
char32_t _unit32(const uchar *p)
{
    return big_endian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

bool _is_scalar_value(char32_t unit)
{
    return unit <= 0x10FFFF && (unit < 0xD800 || unit > 0xDFFF);
}

// Needs room for size / 2 + 1 units.
template<bool big_endian>
Written _decode_utf32(const uchar *p, const uchar *end, char16_t *out)
{
    bool valid = true;
    for (; end - p >= 4; p += 4) {
        const char32_t unit = _unit32<big_endian>(p);
        if (_is_scalar_value(unit)) {
            out = _put(out, unit);
        } else {
            *out++ = replacement;
            valid = false;
        }
    }
    if (p < end) {
        *out++ = replacement; // trailing partial unit
        valid = false;
    }
    return {out, valid};
}

template<bool big_endian>
bool _valid_utf32(const uchar *p, const uchar *end)
{
    if ((end - p) % 4 != 0)
        return false;
    for (; p < end; p += 4) {
        if (!_is_scalar_value(_unit32<big_endian>(p)))
            return false;
    }
    return true;
}

// ---- single-byte encodings --------------------------------------------------------------------

// Needs room for one unit per byte.
Written _decode_ascii(const uchar *p, const uchar *end, char16_t *out)
{
    bool valid = true;
    while (p < end) {
        _copy_ascii_run(p, end, out);
        for (; p < end && *p >= 0x80; ++p) {
            *out++ = replacement;
            valid = false;
        }
    }
    return {out, valid};
}

Written _decode_latin1(const uchar *p, const uchar *end, char16_t *out)
{
    _widen(p, end, out);
    return {out + (end - p), true};
}

bool _is_c1(uchar b)
{
    return b >= 0x80 && b <= 0x9F;
}

#if defined(__SSE2__)
unsigned _c1_mask(const uchar *p)
{
    // Bytes 80-9F are the signed values below -96 (0xA0).
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xA0)))));
}
#endif

// Windows-1252 text has a quotation mark or dash every few words, so blocks are widened whole
// and their bytes 80-9F patched afterwards, rather than split into runs.
Written _decode_cp1252(const uchar *p, const uchar *end, char16_t *out)
{
    bool valid = true;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16, out += 16) {
        _widen(p, p + 16, out);
        for (unsigned mask = _c1_mask(p); mask != 0; mask &= mask - 1) {
            const int i = std::countr_zero(mask);
            out[i] = cp1252_high[p[i] - 0x80];
            valid = valid && out[i] != replacement;
        }
    }
#endif
    for (; p < end; ++p, ++out) {
        *out = _is_c1(*p) ? cp1252_high[*p - 0x80] : char16_t(*p);
        valid = valid && *out != replacement;
    }
    return {out, valid};
}

bool _valid_cp1252(const uchar *p, const uchar *end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        for (unsigned mask = _c1_mask(p); mask != 0; mask &= mask - 1) {
            if (cp1252_high[p[std::countr_zero(mask)] - 0x80] == replacement)
                return false;
        }
    }
#endif
    for (; p < end; ++p) {
        if (_is_c1(*p) && cp1252_high[*p - 0x80] == replacement)
            return false;
    }
    return true;
}

// ---- decoding by codec ------------------------------------------------------------------------

template<typename Decoder>
Decoded _run(const uchar *p, const uchar *end, qsizetype capacity, Decoder decoder)
{
    QString text(capacity, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    prefer_huge_pages(begin, capacity * qsizetype(sizeof(char16_t)));
    const Written written = decoder(p, end, begin);
    text.resize(written.end - begin);
    if (capacity - text.size() > capacity / 8)
        text.squeeze();
    return {std::move(text), written.valid};
}

bool _starts_with(const uchar *p, const uchar *end, std::initializer_list<uchar> prefix)
{
    if (end - p < qsizetype(prefix.size()))
        return false;
    return std::equal(prefix.begin(), prefix.end(), p);
}

// The byte order that "utf-16" and "utf-32" read: a leading mark decides and is skipped,
// otherwise little-endian.
bool _read_utf16_mark(const uchar *&p, const uchar *end)
{
    if (_starts_with(p, end, {0xFF, 0xFE})) {
        p += 2;
        return false;
    }
    if (_starts_with(p, end, {0xFE, 0xFF})) {
        p += 2;
        return true;
    }
    return false;
}

bool _read_utf32_mark(const uchar *&p, const uchar *end)
{
    if (_starts_with(p, end, {0xFF, 0xFE, 0x00, 0x00})) {
        p += 4;
        return false;
    }
    if (_starts_with(p, end, {0x00, 0x00, 0xFE, 0xFF})) {
        p += 4;
        return true;
    }
    return false;
}

Decoded _decode(const QByteArray &bytes, Codec codec)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const end = p + bytes.size();
    switch (codec) {
    case Codec::Utf8Sig:
        if (_starts_with(p, end, {0xEF, 0xBB, 0xBF}))
            p += 3;
        return _run(p, end, end - p, _decode_utf8);
    case Codec::Utf8:
        return _run(p, end, end - p, _decode_utf8);
    case Codec::Utf16:
        if (_read_utf16_mark(p, end))
            return _run(p, end, (end - p + 1) / 2, _decode_utf16<true>);
        return _run(p, end, (end - p + 1) / 2, _decode_utf16<false>);
    case Codec::Utf16Le:
        return _run(p, end, (end - p + 1) / 2, _decode_utf16<false>);
    case Codec::Utf16Be:
        return _run(p, end, (end - p + 1) / 2, _decode_utf16<true>);
    case Codec::Utf32:
        if (_read_utf32_mark(p, end))
            return _run(p, end, (end - p) / 2 + 1, _decode_utf32<true>);
        return _run(p, end, (end - p) / 2 + 1, _decode_utf32<false>);
    case Codec::Utf32Le:
        return _run(p, end, (end - p) / 2 + 1, _decode_utf32<false>);
    case Codec::Utf32Be:
        return _run(p, end, (end - p) / 2 + 1, _decode_utf32<true>);
    case Codec::Ascii:
        return _run(p, end, end - p, _decode_ascii);
    case Codec::Latin1:
        return _run(p, end, end - p, _decode_latin1);
    case Codec::Cp1252:
        return _run(p, end, end - p, _decode_cp1252);
    }
    Q_UNREACHABLE();
}

bool _is_valid(const QByteArray &bytes, Codec codec)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const end = p + bytes.size();
    switch (codec) {
    case Codec::Utf8Sig:
        if (_starts_with(p, end, {0xEF, 0xBB, 0xBF}))
            p += 3;
        return _valid_utf8(p, end);
    case Codec::Utf8:
        return _valid_utf8(p, end);
    case Codec::Utf16:
        return _read_utf16_mark(p, end) ? _valid_utf16<true>(p, end) : _valid_utf16<false>(p, end);
    case Codec::Utf16Le:
        return _valid_utf16<false>(p, end);
    case Codec::Utf16Be:
        return _valid_utf16<true>(p, end);
    case Codec::Utf32:
        return _read_utf32_mark(p, end) ? _valid_utf32<true>(p, end) : _valid_utf32<false>(p, end);
    case Codec::Utf32Le:
        return _valid_utf32<false>(p, end);
    case Codec::Utf32Be:
        return _valid_utf32<true>(p, end);
    case Codec::Ascii:
        return _skip_ascii(p, end) == end;
    case Codec::Latin1:
        return true;
    case Codec::Cp1252:
        return _valid_cp1252(p, end);
    }
    Q_UNREACHABLE();
}

// ---- encoding ---------------------------------------------------------------------------------

// Walks the text by code point. A surrogate without its partner is not representable in any
// encoding here, UTF-8, UTF-16 and UTF-32 included, so it comes out as invalid_sequence and is
// written as "?".
template<typename Visit>
void _for_each_code_point(const QString &text, Visit visit)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t unit = *p++;
        if (!QChar::isSurrogate(unit)) {
            visit(char32_t(unit));
        } else if (QChar::isHighSurrogate(unit) && p < end && QChar::isLowSurrogate(*p)) {
            visit(QChar::surrogateToUcs4(unit, *p++));
        } else {
            visit(invalid_sequence);
        }
    }
}

int _utf8_length(char32_t cp)
{
    if (cp < 0x80 || cp == invalid_sequence)
        return 1;
    if (cp < 0x800)
        return 2;
    return cp < 0x10000 ? 3 : 4;
}

QByteArray _encode_utf8(const QString &text, bool mark)
{
    // Sized exactly first: a large document is saved without a worst-case buffer.
    qsizetype size = mark ? 3 : 0;
    _for_each_code_point(text, [&size](char32_t cp) { size += _utf8_length(cp); });
    QByteArray bytes(size, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    if (mark) {
        *out++ = 0xEF;
        *out++ = 0xBB;
        *out++ = 0xBF;
    }
    _for_each_code_point(text, [&out](char32_t cp) {
        switch (_utf8_length(cp)) {
        case 1:
            *out++ = cp == invalid_sequence ? '?' : uchar(cp);
            break;
        case 2:
            *out++ = uchar(0xC0 | cp >> 6);
            *out++ = uchar(0x80 | (cp & 0x3F));
            break;
        case 3:
            *out++ = uchar(0xE0 | cp >> 12);
            *out++ = uchar(0x80 | (cp >> 6 & 0x3F));
            *out++ = uchar(0x80 | (cp & 0x3F));
            break;
        default:
            *out++ = uchar(0xF0 | cp >> 18);
            *out++ = uchar(0x80 | (cp >> 12 & 0x3F));
            *out++ = uchar(0x80 | (cp >> 6 & 0x3F));
            *out++ = uchar(0x80 | (cp & 0x3F));
            break;
        }
    });
    return bytes;
}

template<bool big_endian>
uchar *_store16(uchar *out, char16_t unit)
{
    if constexpr (big_endian)
        qToBigEndian<quint16>(unit, out);
    else
        qToLittleEndian<quint16>(unit, out);
    return out + 2;
}

template<bool big_endian>
QByteArray _encode_utf16(const QString &text, bool mark)
{
    QByteArray bytes(2 * text.size() + (mark ? 2 : 0), Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    if (mark)
        out = _store16<big_endian>(out, 0xFEFF);
    _for_each_code_point(text, [&out](char32_t cp) {
        if (cp == invalid_sequence) {
            out = _store16<big_endian>(out, u'?');
        } else if (cp < 0x10000) {
            out = _store16<big_endian>(out, char16_t(cp));
        } else {
            out = _store16<big_endian>(out, QChar::highSurrogate(cp));
            out = _store16<big_endian>(out, QChar::lowSurrogate(cp));
        }
    });
    return bytes;
}

template<bool big_endian>
QByteArray _encode_utf32(const QString &text, bool mark)
{
    QByteArray bytes(4 * text.size() + (mark ? 4 : 0), Qt::Uninitialized);
    uchar *const begin = reinterpret_cast<uchar *>(bytes.data());
    uchar *out = begin;
    const auto store = [&out](char32_t unit) {
        if constexpr (big_endian)
            qToBigEndian<quint32>(unit, out);
        else
            qToLittleEndian<quint32>(unit, out);
        out += 4;
    };
    if (mark)
        store(0xFEFF);
    _for_each_code_point(
        text, [&store](char32_t cp) { store(cp == invalid_sequence ? char32_t(U'?') : cp); });
    bytes.resize(out - begin);
    return bytes;
}

uchar _to_cp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return uchar(cp);
    for (std::size_t i = 0; i < cp1252_high.size(); ++i) {
        if (cp1252_high[i] == cp && cp != replacement)
            return uchar(0x80 + i);
    }
    return uchar('?');
}

template<typename ToByte>
QByteArray _encode_single_byte(const QString &text, ToByte to_byte)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    uchar *const begin = reinterpret_cast<uchar *>(bytes.data());
    uchar *out = begin;
    _for_each_code_point(text, [&out, &to_byte](char32_t cp) {
        *out++ = cp == invalid_sequence ? uchar('?') : to_byte(cp);
    });
    bytes.resize(out - begin);
    return bytes;
}

QByteArray _encode(const QString &text, Codec codec)
{
    switch (codec) {
    case Codec::Utf8:
        return _encode_utf8(text, false);
    case Codec::Utf8Sig:
        return _encode_utf8(text, true);
    case Codec::Utf16:
        return _encode_utf16<false>(text, true);
    case Codec::Utf16Le:
        return _encode_utf16<false>(text, false);
    case Codec::Utf16Be:
        return _encode_utf16<true>(text, false);
    case Codec::Utf32:
        return _encode_utf32<false>(text, true);
    case Codec::Utf32Le:
        return _encode_utf32<false>(text, false);
    case Codec::Utf32Be:
        return _encode_utf32<true>(text, false);
    case Codec::Ascii:
        return _encode_single_byte(text,
                                   [](char32_t cp) { return cp < 0x80 ? uchar(cp) : uchar('?'); });
    case Codec::Latin1:
        return _encode_single_byte(text,
                                   [](char32_t cp) { return cp < 0x100 ? uchar(cp) : uchar('?'); });
    case Codec::Cp1252:
        return _encode_single_byte(text, _to_cp1252);
    }
    Q_UNREACHABLE();
}

} // namespace

bool is_known(const QString &id)
{
    return _codec_for(id).has_value();
}

std::optional<Decoded> decode(const QByteArray &bytes, const QString &id)
{
    const auto codec = _codec_for(id);
    if (!codec)
        return std::nullopt;
    return _decode(bytes, *codec);
}

std::optional<QString> decode_strict(const QByteArray &bytes, const QString &id)
{
    // Validating first is cheap next to decoding, and a failing trial builds no text at all.
    const auto codec = _codec_for(id);
    if (!codec || !_is_valid(bytes, *codec))
        return std::nullopt;
    return _decode(bytes, *codec).text;
}

bool is_valid(const QByteArray &bytes, const QString &id)
{
    const auto codec = _codec_for(id);
    return codec && _is_valid(bytes, *codec);
}

std::optional<QByteArray> encode(const QString &text, const QString &id)
{
    const auto codec = _codec_for(id);
    if (!codec)
        return std::nullopt;
    return _encode(text, *codec);
}

} // namespace text_codec
