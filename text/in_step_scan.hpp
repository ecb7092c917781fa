#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Which bytes end a line for a reading rule (the end of the data always does).
struct line_end_bytes {
    bool newline;    // 0x0A
    bool high_bytes; // 0x80-0xFF
};

// The bytes that a scan passed over in whole rounds of 64 and counted as it went: how many of
// [0, end) its counted lanes marked.
struct round_count {
    std::uint64_t count = 0;
    std::size_t end = 0;
};

#if defined(__SSE2__)
// The counts of a scan's rounds, one byte lane each, summed into a round_count before any
// lane can overflow: a round adds at most 4 to a lane.
template <class CountedLanes>
class round_lane_counts {
public:
    explicit round_lane_counts(round_count* counted) : counted_(counted) {}

    // Counts the four vectors of the round that ends at `end`.
    void add(const __m128i (&round)[4], std::size_t end)
    {
        for (const __m128i& bytes : round) {
            lanes_ = _mm_sub_epi8(lanes_, CountedLanes::lanes(bytes));
        }
        if (++rounds_ == 63) {
            sum(end);
        }
    }

    // Adds the lanes to the count, which then covers the bytes before `end`.
    void sum(std::size_t end)
    {
        if constexpr (!std::is_void_v<CountedLanes>) {
            const __m128i sums = _mm_sad_epu8(lanes_, _mm_setzero_si128());
            counted_->count += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                               static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
            counted_->end = end;
            lanes_ = _mm_setzero_si128();
            rounds_ = 0;
        }
    }

private:
    round_count* counted_;
    __m128i lanes_ = _mm_setzero_si128();
    unsigned rounds_ = 0;
};
#endif

// Returns the first index below `length` at which the two sides' bytes differ or the
// player's byte ends a line, or `length` when there is none. With a CountedLanes type, whose
// lanes(vector) marks bytes with all ones, it also counts the marked bytes of the whole rounds
// of 64 before the stop, while they are in registers; the caller counts the rest.
template <line_end_bytes LineEnds, class CountedLanes = void>
std::size_t find_in_step_stop(const unsigned char* player, const unsigned char* answer, std::size_t length,
                              [[maybe_unused]] round_count* counted = nullptr)
{
    std::size_t index = 0;
#if defined(__SSE2__)
    constexpr bool counting = !std::is_void_v<CountedLanes>;
    constexpr std::size_t vector_size = 16;
    const __m128i newline = _mm_set1_epi8('\n');
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto stop_mask = [&](__m128i p, __m128i a) {
        unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, a))) & 0xFFFFU;
        if constexpr (LineEnds.newline) {
            mask |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, newline)));
        }
        if constexpr (LineEnds.high_bytes) {
            mask |= static_cast<unsigned>(_mm_movemask_epi8(p));
        }
        return mask;
    };
    round_lane_counts<CountedLanes> lanes(counted);
    for (; index + 4 * vector_size <= length; index += 4 * vector_size) {
        const __m128i p[] = {load(player + index), load(player + index + vector_size),
                             load(player + index + 2 * vector_size), load(player + index + 3 * vector_size)};
        const unsigned first =
            stop_mask(p[0], load(answer + index)) | stop_mask(p[1], load(answer + index + vector_size)) << 16U;
        const unsigned second = stop_mask(p[2], load(answer + index + 2 * vector_size)) |
                                stop_mask(p[3], load(answer + index + 3 * vector_size)) << 16U;
        if ((first | second) != 0) {
            lanes.sum(index);
            return index + static_cast<std::size_t>(first != 0 ? __builtin_ctz(first) : 32 + __builtin_ctz(second));
        }
        if constexpr (counting) {
            lanes.add(p, index + 4 * vector_size);
        }
    }
    lanes.sum(index);
    for (; index + vector_size <= length; index += vector_size) {
        if (const unsigned mask = stop_mask(load(player + index), load(answer + index)); mask != 0) {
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
