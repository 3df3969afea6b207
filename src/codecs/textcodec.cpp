// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/textcodec.h"

#include "codecs/encodingnames.h"
#include "codecs/hugepages.h"
#include "codecs/singlebytetables.h"

#include <QtEndian>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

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

// Turns bytes into text and text into bytes for an encoding identifier, and tells whether bytes
// are valid in it. Decoding, validating and encoding first resolve the identifier to a Choice: a
// codec written out here, a 128-entry table or an ICU converter name. Decoders write U+FFFD for
// what they cannot read and count it; encoders write "?", and the losses are counted by a separate
// walk or by the ICU callback. A validator has to accept the same bytes as its decoder, because
// strict decoding asks it first. The ICU converters, kept per thread, and the reverse tables
// outlive a call.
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

// Matches the identifier exactly, case included; anything else gives nothing and lets _choice_for
// go on to the tables and ICU. A codec added to the enum needs a row here and a case in _decode,
// _is_valid and _encode, whose switches end in Q_UNREACHABLE.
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
// Lies above U+10FFFF, so it cannot be mistaken for a decoded character. The bytes EF BF BD
// therefore read as a genuine U+FFFD and stay uncounted, while a broken sequence is counted as a
// replacement.
constexpr char32_t invalid_sequence = 0xFFFFFFFF;

// Bytes 80-9F of Windows-1252; the five unassigned ones read as U+FFFD.
constexpr std::array<char16_t, 32> cp1252_high
    = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// What a decoder hands back to _run. The end pointer is one past the last unit written, and _run
// takes the final length of the text from it.
struct Written
{
    char16_t *end;
    qsizetype replaced; // undecodable pieces written as U+FFFD
};

// ---- shared fast paths ----------------------------------------------------------------------

// The first byte at or after `p` that is not ASCII, or `end`.
const uchar *_skip_ascii(const uchar *p, const uchar *end)
{
#if defined(__SSE2__)
    // OR-ing two blocks lets one sign-bit test cover 32 bytes. A block that holds a high byte is
    // left to the byte loop below, which finds the exact place and also handles a tail shorter
    // than 32 bytes.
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
            // The mask has one bit per byte, so its trailing zeros are the length of the ASCII
            // run: for 41 42 C3 the lowest set bit is bit 2, and both pointers advance by 2
            // although 16 units were stored.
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

// Zero-extends every byte to one unit. The pointers are taken by value, so the caller does its own
// advancing; for the 16-byte range that _decode_cp1252 passes, the work is a single block with no
// tail.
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

// Writes one unit below U+10000 and a surrogate pair from there up, so U+1F600 becomes D83D DE00.
// The caller must have room for both units and must have sorted out invalid_sequence before.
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

// Entries not set here keep need 0 and start nothing: ASCII, the continuation bytes 80-BF, C0 and
// C1, which could only begin overlong forms, and F5-FF, which would lead past U+10FFFF. The
// narrowed entries have to be assigned after the loop that fills their range, or it would
// overwrite them.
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
    // The shift leaves the payload bits of the lead byte: mask 1F, 0F or 07 for one, two or three
    // continuation bytes. In E2 82 AC (all hex), E2 & 0F is 2, adding the low six bits of 82 gives
    // 82, and adding those of AC gives 20AC.
    char32_t cp = *p & (0x3F >> lead.need);
    // The first byte is consumed even if it starts nothing, so every call moves forward and the
    // loops of the callers come to an end.
    ++p;
    if (lead.need == 0)
        return invalid_sequence;
    uchar low = lead.low;
    uchar high = lead.high;
    for (int i = 0; i < lead.need; ++i) {
        // The byte that does not fit is left unread, because it may start a character of its own:
        // in E2 82 41 the first two bytes are one invalid piece and 41 is then read as A. E0 80
        // already fails at the second byte, below A0, so 80 becomes a second invalid piece.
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
    // One unit per byte is enough: two or three bytes give one unit, four give two, and an invalid
    // piece has at least one byte for its single U+FFFD.
    qsizetype replaced = 0;
    while (p < end) {
        if (*p < 0x80) {
            _copy_ascii_run(p, end, out);
            continue;
        }
        const char32_t cp = _read_utf8_sequence(p, end);
        if (cp == invalid_sequence) {
            *out++ = replacement;
            ++replaced;
        } else {
            out = _put(out, cp);
        }
    }
    return {out, replaced};
}

// Uses the same sequence reader as _decode_utf8, so it accepts exactly what that decoder reads
// without a replacement. Empty input is valid.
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
    // Put together from single bytes, so p need not be aligned and the byte order of the host does
    // not matter.
    return big_endian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
}

