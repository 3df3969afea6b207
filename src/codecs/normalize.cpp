// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"

#include <QChar>

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The normalisation is specified as nine passes (CR LF, then CR, then each removal). No pass can
// create work for an earlier one: once CRs are gone the rest only delete characters or map
// U+00A0 to a space. So one pass gives the same text, provided a CR is paired with an LF that
// followed it in the original text, not one that a removal brought next to it, and provided a
// joiner is judged by the neighbours that its own pass sees (see JoinerContext).

namespace {

enum Action : uchar { keep, drop, space, carriage_return };

constexpr std::array<Action, 256> normalize_actions = [] {
    std::array<Action, 256> actions{};
    for (int c = 0; c < 256; ++c) {
        // Form feeds stay: Python sources and plain texts use them as page breaks.
        const bool control
            = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f') || (c >= 0x7F && c <= 0x9F);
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

// Units that the normalisation may change; U+200C and U+200D are only candidates, which stay
// where they join two characters (see _joins).
bool _normalize_changes(char16_t c)
{
    return c < 0x100 ? normalize_actions[c] != keep : _is_zero_width_or_mark(c);
}

// A zero-width non-joiner or joiner between two characters that can be joined shapes the word
// or the emoji it stands in (Persian, Indic scripts, emoji sequences) and is kept; anywhere else
// (between ASCII letters, at either end, next to white space) it is a stray and removed. Letters,
// marks, numbers and symbols above U+007F can be joined.
bool _joins(char32_t c)
{
    constexpr unsigned joinable
        = 1u << QChar::Mark_NonSpacing | 1u << QChar::Mark_SpacingCombining
          | 1u << QChar::Mark_Enclosing | 1u << QChar::Number_DecimalDigit
          | 1u << QChar::Number_Letter | 1u << QChar::Number_Other | 1u << QChar::Letter_Uppercase
          | 1u << QChar::Letter_Lowercase | 1u << QChar::Letter_Titlecase
          | 1u << QChar::Letter_Modifier | 1u << QChar::Letter_Other | 1u << QChar::Symbol_Math
          | 1u << QChar::Symbol_Currency | 1u << QChar::Symbol_Modifier | 1u << QChar::Symbol_Other;
    return c > 0x7F && (joinable >> QChar::category(c) & 1u) != 0;
}

// The code point that ends just before `at`, which lies after `begin`.
char32_t _code_point_before(const char16_t *begin, const char16_t *at)
{
    const char16_t last = at[-1];
    if (QChar::isLowSurrogate(last) && at - begin >= 2 && QChar::isHighSurrogate(at[-2]))
        return QChar::surrogateToUcs4(at[-2], last);
    return last;
}

// Whether the character that follows a joiner can be joined to, as the joiner's own pass sees
// it: U+200B and U+FEFF are gone by then, and for U+200D also every U+200C next to it (a U+200C
// beside a U+200D or beside another U+200C has no joinable neighbour there, so it went).
bool _joins_ahead(const char16_t *p, const char16_t *end, bool past_non_joiners)
{
    while (p < end && (*p == 0x200B || *p == 0xFEFF || (past_non_joiners && *p == 0x200C)))
        ++p;
    if (p == end)
        return false;
    if (QChar::isHighSurrogate(*p) && end - p >= 2 && QChar::isLowSurrogate(p[1]))
        return _joins(QChar::surrogateToUcs4(p[0], p[1]));
    return _joins(*p);
}

// A joiner met before anything changed: the text before it is still the original one.
bool _joiner_stays(const char16_t *begin, const char16_t *at, const char16_t *end)
{
    const bool joiner = *at == 0x200C || *at == 0x200D;
    return joiner && at != begin && _joins(_code_point_before(begin, at))
           && _joins_ahead(at + 1, end, *at == 0x200D);
}

// What precedes the next unit as the two joiner passes see it, carried from one changed unit to
// the next, where the output alone no longer tells: a removed control may stand between a letter
// and a joiner. Once units were copied unchanged, the last of them is what precedes.
struct JoinerContext
{
    const char16_t *after_step = nullptr; // where the last changed unit left the output
    bool before_non_joiner = false;       // what precedes a U+200C here can be joined to
    bool before_joiner = false;           // the same for a U+200D
};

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

__m128i _controls_but_tab_lf_and_ff(__m128i v)
{
    return _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\f')), _controls_but_tab_and_lf(v));
}

// Two bits per unit of the eight at `p` that the normalisation changes.
unsigned _normalize_mask8(const char16_t *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i c1_and_nbsp = _in_range(v, 0x7F, 0xA0);
    const __m128i zero_width = _in_range(v, 0x200B, 0x200D);
    const __m128i mark = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(0xFEFF)));
    return unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_controls_but_tab_lf_and_ff(v), c1_and_nbsp),
                                       _mm_or_si128(zero_width, mark))));
}

