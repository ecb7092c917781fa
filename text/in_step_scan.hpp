#pragma once

#include "core/processor_features.hpp"
#include "text/reading_rules.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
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

namespace text_detail {

// Which bytes a scan counts on its way: none, or the compared bytes of a rule.
struct counted_bytes {
    bool counting;
    role_ranges ranges;
};

inline constexpr counted_bytes nothing_counted{
    .counting = false,
    .ranges = {
        .compared_first = 0, .compared_last = 0, .newline = byte_role::line_end, .high_bytes = byte_role::line_end}};

template <line_end_bytes LineEnds>
constexpr bool stops_scan(unsigned char player, unsigned char answer)
{
    return player != answer || (LineEnds.newline && player == '\n') || (LineEnds.high_bytes && player >= 0x80);
}

// Every kernel of a scan ends here, on the bytes its vectors leave over. Counts nothing: the
// caller counts the bytes after the counted rounds.
template <line_end_bytes LineEnds>
std::size_t find_in_step_stop_plain(const unsigned char* player, const unsigned char* answer, std::size_t index,
                                    std::size_t length)
{
    for (; index < length && !stops_scan<LineEnds>(player[index], answer[index]); ++index) {
    }
    return index;
}

inline constexpr std::size_t scan_round = 64;

#if defined(__x86_64__)
// The lanes of sixteen bytes that hold compared bytes, all ones each.
template <role_ranges Ranges>
__m128i compared_lanes_sse2(__m128i block)
{
    static_assert(Ranges.compared_first <= Ranges.compared_last, "a rule compares at least one byte value");
    constexpr bool newline_in_range = Ranges.compared_first <= '\n' && '\n' <= Ranges.compared_last;
    // One signed comparison tests the range: the shift puts compared_first at -128.
    const __m128i shifted = _mm_add_epi8(block, _mm_set1_epi8(static_cast<char>(0x80 - Ranges.compared_first)));
    constexpr int range_end = -128 + (Ranges.compared_last - Ranges.compared_first) + 1;
    const __m128i compared = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(range_end)));
    if constexpr (newline_in_range) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')), compared);
    }
    return compared;
}

// Bit i for byte i of sixteen where the scan stops.
template <line_end_bytes LineEnds>
unsigned stop_bits_sse2(__m128i player, __m128i answer)
{
    unsigned bits = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(player, answer))) & 0xFFFFU;
    if constexpr (LineEnds.newline) {
        bits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(player, _mm_set1_epi8('\n'))));
    }
    if constexpr (LineEnds.high_bytes) {
        bits |= static_cast<unsigned>(_mm_movemask_epi8(player));
    }
    return bits;
}

inline __m128i load_sse2(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Adds the byte lanes' counts to `counted`, which then covers the bytes before `end`.
inline void add_lane_counts_sse2(__m128i& lanes, round_count& counted, std::size_t end)
{
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    counted.count += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    counted.end = end;
    lanes = _mm_setzero_si128();
}

// Four vectors a round; a round adds at most 4 to a byte lane, so 63 rounds fit in one.
template <line_end_bytes LineEnds, counted_bytes Counted>
std::size_t find_in_step_stop_sse2(const unsigned char* player, const unsigned char* answer, std::size_t length,
                                   round_count& counted)
{
    std::size_t index = 0;
    __m128i lanes = _mm_setzero_si128();
    unsigned rounds = 0;
    for (; index + scan_round <= length; index += scan_round) {
        const __m128i p[] = {load_sse2(player + index), load_sse2(player + index + 16), load_sse2(player + index + 32),
                             load_sse2(player + index + 48)};
        const unsigned first = stop_bits_sse2<LineEnds>(p[0], load_sse2(answer + index)) |
                               stop_bits_sse2<LineEnds>(p[1], load_sse2(answer + index + 16)) << 16U;
        const unsigned second = stop_bits_sse2<LineEnds>(p[2], load_sse2(answer + index + 32)) |
                                stop_bits_sse2<LineEnds>(p[3], load_sse2(answer + index + 48)) << 16U;
        if ((first | second) != 0) {
            if constexpr (Counted.counting) {
                add_lane_counts_sse2(lanes, counted, index);
            }
            return index +
                   static_cast<std::size_t>(first != 0 ? std::countr_zero(first) : 32 + std::countr_zero(second));
        }
        if constexpr (Counted.counting) {
            for (const __m128i& bytes : p) {
                lanes = _mm_sub_epi8(lanes, compared_lanes_sse2<Counted.ranges>(bytes));
            }
            if (++rounds == 63) {
                add_lane_counts_sse2(lanes, counted, index + scan_round);
                rounds = 0;
            }
        }
    }
    if constexpr (Counted.counting) {
        add_lane_counts_sse2(lanes, counted, index);
    }
    for (; index + 16 <= length; index += 16) {
        if (const unsigned bits = stop_bits_sse2<LineEnds>(load_sse2(player + index), load_sse2(answer + index));
            bits != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(bits));
        }
    }
    return find_in_step_stop_plain<LineEnds>(player, answer, index, length);
}