#if defined(__SSE2__)
// Eight units in host order, and a bit pair per unit that is a surrogate.
template<bool big_endian>
__m128i _load_units16(const uchar *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Shifting each unit both ways by eight bits swaps its bytes: 00 41 is loaded as 4100 and
    // becomes 0041.
    if constexpr (big_endian)
        return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    return v;
}

// Masking with F800 leaves D800 for D800-DFFF and for nothing else, so one compare finds both
// halves of a pair. The result has two bits per unit, hence the callers halve the count of
// trailing zeros.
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
    qsizetype replaced = 0;
    while (p < end) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i units = _load_units16<big_endian>(p);
            // The whole block is stored before the surrogate test, but out moves only past the
            // units ahead of the first surrogate. The store stays inside the buffer, since 16
            // unread bytes mean room for eight more units.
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
        // The block loop may have used up the input. Without this exit the test below would take
        // the empty rest for an odd trailing byte and add a U+FFFD.
        if (p == end)
            break;
#endif
        if (end - p < 2) {
            *out++ = replacement; // odd trailing byte
            ++replaced;
            break;
        }
        const char16_t unit = _unit16<big_endian>(p);
        p += 2;
        if (!QChar::isSurrogate(unit)) {
            *out++ = unit;
            continue;
        }
        // A high surrogate needs a complete low one behind it. Failing that, only its own two
        // bytes are consumed and replaced, so D800 0041 gives U+FFFD and then A. A low surrogate
        // met on its own ends up there as well.
        if (QChar::isHighSurrogate(unit) && end - p >= 2
            && QChar::isLowSurrogate(_unit16<big_endian>(p))) {
            *out++ = unit;
            *out++ = _unit16<big_endian>(p);
            p += 2;
            continue;
        }
        *out++ = replacement;
        ++replaced;
    }
    return {out, replaced};
}

// Accepts what _decode_utf16 reads without a replacement: an even number of bytes, with every
// surrogate part of a high-low pair. Blocks without surrogates are skipped whole; the unit-wise
// part settles one unit or pair, then the block loop is tried again.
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
        // The block loop can stop exactly at the end, where the code below would read a unit past
        // the input.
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

// Surrogate values are not characters even when stored in 32 bits, and code points end at
// U+10FFFF. Decoder and validator share this test, so they agree on what is an error.
bool _is_scalar_value(char32_t unit)
{
    return unit <= 0x10FFFF && (unit < 0xD800 || unit > 0xDFFF);
}

// Needs room for size / 2 + 1 units.
template<bool big_endian>
Written _decode_utf32(const uchar *p, const uchar *end, char16_t *out)
{
    // Four bytes give at most two units, which is size / 2, and the extra unit is for the U+FFFD
    // of a cut-off tail: six bytes need up to three units and get four.
    qsizetype replaced = 0;
    for (; end - p >= 4; p += 4) {
        const char32_t unit = _unit32<big_endian>(p);
        if (_is_scalar_value(unit)) {
            out = _put(out, unit);
        } else {
            *out++ = replacement;
            ++replaced;
        }
    }
    if (p < end) {
        *out++ = replacement; // trailing partial unit
        ++replaced;
    }
    return {out, replaced};
}

