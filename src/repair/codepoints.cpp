// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/codepoints.h"

#include "repair/unitmask.h"

namespace code_points {

namespace {

// Measures and cuts UTF-16 text by code points, finding each surrogate pair and counting it once.
bool _starts_pair(const char16_t *p, const char16_t *end)
{
    return QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1]);
}

} // namespace

qsizetype count(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    qsizetype pairs = 0;
#if defined(__SSE2__)
    // Pairs cannot overlap: no unit is both a high and a low surrogate.
    using namespace unit_mask;
    // Strictly more than `width` units must be left, because load(p + 1) reads one unit past the
    // block. A pair across two blocks counts in the first; the next then starts at a low
    // surrogate, which begins no pair.
    for (; end - p > width; p += width) {
        const __m128i high = in_range(load(p), 0xD800, 0xDBFF);
        const __m128i low = in_range(load(p + 1), 0xDC00, 0xDFFF);
        pairs += units(bits(_mm_and_si128(high, low)));
    }
#endif
    for (; p < end; ++p) {
        if (_starts_pair(p, end)) {
            ++pairs;
            ++p;
        }
    }
    return text.size() - pairs;
}

QStringView head(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin;
    // With limit 2, the text "a", a surrogate pair, "b" gives its first three units.
    for (qsizetype taken = 0; taken < limit && p < end; ++taken)
        p += _starts_pair(p, end) ? 2 : 1;
    return text.first(p - begin);
}

} // namespace code_points