template <role_ranges Ranges>
[[gnu::target("avx2,bmi,bmi2,popcnt")]] __m256i compared_lanes_avx2(__m256i block)
{
    constexpr bool newline_in_range = Ranges.compared_first <= '\n' && '\n' <= Ranges.compared_last;
    const __m256i shifted = _mm256_add_epi8(block, _mm256_set1_epi8(static_cast<char>(0x80 - Ranges.compared_first)));
    constexpr int range_end = -128 + (Ranges.compared_last - Ranges.compared_first) + 1;
    const __m256i compared = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(range_end)), shifted);
    if constexpr (newline_in_range) {
        return _mm256_andnot_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n')), compared);
    }
    return compared;
}

// Bit i for byte i of 32 where the scan stops.
template <line_end_bytes LineEnds>
[[gnu::target("avx2,bmi,bmi2,popcnt")]] std::uint32_t stop_bits_avx2(__m256i player, __m256i answer)
{
    std::uint32_t bits = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(player, answer)));
    if constexpr (LineEnds.newline) {
        bits |= static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(player, _mm256_set1_epi8('\n'))));
    }
    if constexpr (LineEnds.high_bytes) {
        bits |= static_cast<std::uint32_t>(_mm256_movemask_epi8(player));
    }
    return bits;
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] inline __m256i load_avx2(const unsigned char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] inline void add_lane_counts_avx2(__m256i& lanes, round_count& counted,
                                                                         std::size_t end)
{
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    counted.count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
                     static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
    counted.end = end;
    lanes = _mm256_setzero_si256();
}

// Two vectors a round; a round adds at most 2 to a byte lane, so 127 rounds fit in one.
template <line_end_bytes LineEnds, counted_bytes Counted>
[[gnu::target("avx2,bmi,bmi2,popcnt")]] std::size_t find_in_step_stop_avx2(const unsigned char* player,
                                                                           const unsigned char* answer,
                                                                           std::size_t length, round_count& counted)
{
    std::size_t index = 0;
    __m256i lanes = _mm256_setzero_si256();
    unsigned rounds = 0;
    for (; index + scan_round <= length; index += scan_round) {
        const __m256i first = load_avx2(player + index);
        const __m256i second = load_avx2(player + index + 32);
        const std::uint64_t bits = stop_bits_avx2<LineEnds>(first, load_avx2(answer + index)) |
                                   std::uint64_t{stop_bits_avx2<LineEnds>(second, load_avx2(answer + index + 32))}
                                       << 32U;
        if (bits != 0) {
            if constexpr (Counted.counting) {
                add_lane_counts_avx2(lanes, counted, index);
            }
            return index + static_cast<std::size_t>(std::countr_zero(bits));
        }
        if constexpr (Counted.counting) {
            lanes = _mm256_sub_epi8(lanes, compared_lanes_avx2<Counted.ranges>(first));
            lanes = _mm256_sub_epi8(lanes, compared_lanes_avx2<Counted.ranges>(second));
            if (++rounds == 127) {
                add_lane_counts_avx2(lanes, counted, index + scan_round);
                rounds = 0;
            }
        }
    }
    if constexpr (Counted.counting) {
        add_lane_counts_avx2(lanes, counted, index);
    }
    if (index + 32 <= length) {
        if (const std::uint32_t bits = stop_bits_avx2<LineEnds>(load_avx2(player + index), load_avx2(answer + index));
            bits != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(bits));
        }
        index += 32;
    }
    if (index + 16 <= length) {
        if (const unsigned bits = stop_bits_sse2<LineEnds>(load_sse2(player + index), load_sse2(answer + index));
            bits != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(bits));
        }
        index += 16;
    }
    return find_in_step_stop_plain<LineEnds>(player, answer, index, length);
}
#endif