template<bool big_endian>
bool _valid_utf32(const uchar *p, const uchar *end)
{
    // The loop below reads four bytes whenever p is before the end, so the length has to be a
    // multiple of four by then.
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
    qsizetype replaced = 0;
    // Alternates between a run of ASCII and a run of high bytes, either of which may be empty.
    // Every high byte is a replacement of its own, so 41 E9 E9 reads as A and two U+FFFD.
    while (p < end) {
        _copy_ascii_run(p, end, out);
        for (; p < end && *p >= 0x80; ++p) {
            *out++ = replacement;
            ++replaced;
        }
    }
    return {out, replaced};
}

// Every byte is its own code point, so nothing can fail and the count is zero.
Written _decode_latin1(const uchar *p, const uchar *end, char16_t *out)
{
    _widen(p, end, out);
    return {out + (end - p), 0};
}

// The range in which Windows-1252 differs from Latin-1. These bytes are the ones looked up in
// cp1252_high, at the byte less 0x80; the table has just these 32 entries, so this test has to
// come before the lookup.
bool _is_c1(uchar b)
{
    return b >= 0x80 && b <= 0x9F;
}

#if defined(__SSE2__)
// One bit per byte, unlike the two per unit of _surrogate_mask, so the number of a bit is directly
// the index of its byte.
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
    qsizetype replaced = 0;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16, out += 16) {
        _widen(p, p + 16, out);
        // Each round handles the lowest set bit, and mask & (mask - 1) then clears it. Byte 80
        // uses entry 0 and becomes U+20AC; byte 81 meets an unassigned entry, so its unit is
        // U+FFFD and the comparison adds 1 to the count.
        for (unsigned mask = _c1_mask(p); mask != 0; mask &= mask - 1) {
            const int i = std::countr_zero(mask);
            out[i] = cp1252_high[p[i] - 0x80];
            replaced += out[i] == replacement;
        }
    }
#endif
    for (; p < end; ++p, ++out) {
        *out = _is_c1(*p) ? cp1252_high[*p - 0x80] : char16_t(*p);
        // Bytes outside 80-9F give at most U+00FF, so a match with U+FFFD can only come from an
        // unassigned table entry.
        replaced += *out == replacement;
    }
    return {out, replaced};
}

// Rejects the five unassigned bytes and nothing else, by the same table entries that
// _decode_cp1252 counts as replaced.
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
    // The capacity must be the worst case for the decoder passed in, because decoders write
    // without checking for room. Callers work it out from p after a byte-order mark has been
    // skipped.
    QString text(capacity, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    prefer_huge_pages(begin, capacity * qsizetype(sizeof(char16_t)));
    const Written written = decoder(p, end, begin);
    text.resize(written.end - begin);
    // Squeezing can cost a reallocation and a copy, so a tail of up to an eighth is kept. ASCII
    // read as UTF-8 fills its buffer, whereas text in three-byte characters uses a third of it and
    // gives the rest back.
    if (capacity - text.size() > capacity / 8)
        text.squeeze();
    return {std::move(text), written.replaced == 0, written.replaced};
}

// The length is tested before the bytes are compared, so input shorter than the mark, empty input
// included, simply has no mark.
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
    // True means big-endian. Moving p is part of the result, so a caller must take lengths from p
    // after this call, not before it.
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

// The same for four-byte marks: true means big-endian, and p has moved past a mark that was found.
// Input of fewer than four bytes reads as little-endian.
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

// Marks are looked for under "utf-8-sig", "utf-16" and "utf-32". Under plain "utf-8" and the
// identifiers that name a byte order, a leading mark is decoded like any other character and stays
// in the text as U+FEFF.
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

// Has to skip marks in the same cases as _decode and pick the validator that matches its decoder.
// If the two drifted apart, decode_strict could return text with replacements in it or refuse
// bytes that decode exactly.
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
        // _skip_ascii stops at the first high byte, so reaching the end means there is none.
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
        // p is past the unit when its partner is looked for, so the test p < end covers a high
        // surrogate that ends the text. A pair makes one visit and a lone surrogate one, so there
        // are at most text.size() visits, the bound that the single-byte and UTF-32 encoders size
        // their buffers by.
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

