// Substring search for Pos and its relatives, on String (bytes) and WideString (UTF-16 units).
//
// Candidates are found 16 bytes at a time by comparing the needle's first and last unit with the
// text at once (with SSE2; unit by unit elsewhere); only positions where both match are compared
// in full. On ordinary text that skips almost every position where only the first unit matches,
// which is what makes the usual memchr-then-memcmp search slow on text with common letters.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivo::script {

// The first position at or after `from` where `needle` occurs in `text`, or npos. An empty needle
// is found at `from` (when from <= text size), as std::basic_string::find does.
template<class C>
size_t findText(const std::basic_string<C> &text, const std::basic_string<C> &needle, size_t from = 0)
{
    constexpr size_t npos = std::basic_string<C>::npos;
    const size_t n = text.size(), m = needle.size();
    if (from > n || m > n - from)
        return npos;
    if (m == 0)
        return from;
    const C *h = text.data();
    const C *nd = needle.data();
    if (m == 1)
        return text.find(nd[0], from);
    const C first = nd[0], last = nd[m - 1];
    const size_t end = n - m + 1; // one past the last possible start
    size_t i = from;
    auto rest = [&](size_t at) {
        return m == 2 || std::memcmp(h + at + 1, nd + 1, (m - 2) * sizeof(C)) == 0;
    };
#if defined(__SSE2__)
    constexpr size_t lanes = 16 / sizeof(C);
    const __m128i vf =
        sizeof(C) == 1 ? _mm_set1_epi8(static_cast<char>(first)) : _mm_set1_epi16(static_cast<short>(first));
    const __m128i vl =
        sizeof(C) == 1 ? _mm_set1_epi8(static_cast<char>(last)) : _mm_set1_epi16(static_cast<short>(last));
    for (; i + lanes <= end; i += lanes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        __m128i eq;
        if constexpr (sizeof(C) == 1)
            eq = _mm_and_si128(_mm_cmpeq_epi8(a, vf), _mm_cmpeq_epi8(b, vl));
        else
            eq = _mm_and_si128(_mm_cmpeq_epi16(a, vf), _mm_cmpeq_epi16(b, vl));
        // one bit per byte: a 16-bit unit that matched sets two
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(eq));
        while (mask) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            const size_t at = i + bit / sizeof(C);
            if (rest(at))
                return at;
            mask &= ~((sizeof(C) == 1 ? 1u : 3u) << bit);
        }
    }
#endif
    for (; i < end; ++i)
        if (h[i] == first && h[i + m - 1] == last && rest(i))
            return i;
    return npos;
}

} // namespace kivo::script
