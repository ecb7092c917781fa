#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Which bytes end a line for a reading rule (the end of the data always does).
struct line_end_bytes {
    bool newline;    // 0x0A
    bool high_bytes; // 0x80-0xFF
};

// Returns the first index below `length` at which the two sides' bytes differ or the
// player's byte ends a line, or `length` when there is none.
template <line_end_bytes LineEnds>
std::size_t find_in_step_stop(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    std::size_t index = 0;
#if defined(__SSE2__)
    constexpr std::size_t vector_size = 16;
    const __m128i newline = _mm_set1_epi8('\n');
    const auto stop_mask = [&](std::size_t at) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(player + at));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(answer + at));
        unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, a))) & 0xFFFFU;
        if constexpr (LineEnds.newline) {
            mask |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, newline)));
        }
        if constexpr (LineEnds.high_bytes) {
            mask |= static_cast<unsigned>(_mm_movemask_epi8(p));
        }
        return mask;
    };
    for (; index + 4 * vector_size <= length; index += 4 * vector_size) {
        const unsigned first = stop_mask(index) | stop_mask(index + vector_size) << 16U;
        const unsigned second = stop_mask(index + 2 * vector_size) | stop_mask(index + 3 * vector_size) << 16U;
        if ((first | second) != 0) {
            return index + static_cast<std::size_t>(first != 0 ? __builtin_ctz(first) : 32 + __builtin_ctz(second));
        }
    }
    for (; index + vector_size <= length; index += vector_size) {
        if (const unsigned mask = stop_mask(index); mask != 0) {
            return index + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    for (; index < length; ++index) {
        const unsigned char byte = player[index];
        if (byte != answer[index] || (LineEnds.newline && byte == '\n') || (LineEnds.high_bytes && byte >= 0x80)) {
            break;
        }
    }
    return index;
}