// Serves both passes of _encode_utf8, so that sizing and writing agree. invalid_sequence counts as
// the one byte of its "?"; without that test its large value would fall through to four.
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
    // Writes exactly as many bytes as the first pass counted, so there is no check for room.
    // U+20AC takes the three-byte case: E0 | 2, 80 | 02 and 80 | 2C, which is E2 82 AC.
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

// The Qt helpers accept an unaligned address. Returns where the next unit goes, which the caller
// has to assign back to its own pointer.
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
    // This size is exact, so nothing is trimmed at the end: a pair becomes two units again and a
    // lone surrogate one "?", which makes two bytes for every unit of the text.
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
    // An upper bound: a surrogate pair is one code point and takes four bytes instead of eight, so
    // the array is cut to the written length at the end.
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

// ASCII and A0-FF are their own bytes. Other characters are searched for in the table, where index
// i stands for byte 0x80 + i: U+2019 at index 18 gives 92. The controls U+0080-U+009F are not in
// it and become "?".
uchar _to_cp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return uchar(cp);
    for (std::size_t i = 0; i < cp1252_high.size(); ++i) {
        // U+FFFD marks the unassigned entries, so without the second condition a U+FFFD in the
        // text would be written as byte 81.
        if (cp1252_high[i] == cp && cp != replacement)
            return uchar(0x80 + i);
    }
    return uchar('?');
}

// to_byte is asked about real code points and has to answer with a byte for every one, "?" where
// the encoding has none. A surrogate pair yields one byte, so text.size() is an upper bound and
// the array is trimmed afterwards.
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

// "utf-8-sig", "utf-16" and "utf-32" write a mark, and the last two are little-endian. Decoding
// the result under the same identifier finds that mark and drops it again.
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

// Where a character lies that an encoding cannot represent: counted after the encoding itself, in
// a pass of its own, so that the encoders above keep their speed.
template<typename Representable>
Unrepresented _unrepresented(const QString &text, Representable representable)
{
    Unrepresented found;
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *p = begin;
    const char16_t *const end = p + text.size();
    while (p < end) {
        // Saved before a pair moves p on, so that the position reported is where the character
        // starts. It counts UTF-16 units: U+1F600 followed by a lone surrogate, written as UTF-8,
        // gives count 1 and first 2.
        const char16_t *const at = p;
        const char16_t unit = *p++;
        char32_t cp = unit;
        if (QChar::isSurrogate(unit)) {
            if (QChar::isHighSurrogate(unit) && p < end && QChar::isLowSurrogate(*p))
                cp = QChar::surrogateToUcs4(unit, *p++);
            else
                cp = invalid_sequence;
        }
        // ASCII passes before the predicate is asked. The Windows-1252 predicate depends on that:
        // it takes "?" as the sign of a missing character, so a real "?" in the text would
        // otherwise count as lost.
        if (cp < 0x80 || (cp != invalid_sequence && representable(cp)))
            continue;
        if (found.count++ == 0)
            found.first = at - begin;
    }
    return found;
}

Unrepresented _unrepresented(const QString &text, Codec codec)
{
    switch (codec) {
    case Codec::Ascii:
        return _unrepresented(text, [](char32_t) { return false; });
    case Codec::Latin1:
        return _unrepresented(text, [](char32_t cp) { return cp < 0x100; });
    case Codec::Cp1252:
        return _unrepresented(text, [](char32_t cp) { return _to_cp1252(cp) != '?'; });
    default:
        // The Unicode encodings hold every character; only a lone surrogate is lost.
        return _unrepresented(text, [](char32_t) { return true; });
    }
}

// ---- single-byte legacy encodings -------------------------------------------------------------

// The characters of one table sorted by code unit, with their bytes: what encoding looks up.
struct ReverseEntry
{
    char16_t unit;
    uchar byte;
};

using ReverseTable = std::array<ReverseEntry, 128>;