#if defined(__aarch64__)
template <role_ranges Ranges>
uint8x16_t compared_lanes_neon(uint8x16_t block)
{
    static_assert(Ranges.compared_first <= Ranges.compared_last, "a rule compares at least one byte value");
    constexpr bool newline_in_range = Ranges.compared_first <= '\n' && '\n' <= Ranges.compared_last;
    // One unsigned comparison tests the range: the shift puts compared_first at 0.
    const uint8x16_t compared =
        vcleq_u8(vsubq_u8(block, vdupq_n_u8(Ranges.compared_first)),
                 vdupq_n_u8(static_cast<std::uint8_t>(Ranges.compared_last - Ranges.compared_first)));
    if constexpr (newline_in_range) {
        return vbicq_u8(compared, vceqq_u8(block, vdupq_n_u8('\n')));
    }
    return compared;
}

// All ones in the lanes of sixteen bytes where the scan stops.
template <line_end_bytes LineEnds>
uint8x16_t stop_lanes_neon(uint8x16_t player, uint8x16_t answer)
{
    uint8x16_t lanes = vmvnq_u8(vceqq_u8(player, answer));
    if constexpr (LineEnds.newline) {
        lanes = vorrq_u8(lanes, vceqq_u8(player, vdupq_n_u8('\n')));
    }
    if constexpr (LineEnds.high_bytes) {
        lanes = vorrq_u8(lanes, vcgeq_u8(player, vdupq_n_u8(0x80)));
    }
    return lanes;
}

// Four bits for each byte lane of sixteen, all ones where the lane is: NEON has no byte mask
// move, and narrowing each 16-bit pair by a shift of 4 keeps the lanes in order.
inline std::uint64_t lane_nibbles_neon(uint8x16_t lanes)
{
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}

inline void add_lane_counts_neon(uint8x16_t& lanes, round_count& counted, std::size_t end)
{
    counted.count += vaddlvq_u8(lanes);
    counted.end = end;
    lanes = vdupq_n_u8(0);
}

inline std::size_t first_stop_neon(const uint8x16_t (&stops)[4])
{
    for (std::size_t vector = 0;; ++vector) {
        if (const std::uint64_t nibbles = lane_nibbles_neon(stops[vector]); nibbles != 0) {
            return 16 * vector + static_cast<std::size_t>(std::countr_zero(nibbles)) / 4;
        }
    }
}

