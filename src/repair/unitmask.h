// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

// Eight UTF-16 units at a time: the scans of diagnostics and repair skip the ordinary text this
// way and look at single units only where something may need counting or changing.

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>

namespace unit_mask {

constexpr int width = 8;

inline __m128i load(const char16_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store(char16_t *out, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
}

inline __m128i equal(__m128i v, char16_t unit)
{
    return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(unit)));
}

// Unsigned "first <= v <= last", through the signed compare on values biased by 0x8000.
inline __m128i in_range(__m128i v, char16_t first, char16_t last)
{
    const __m128i offset = _mm_sub_epi16(v, _mm_set1_epi16(short(first)));
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    return _mm_cmplt_epi16(_mm_xor_si128(offset, bias),
                           _mm_set1_epi16(short((last - first + 1) ^ 0x8000)));
}

// Two bits per selected unit, the lowest unit in the lowest bits.
inline unsigned bits(__m128i selected)
{
    return unsigned(_mm_movemask_epi8(selected));
}

inline int units(unsigned bits)
{
    return std::popcount(bits) / 2;
}

inline int first(unsigned bits)
{
    return std::countr_zero(bits) / 2;
}

// The bits of the units before unit `n` of the block.
inline unsigned before(unsigned bits, int n)
{
    return n >= width ? bits : bits & ((1u << (2 * n)) - 1u);
}

} // namespace unit_mask
#endif