// The index is a position in single_byte_tables(), as Choice::table_index holds it, and is not
// checked. All tables are reversed on the first call; C++ lets one thread run the initialiser
// while others wait, and afterwards the data is only read.
const ReverseTable &_reverse_table(std::size_t index)
{
    static const std::vector<ReverseTable> reversed = [] {
        std::vector<ReverseTable> all;
        for (const SingleByteTable &table : single_byte_tables()) {
            ReverseTable entries;
            for (int i = 0; i < 128; ++i)
                entries[i] = {table.high[i], uchar(0x80 + i)};
            // _table_byte searches by bisection and needs this order. Undefined bytes all carry
            // U+FFFD, which is why the lookup turns that character away before it searches.
            std::sort(entries.begin(), entries.end(), [](ReverseEntry a, ReverseEntry b) {
                return a.unit < b.unit;
            });
            all.push_back(entries);
        }
        return all;
    }();
    return reversed[index];
}

// The byte of `cp` in the table, or nothing.
std::optional<uchar> _table_byte(const ReverseTable &reverse, char32_t cp)
{
    if (cp < 0x80)
        return uchar(cp);
    // The entries are 16-bit units, so the code point must fit one before it is narrowed for the
    // search. U+FFFD would otherwise be found at an undefined byte.
    if (cp >= 0x10000 || cp == replacement)
        return std::nullopt;
    const auto it = std::lower_bound(reverse.begin(),
                                     reverse.end(),
                                     char16_t(cp),
                                     [](ReverseEntry e, char16_t unit) { return e.unit < unit; });
    // lower_bound gives the first entry that is not below the character, which may be a neighbour
    // or the end, so equality still has to be checked.
    if (it == reverse.end() || it->unit != cp)
        return std::nullopt;
    return it->byte;
}

// Works like _decode_ascii, but looks every high byte up; an entry of U+FFFD means the byte is
// undefined and is counted. Needs room for one unit per byte.
Written _decode_table(const std::array<char16_t, 128> &high,
                      const uchar *p,
                      const uchar *end,
                      char16_t *out)
{
    qsizetype replaced = 0;
    while (p < end) {
        _copy_ascii_run(p, end, out);
        for (; p < end && *p >= 0x80; ++p) {
            *out = high[*p - 0x80];
            replaced += *out++ == replacement;
        }
    }
    return {out, replaced};
}

// Stops at the first byte whose entry is U+FFFD, the same condition under which _decode_table
// counts a replacement.
bool _valid_table(const std::array<char16_t, 128> &high, const uchar *p, const uchar *end)
{
    while (p < end) {
        p = _skip_ascii(p, end);
        for (; p < end && *p >= 0x80; ++p) {
            if (high[*p - 0x80] == replacement)
                return false;
        }
    }
    return true;
}

// ---- multi-byte legacy encodings, through ICU -------------------------------------------------

// ICU's own substitutes differ from Python's: U+001A for some unassigned bytes on reading, 0x1A
// on writing. Every undecodable piece becomes U+FFFD and every unrepresentable character "?"
// here, and both are counted.
struct ToUnicodeCount
{
    qsizetype replaced = 0;
};

// ICU calls this for a piece it cannot convert. Clearing the error makes the conversion go on
// behind the substitute; left set, it would end there.
void _to_unicode_substitute(const void *context,
                            UConverterToUnicodeArgs *args,
                            const char *,
                            int32_t,
                            UConverterCallbackReason reason,
                            UErrorCode *error)
{
    // Higher reasons are notices of a reset, close or clone, not conversion errors. This return
    // has to stay ahead of any use of the context: converters are kept between calls, and a reset
    // can arrive while the context still points to the counter of a call that has returned.
    if (reason > UCNV_IRREGULAR)
        return;
    ++static_cast<ToUnicodeCount *>(const_cast<void *>(context))->replaced;
    *error = U_ZERO_ERROR;
    const UChar substitute = replacement;
    ucnv_cbToUWriteUChars(args, &substitute, 1, 0, error);
}

// The base must be the start of the buffer that ucnv_fromUnicode reads, since positions are
// measured from it. One object serves a whole _encode_icu call, so count and position carry over
// when the output array has to grow.
struct FromUnicodeCount
{
    const UChar *base = nullptr;
    Unrepresented found;
};