// Four vectors a round; a round adds at most 4 to a byte lane, so 63 rounds fit in one.
template <line_end_bytes LineEnds, counted_bytes Counted>
std::size_t find_in_step_stop_neon(const unsigned char* player, const unsigned char* answer, std::size_t length,
                                   round_count& counted)
{
    std::size_t index = 0;
    uint8x16_t lanes = vdupq_n_u8(0);
    unsigned rounds = 0;
    for (; index + scan_round <= length; index += scan_round) {
        const uint8x16_t p[] = {vld1q_u8(player + index), vld1q_u8(player + index + 16), vld1q_u8(player + index + 32),
                                vld1q_u8(player + index + 48)};
        const uint8x16_t stops[] = {stop_lanes_neon<LineEnds>(p[0], vld1q_u8(answer + index)),
                                    stop_lanes_neon<LineEnds>(p[1], vld1q_u8(answer + index + 16)),
                                    stop_lanes_neon<LineEnds>(p[2], vld1q_u8(answer + index + 32)),
                                    stop_lanes_neon<LineEnds>(p[3], vld1q_u8(answer + index + 48))};
        if (vmaxvq_u8(vorrq_u8(vorrq_u8(stops[0], stops[1]), vorrq_u8(stops[2], stops[3]))) != 0) {
            if constexpr (Counted.counting) {
                add_lane_counts_neon(lanes, counted, index);
            }
            return index + first_stop_neon(stops);
        }
        if constexpr (Counted.counting) {
            for (const uint8x16_t& bytes : p) {
                lanes = vsubq_u8(lanes, compared_lanes_neon<Counted.ranges>(bytes));
            }
            if (++rounds == 63) {
                add_lane_counts_neon(lanes, counted, index + scan_round);
                rounds = 0;
            }
        }
    }
    if constexpr (Counted.counting) {
        add_lane_counts_neon(lanes, counted, index);
    }
    for (; index + 16 <= length; index += 16) {
        const std::uint64_t nibbles =
            lane_nibbles_neon(stop_lanes_neon<LineEnds>(vld1q_u8(player + index), vld1q_u8(answer + index)));
        if (nibbles != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(nibbles)) / 4;
        }
    }
    return find_in_step_stop_plain<LineEnds>(player, answer, index, length);
}
#endif

// The scan at one level. A level without a kernel of its own uses its widest narrower one.
template <kernel_level Level, line_end_bytes LineEnds, counted_bytes Counted>
[[gnu::always_inline]] inline std::size_t find_in_step_stop_at(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length,
                                                               [[maybe_unused]] round_count& counted)
{
    if constexpr (Level == kernel_level::plain) {
        return find_in_step_stop_plain<LineEnds>(player, answer, 0, length);
#if defined(__x86_64__)
    } else if constexpr (Level == kernel_level::sse2 || Level == kernel_level::ssse3) {
        return find_in_step_stop_sse2<LineEnds, Counted>(player, answer, length, counted);
    } else if constexpr (Level == kernel_level::avx2 || Level == kernel_level::avx512) {
        return find_in_step_stop_avx2<LineEnds, Counted>(player, answer, length, counted);
#endif
#if defined(__aarch64__)
    } else if constexpr (Level == kernel_level::neon) {
        return find_in_step_stop_neon<LineEnds, Counted>(player, answer, length, counted);
#endif
    } else {
        static_assert(Level == kernel_level::plain, "a level this architecture does not compile");
    }
}

} // namespace text_detail

// Returns the first index below `length` at which the two sides' bytes differ or the
// player's byte ends a line, or `length` when there is none.
template <kernel_level Level, line_end_bytes LineEnds>
[[gnu::always_inline]] inline std::size_t find_in_step_stop(const unsigned char* player, const unsigned char* answer,
                                                            std::size_t length)
{
    round_count uncounted;
    return text_detail::find_in_step_stop_at<Level, LineEnds, text_detail::nothing_counted>(player, answer, length,
                                                                                            uncounted);
}

// The same, and counts the compared bytes of the rule's `Ranges` in the whole rounds of 64
// before the stop, while they are in registers, into `counted`; the caller counts the rest,
// from counted.end to the stop.
template <kernel_level Level, line_end_bytes LineEnds, text_detail::role_ranges Ranges>
[[gnu::always_inline]] inline std::size_t find_in_step_stop_counting(const unsigned char* player,
                                                                     const unsigned char* answer, std::size_t length,
                                                                     round_count& counted)
{
    constexpr text_detail::counted_bytes counted_bytes{.counting = true, .ranges = Ranges};
    return text_detail::find_in_step_stop_at<Level, LineEnds, counted_bytes>(player, answer, length, counted);
}
