#pragma once

#include "numbers/number_read.hpp"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Returns the first index below `length` at which the two sides' bytes differ or the player's
// byte is not number text (white space, a sign or a digit), or `length` when there is none.
inline std::size_t find_number_text_stop(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    std::size_t index = 0;
#if defined(__SSE2__)
    constexpr std::size_t vector_size = 16;
    const auto at_most = [](__m128i bytes, unsigned char bound) {
        const __m128i limit = _mm_set1_epi8(static_cast<char>(bound));
        return _mm_cmpeq_epi8(_mm_max_epu8(bytes, limit), limit);
    };
    const auto stop_mask = [&](std::size_t at) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(player + at));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(answer + at));
        const __m128i digit = at_most(_mm_sub_epi8(p, _mm_set1_epi8('0')), 9);
        const __m128i control_space = at_most(_mm_sub_epi8(p, _mm_set1_epi8(0x09)), 0x0D - 0x09);
        const __m128i space = _mm_cmpeq_epi8(p, _mm_set1_epi8(' '));
        const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(p, _mm_set1_epi8('+')), _mm_cmpeq_epi8(p, _mm_set1_epi8('-')));
        const __m128i text = _mm_or_si128(_mm_or_si128(digit, control_space), _mm_or_si128(space, sign));
        const __m128i go_on = _mm_and_si128(_mm_cmpeq_epi8(p, a), text);
        return ~static_cast<unsigned>(_mm_movemask_epi8(go_on)) & 0xFFFFU;
    };
    for (; index + 2 * vector_size <= length; index += 2 * vector_size) {
        const unsigned mask = stop_mask(index) | stop_mask(index + vector_size) << 16U;
        if (mask != 0) {
            return index + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
    for (; index + vector_size <= length; index += vector_size) {
        if (const unsigned mask = stop_mask(index); mask != 0) {
            return index + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    using namespace number_detail;
    for (; index < length; ++index) {
        const unsigned char byte = player[index];
        if (byte != answer[index] || !(is_space(byte) || is_sign(byte) || is_digit(byte))) {
            break;
        }
    }
    return index;
}