void _from_unicode_substitute(const void *context,
                              UConverterFromUnicodeArgs *args,
                              const UChar *,
                              int32_t length,
                              UChar32,
                              UConverterCallbackReason reason,
                              UErrorCode *error)
{
    // As in _to_unicode_substitute, notices end here before the context is touched.
    if (reason > UCNV_IRREGULAR)
        return;
    auto *count = static_cast<FromUnicodeCount *>(const_cast<void *>(context));
    // The source pointer is already past the character, so its length is taken off: for a one-unit
    // character at index 1, 2 - 1 gives 1. Later losses raise the count and leave the first
    // position alone.
    if (count->found.count++ == 0)
        count->found.first = (args->source - count->base) - length;
    *error = U_ZERO_ERROR;
    // Through the converter, so that a stateful one (ISO-2022-JP) shifts back to ASCII first.
    ucnv_cbFromUWriteSub(args, 0, error);
}

// Lets unique_ptr close a converter; for the kept ones this happens when their thread ends.
struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Opening a converter costs more than reading a short sample with it, and detection reads many:
// each thread keeps the converters it opened, reset before every use. The callbacks are set anew
// by every use too, so a converter carries nothing from one call to the next.
UConverter *_converter(const char *name)
{
    thread_local std::vector<std::pair<QByteArray, Converter>> converters;
    for (auto &[opened_name, converter] : converters) {
        if (opened_name == name) {
            // Clears what the previous conversion left behind, such as a shift state or half a
            // character from a trial that stopped early.
            ucnv_reset(converter.get());
            return converter.get();
        }
    }
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    // A name that ICU cannot open is not remembered, so the next call tries again. Callers turn
    // the null pointer into an empty optional.
    if (U_FAILURE(error))
        return nullptr;
    // The list owns the converter, so a caller must not close it. Growth moves the unique_ptr and
    // not the converter, so pointers returned earlier keep pointing to it.
    converters.emplace_back(QByteArray(name), std::move(converter));
    return converters.back().second.get();
}

// Decodes the whole of `bytes`; with `stop_at_first`, only until the first undecodable piece.
std::optional<Decoded> _decode_icu(const QByteArray &bytes, const char *name, bool stop_at_first)
{
    UConverter *const converter = _converter(name);
    if (!converter)
        return std::nullopt;
    ToUnicodeCount count;
    UErrorCode error = U_ZERO_ERROR;
    if (stop_at_first) {
        // ICU's stop callback leaves the error set, which ends the conversion at the first bad
        // piece.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    } else {
        ucnv_setToUCallBack(converter, _to_unicode_substitute, &count, nullptr, nullptr, &error);
    }
    // Slightly more than one unit per byte: no encoding here yields more, save a final flush.
    QString text(bytes.size() + 16, Qt::Uninitialized);
    UChar *const begin = reinterpret_cast<UChar *>(text.data());
    UChar *target = begin;
    const char *source = bytes.constData();
    const char *const source_end = source + bytes.size();
    for (;;) {
        error = U_ZERO_ERROR;
        ucnv_toUnicode(
            converter, &target, begin + text.size(), &source, source_end, nullptr, true, &error);
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        const qsizetype used = target - reinterpret_cast<UChar *>(text.data());
        text.resize(text.size() * 2);
        target = reinterpret_cast<UChar *>(text.data()) + used;
    }
    const qsizetype used = target - reinterpret_cast<const UChar *>(text.constData());
    // A caller that stops early wants the verdict alone, so the text is empty and the count of 1
    // means at least one.
    if (stop_at_first && U_FAILURE(error))
        return Decoded{QString(), false, 1};
    text.resize(used);
    text.squeeze();
    return Decoded{std::move(text), count.replaced == 0, count.replaced};
}