// Two bits per unit of the sixteen at `p` that the normalisation changes. Most text is printable
// ASCII, TAB, LF, FF or U+00A1-U+00FE, which is settled on the units packed into bytes at half the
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
    const __m128i tab_or_lf = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const __m128i plain
        = _mm_or_si128(_mm_or_si128(printable, latin1),
                       _mm_or_si128(tab_or_lf, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\f'))));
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
// in place, since the result is never longer; a shared one is written to a new buffer. `stays`
// tells of a unit that `changes` selects whether it stays after all, judged on the text before
// it, which is still the original; a text where every such unit stays comes back shared.
template<typename Changes, typename Mask, typename Stays, typename Step>
QString _rewrite(QString text, Changes changes, Mask mask, Stays stays, Step step)
{
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    const char16_t *first = _find_change(begin, begin + size, changes, mask);
    while (first != begin + size && stays(begin, first, begin + size))
        first = _find_change(first + 1, begin + size, changes, mask);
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
        p = step(p, end, out_begin, out);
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
                    _joiner_stays,
                    [context = JoinerContext()](const char16_t *p,
                                                const char16_t *end,
                                                const char16_t *out_begin,
                                                char16_t *&out) mutable {
                        if (out != context.after_step) {
                            const bool joins
                                = out != out_begin && _joins(_code_point_before(out_begin, out));
                            context.before_non_joiner = joins;
                            context.before_joiner = joins;
                        }
                        const char16_t c = *p++;
                        bool joins = false; // whether what this step wrote can be joined to
                        if (c == 0x200B || c == 0xFEFF) {
                            // Removed before the joiners are judged: what preceded still precedes.
                            context.after_step = out;
                            return p;
                        }
                        if (c == 0x200C) {
                            if (context.before_non_joiner && _joins_ahead(p, end, false)) {
                                *out++ = c;
                                context.before_joiner = false;
                            }
                            // A removed U+200C is gone for the U+200D pass, which sees what
                            // preceded it.
                            context.before_non_joiner = false;
                            context.after_step = out;
                            return p;
                        }
                        if (c == 0x200D) {
                            if (context.before_joiner && _joins_ahead(p, end, true))
                                *out++ = c;
                        } else if (c >= 0x100) {
                            *out++ = c;
                            joins = _joins(c);
                        } else {
                            switch (normalize_actions[c]) {
                            case keep:
                                *out++ = c;
                                joins = _joins(c);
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
                        }
                        context.before_non_joiner = joins;
                        context.before_joiner = joins;
                        context.after_step = out;
                        return p;
                    });
}

qsizetype count_removed_controls(const QString &text)
{
    // Branch-free, so that the compiler can vectorise it.
    qsizetype count = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        count += (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\f' && u != u'\r')
                 | (u >= 0x7F && u <= 0x9F);
    }
    return count;
}

qsizetype count_removed_control_bytes(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        count += (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') | (c == 0x7F);
    }
    return count;
}

QString clean_text_aggressive(const QString &text)
{
    return _rewrite(
        text,
        _aggressive_drops,
#if defined(__SSE2__)
        _aggressive_mask,
#else
        nullptr,
#endif
        [](const char16_t *, const char16_t *, const char16_t *) { return false; },
        [](const char16_t *p, const char16_t *, const char16_t *, char16_t *&out) {
            if (!_aggressive_drops(*p))
                *out++ = *p;
            return p + 1;
        });
}

namespace {

bool _dropped_or_changed_ascii(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F;
}

#if defined(__SSE2__)
// Bytes that are controls other than TAB, LF and FF, DEL, or 80-FF (negative as signed bytes).
__m128i _not_plain_bytes(__m128i v)
{
    const __m128i kept = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\f')));
    const __m128i low = _mm_andnot_si128(kept, _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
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
