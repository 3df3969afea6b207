// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/normalize.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The normalisation is specified as nine passes (CR LF, then CR, then each removal). No pass can
// create work for an earlier one: once CRs are gone the rest only delete characters or map
// U+00A0 to a space. So one pass gives the same text, provided a CR is paired with an LF that
// followed it in the original text, not one that a removal brought next to it.

namespace {

enum Action : uchar { keep, drop, space, carriage_return };

constexpr std::array<Action, 256> normalize_actions = [] {
    std::array<Action, 256> actions{};
    for (int c = 0; c < 256; ++c) {
        const bool control = (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F);
        actions[c] = control ? drop : keep;
    }
    actions[u'\r'] = carriage_return;
    actions[0xA0] = space;
    return actions;
}();

bool _is_zero_width_or_mark(char16_t c)
{
    return (c >= 0x200B && c <= 0x200D) || c == 0xFEFF;
}

bool _normalize_changes(char16_t c)
{
    return c < 0x100 ? normalize_actions[c] != keep : _is_zero_width_or_mark(c);
}

bool _aggressive_drops(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F;
}

#if defined(__SSE2__)
// Unsigned 16-bit "less than" through the signed compare: flip the top bit of both sides.
__m128i _below(__m128i v, char16_t limit)
{
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    return _mm_cmplt_epi16(_mm_xor_si128(v, bias), _mm_set1_epi16(short(limit ^ 0x8000)));
}

__m128i _in_range(__m128i v, char16_t first, char16_t last)
{
    return _below(_mm_sub_epi16(v, _mm_set1_epi16(short(first))), char16_t(last - first + 1));
}

__m128i _controls_but_tab_and_lf(__m128i v)
{
    const __m128i tab_or_lf = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t')),
                                           _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')));
    return _mm_andnot_si128(tab_or_lf, _below(v, 0x20));
}

// Two bits per unit of the eight at `p` that the normalisation changes.
unsigned _normalize_mask8(const char16_t *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i c1_and_nbsp = _in_range(v, 0x7F, 0xA0);
    const __m128i zero_width = _in_range(v, 0x200B, 0x200D);
    const __m128i mark = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(0xFEFF)));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_controls_but_tab_and_lf(v), c1_and_nbsp), _mm_or_si128(zero_width, mark))));
}

// Two bits per unit of the sixteen at `p` that the normalisation changes. Most text is printable
// ASCII, TAB, LF or U+00A1-U+00FE, which is settled on the units packed into bytes at half the
// cost; a block with anything else (a unit above U+00FF packs to 00 or FF) takes the exact test.
unsigned _normalize_mask(const char16_t *p)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
    const __m128i bytes = _mm_packus_epi16(low, high);
    const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                                               _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
    const __m128i latin1 = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(char(0xA0))),
                                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(char(0xFF))));
    const __m128i plain = _mm_or_si128(_mm_or_si128(printable, latin1),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    if (_mm_movemask_epi8(plain) == 0xFFFF)
        return 0;
    return _normalize_mask8(p) | _normalize_mask8(p + 8) << 16;
}

unsigned _aggressive_mask8(const char16_t *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i del = _mm_cmpeq_epi16(v, _mm_set1_epi16(0x7F));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_controls_but_tab_and_lf(v), del)));
}

unsigned _aggressive_mask(const char16_t *p)
{
    return _aggressive_mask8(p) | _aggressive_mask8(p + 8) << 16;
}
#endif

// The first unit at or after `p` that `changes` (or its vector form `mask`) selects, or `end`.
template<typename Changes, typename Mask>
const char16_t *_find_change(const char16_t *p, const char16_t *end, Changes changes, Mask mask)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const unsigned bits = mask(p))
            return p + std::countr_zero(bits) / 2;
    }
#else
    Q_UNUSED(mask);
#endif
    while (p < end && !changes(*p))
        ++p;
    return p;
}

// Copies the units from `p` up to the next one that changes, moving both pointers there. `out`
// may trail `p` inside the same buffer (cleaning in place); only units already read are written.
template<typename Changes, typename Mask>
void _copy_unchanged(
    const char16_t *&p, const char16_t *end, char16_t *&out, Changes changes, Mask mask)
{
    if (out == p) {
        p = _find_change(p, end, changes, mask);
        out = const_cast<char16_t *>(p);
        return;
    }
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16, out += 16) {
        const unsigned bits = mask(p);
        if (bits != 0) {
            for (int run = std::countr_zero(bits) / 2; run > 0; --run)
                *out++ = *p++;
            return;
        }
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), high);
    }