std::optional<std::pair<QByteArray, Unrepresented>> _encode_icu(const QString &text,
                                                                const char *name)
{
    UConverter *const converter = _converter(name);
    if (!converter)
        return std::nullopt;
    FromUnicodeCount count;
    count.base = reinterpret_cast<const UChar *>(text.utf16());
    UErrorCode error = U_ZERO_ERROR;
    // _from_unicode_substitute writes the converter's own substitution character, so that has to
    // be "?" before the conversion starts.
    ucnv_setSubstChars(converter, "?", 1, &error);
    ucnv_setFromUCallBack(converter, _from_unicode_substitute, &count, nullptr, nullptr, &error);
    // A first estimate, not a bound: GB18030, for one, can take four bytes for a unit, and
    // stateful encodings add escape sequences. The loop below doubles the array when ICU reports
    // it full.
    QByteArray bytes(2 * text.size() + 16, Qt::Uninitialized);
    char *target = bytes.data();
    const UChar *source = count.base;
    const UChar *const source_end = source + text.size();
    for (;;) {
        error = U_ZERO_ERROR;
        ucnv_fromUnicode(converter,
                         &target,
                         bytes.data() + bytes.size(),
                         &source,
                         source_end,
                         nullptr,
                         true,
                         &error);
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        // The offset is taken before the resize, which may move the array and leave target
        // pointing into the old one. source stays where ICU left it, so the next round continues
        // from there.
        const qsizetype used = target - bytes.data();
        bytes.resize(bytes.size() * 2);
        target = bytes.data() + used;
    }
    if (U_FAILURE(error))
        return std::nullopt;
    bytes.resize(target - bytes.data());
    return std::pair{std::move(bytes), count.found};
}

// ---- choosing the codec -----------------------------------------------------------------------

// What an identifier stands for: one of the codecs written out above, a table, or a converter.
struct Choice
{
    // _choice_for sets exactly one of codec, table and icu_name. Users test codec, then table, and
    // take the ICU name when both are empty.
    std::optional<Codec> codec;
    const SingleByteTable *table = nullptr;
    // Has a meaning only together with table, whose reverse table it selects.
    std::size_t table_index = 0;
    QByteArray icu_name;
};

// The order decides: a codec written out here wins over a table with the same identifier, and a
// table over an ICU converter. A legacy entry with an empty ICU name gives nothing, just like an
// unknown identifier.
std::optional<Choice> _choice_for(const QString &id)
{
    if (const auto codec = _codec_for(id))
        return Choice{codec, nullptr, 0, {}};
    const auto &tables = single_byte_tables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (id == QLatin1String(tables[i].id))
            return Choice{std::nullopt, &tables[i], i, {}};
    }
    const LegacyEncoding *legacy = find_legacy_encoding(id);
    if (!legacy || legacy->icu_name.isEmpty())
        return std::nullopt;
    return Choice{std::nullopt, nullptr, 0, legacy->icu_name.toLatin1()};
}

// Gives nothing only when the ICU converter cannot be opened. In the table branch, args are the
// three pointers that _run passes on, and one unit per byte is the most that _decode_table writes.
std::optional<Decoded> _decode(const QByteArray &bytes, const Choice &choice)
{
    if (choice.codec)
        return _decode(bytes, *choice.codec);
    if (choice.table) {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
        return _run(p, p + bytes.size(), bytes.size(), [&choice](auto... args) {
            return _decode_table(choice.table->high, args...);
        });
    }
    return _decode_icu(bytes, choice.icu_name.constData(), false);
}

bool _is_valid(const QByteArray &bytes, const Choice &choice)
{
    if (choice.codec)
        return _is_valid(bytes, *choice.codec);
    if (choice.table) {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
        return _valid_table(choice.table->high, p, p + bytes.size());
    }
    // ICU offers no validator here, so a trial decoding that stops at the first error takes its
    // place. A converter that cannot be opened makes the bytes invalid.
    const auto decoded = _decode_icu(bytes, choice.icu_name.constData(), true);
    return decoded && decoded->strict_valid;
}

// Codecs and tables go over the text again to count losses, with the same lookup that chose the
// bytes, so the count matches the "?" written in place of characters. ICU writes and counts in one
// conversion through its callback.
std::optional<Encoded> _encode(const QString &text, const Choice &choice)
{
    if (choice.codec)
        return Encoded{_encode(text, *choice.codec), _unrepresented(text, *choice.codec)};
    if (choice.table) {
        const ReverseTable &reverse = _reverse_table(choice.table_index);
        QByteArray bytes = _encode_single_byte(text, [&reverse](char32_t cp) {
            return _table_byte(reverse, cp).value_or(uchar('?'));
        });
        return Encoded{std::move(bytes), _unrepresented(text, [&reverse](char32_t cp) {
                           return _table_byte(reverse, cp).has_value();
                       })};
    }
    auto encoded = _encode_icu(text, choice.icu_name.constData());
    if (!encoded)
        return std::nullopt;
    return Encoded{std::move(encoded->first), encoded->second};
}

} // namespace

// Resolves the identifier without opening a converter, so for an ICU encoding a decode can still
// give nothing if the library lacks it.
bool is_known(const QString &id)
{
    return _choice_for(id).has_value();
}

// The lenient reading: undecodable pieces become U+FFFD and are counted in the result. Nothing
// comes back for an unknown identifier or a converter that cannot be opened.
std::optional<Decoded> decode(const QByteArray &bytes, const QString &id)
{
    const auto choice = _choice_for(id);
    if (!choice)
        return std::nullopt;
    return _decode(bytes, *choice);
}

std::optional<QString> decode_strict(const QByteArray &bytes, const QString &id)
{
    // Validating first is cheap next to decoding, and a failing trial builds no text at all.
    const auto choice = _choice_for(id);
    if (!choice || !_is_valid(bytes, *choice))
        return std::nullopt;
    // The bytes passed validation, so this full decoding needs no second look at its count. For an
    // ICU encoding it is the second conversion of the same bytes.
    auto decoded = _decode(bytes, *choice);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->text);
}

// An unknown identifier answers false too, so false alone does not tell bad bytes from a bad
// identifier.
bool is_valid(const QByteArray &bytes, const QString &id)
{
    const auto choice = _choice_for(id);
    return choice && _is_valid(bytes, *choice);
}

// Latin-1 and Windows-1252 are answered first, because _choice_for resolves them to codecs, whose
// Choice has no table. The other codecs, "ascii" included, and the ICU encodings give nothing.
std::optional<std::array<char16_t, 128>> single_byte_high_half(const QString &id)
{
    std::array<char16_t, 128> high{};
    if (id == QLatin1String("latin-1")) {
        for (std::size_t b = 0; b < high.size(); ++b)
            high[b] = char16_t(0x80 + b);
        return high;
    }
    if (id == QLatin1String("cp1252")) {
        // The first 32 entries are bytes 80-9F and come from the table; from index 32, byte A0,
        // the byte is the character itself, so index 0x69 gives U+00E9.
        for (std::size_t b = 0; b < high.size(); ++b)
            high[b] = b < cp1252_high.size() ? cp1252_high[b] : char16_t(0x80 + b);
        return high;
    }
    const auto choice = _choice_for(id);
    if (!choice || !choice->table)
        return std::nullopt;
    return choice->table->high;
}

// Drops the tally of encode_counted, so a "?" among the bytes may be the text's own or stand for a
// lost character.
std::optional<QByteArray> encode(const QString &text, const QString &id)
{
    auto encoded = encode_counted(text, id);
    if (!encoded)
        return std::nullopt;
    return std::move(encoded->bytes);
}

// ASCII adds to neither count, and every invalid piece adds one: 41 C3 A9 FF gives one valid
// sequence and one invalid. A leading mark EF BB BF is not skipped and counts as a valid sequence.
Utf8Counts count_utf8_sequences(const QByteArray &bytes)
{
    Utf8Counts counts;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            p = _skip_ascii(p, end);
            continue;
        }
        if (_read_utf8_sequence(p, end) == invalid_sequence)
            ++counts.invalid;
        else
            ++counts.valid_multi_byte;
    }
    return counts;
}

// Losses do not make it fail: they are written as "?" and reported beside the bytes, so the caller
// has to look at the tally before it relies on the result.
std::optional<Encoded> encode_counted(const QString &text, const QString &id)
{
    const auto choice = _choice_for(id);
    if (!choice)
        return std::nullopt;
    return _encode(text, *choice);
}

} // namespace text_codec