#else
    Q_UNUSED(mask);
#endif
    while (p < end && !changes(*p))
        *out++ = *p++;
}

// Runs the cleaning loop `step` from the first unit that changes. An unshared `text` is rewritten
// in place, since the result is never longer; a shared one is written to a new buffer.
template<typename Changes, typename Mask, typename Step>
QString _rewrite(QString text, Changes changes, Mask mask, Step step)
{
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    const char16_t *const first = _find_change(begin, begin + size, changes, mask);
    if (first == begin + size)
        return text;

    const qsizetype offset = first - begin;
    const bool in_place = text.isDetached();
    QString result = in_place ? std::move(text) : QString(size, Qt::Uninitialized);
    char16_t *const out_begin = reinterpret_cast<char16_t *>(result.data());
    const char16_t *p = in_place ? out_begin + offset : first;
    const char16_t *const end = p + (size - offset);
    if (!in_place)
        std::copy(begin, first, out_begin);
    char16_t *out = out_begin + offset;
    while (p < end) {
        p = step(p, end, out);
        _copy_unchanged(p, end, out, changes, mask);
    }
    const qsizetype capacity = result.capacity();
    result.resize(out - out_begin);
    if (capacity - result.size() > capacity / 8)
        result.squeeze();
    return result;
}

} // namespace

QString normalize_line_endings(QString text)
{
    return _rewrite(std::move(text),
                    _normalize_changes,
#if defined(__SSE2__)
                    _normalize_mask,
#else
        nullptr,
#endif
                    [](const char16_t *p, const char16_t *end, char16_t *&out) {
                        const char16_t c = *p++;
                        if (c >= 0x100) {
                            if (!_is_zero_width_or_mark(c))
                                *out++ = c;
                            return p;
                        }
                        switch (normalize_actions[c]) {
                        case keep:
                            *out++ = c;
                            break;
                        case drop:
                            break;
                        case space:
                            *out++ = u' ';
                            break;
                        case carriage_return:
                            *out++ = u'\n';
                            if (p < end && *p == u'\n')
                                ++p;
                            break;
                        }
                        return p;
                    });
}

QString clean_text_aggressive(const QString &text)
{
    return _rewrite(text,
                    _aggressive_drops,
#if defined(__SSE2__)
                    _aggressive_mask,
#else
        nullptr,
#endif
                    [](const char16_t *p, const char16_t *, char16_t *&out) {
                        if (!_aggressive_drops(*p))
                            *out++ = *p;
                        return p + 1;
                    });
}

namespace {

bool _dropped_or_changed_ascii(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
}

#if defined(__SSE2__)
// Bytes that are controls other than TAB and LF, DEL, or 80-FF (negative as signed bytes).
__m128i _not_plain_bytes(__m128i v)
{
    const __m128i low = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                         _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
    return _mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
}
#endif

} // namespace

AsciiCheck check_ascii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    AsciiCheck check;
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    __m128i not_plain = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        high = _mm_or_si128(high, v);
        not_plain = _mm_or_si128(not_plain, _not_plain_bytes(v));
    }
    check.ascii = _mm_movemask_epi8(high) == 0;
    check.normalised = check.ascii && _mm_movemask_epi8(not_plain) == 0;
#endif
    for (; p < end; ++p) {
        check.ascii = check.ascii && *p < 0x80;
        check.normalised = check.normalised && *p < 0x80 && !_dropped_or_changed_ascii(*p);
    }
    return check;
}

void normalize_ascii_in_place(QByteArray &bytes)
{
    char *const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype in = 0;
    qsizetype out = 0;
    while (in < size) {
#if defined(__SSE2__)
        // Clean blocks move down as they are; only the bytes around a change go one by one.
        while (size - in >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + in));
            if (_mm_movemask_epi8(_not_plain_bytes(v)) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(data + out), v);
            in += 16;
            out += 16;
        }
        if (in >= size)
            break;
#endif
        const auto c = static_cast<unsigned char>(data[in]);
        if (c == '\r') {
            // CR LF and a lone CR both end a line.
            data[out++] = '\n';
            in += in + 1 < size && data[in + 1] == '\n' ? 2 : 1;
        } else if (_dropped_or_changed_ascii(c)) {
            ++in;
        } else {
            data[out++] = data[in++];
        }
    }
    bytes.truncate(out);
}
