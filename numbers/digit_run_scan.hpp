#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Each function returns the first index below `length` at which the two sides' bytes differ or
// the player's byte is not a decimal digit, or `length` when there is none. Two numbers walked
// digit for digit from the same count of significant digits are equal up to there; at that index
// they are equal numbers exactly when neither byte is a digit.

namespace digit_run_detail {

// The high bit of each byte of `word` that is not zero.
inline std::uint64_t nonzero_bytes(std::uint64_t word)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    return (((word & ~high_bits) + ~high_bits) | word) & high_bits;
}

} // namespace digit_run_detail

inline std::size_t find_digit_run_stop_plain(const unsigned char* player, const unsigned char* answer,
                                             std::size_t length)
{
    using namespace number_detail;
    std::size_t index = 0;
    for (; index + 8 <= length; index += 8) {
        const std::uint64_t player_word = load_word(player + index);
        const std::uint64_t stops =
            non_digit_bits(player_word) | digit_run_detail::nonzero_bytes(player_word ^ load_word(answer + index));
        if (stops != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(stops)) / 8U;
        }
    }
    while (index != length && player[index] == answer[index] && is_digit(player[index])) {
        ++index;
    }
    return index;
}

#if defined(__x86_64__)

// A mask with a bit set for each of the 16 bytes where the walk goes on.
[[gnu::target("sse2")]] inline unsigned digit_run_lanes_sse2(const unsigned char* player, const unsigned char* answer)
{
    const __m128i player_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(player));
    const __m128i answer_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(answer));
    const __m128i offsets = _mm_sub_epi8(player_bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(player_bytes, answer_bytes), digit)));
}

[[gnu::target("sse2")]] inline std::size_t find_digit_run_stop_sse2(const unsigned char* player,
                                                                    const unsigned char* answer, std::size_t length)
{
    constexpr std::size_t vector_size = 16;
    std::size_t index = 0;
    // Four vectors a round, so that the loads of a round do not wait for the test of the one before.
    for (; index + 4 * vector_size <= length; index += 4 * vector_size) {
        const std::uint64_t go_on =
            std::uint64_t{digit_run_lanes_sse2(player + index, answer + index)} |
            std::uint64_t{digit_run_lanes_sse2(player + index + 16, answer + index + 16)} << 16U |
            std::uint64_t{digit_run_lanes_sse2(player + index + 32, answer + index + 32)} << 32U |
            std::uint64_t{digit_run_lanes_sse2(player + index + 48, answer + index + 48)} << 48U;
        if (go_on != ~std::uint64_t{0}) {
            return index + static_cast<std::size_t>(std::countr_one(go_on));
        }
    }
    for (; index + vector_size <= length; index += vector_size) {
        const unsigned go_on = digit_run_lanes_sse2(player + index, answer + index);
        if (go_on != 0xFFFFU) {
            return index + static_cast<std::size_t>(std::countr_one(go_on));
        }
    }
    return index + find_digit_run_stop_plain(player + index, answer + index, length - index);
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] inline std::uint32_t digit_run_lanes_avx2(const unsigned char* player,
                                                                                  const unsigned char* answer)
{
    const __m256i player_bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(player));
    const __m256i answer_bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(answer));
    const __m256i offsets = _mm256_sub_epi8(player_bytes, _mm256_set1_epi8('0'));
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(offsets, _mm256_set1_epi8(9)), offsets);
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(player_bytes, answer_bytes), digit)));
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] inline std::size_t
find_digit_run_stop_avx2(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    constexpr std::size_t vector_size = 32;
    std::size_t index = 0;
    for (; index + 2 * vector_size <= length; index += 2 * vector_size) {
        const std::uint64_t go_on = std::uint64_t{digit_run_lanes_avx2(player + index, answer + index)} |
                                    std::uint64_t{digit_run_lanes_avx2(player + index + 32, answer + index + 32)}
                                        << 32U;
        if (go_on != ~std::uint64_t{0}) {
            return index + static_cast<std::size_t>(std::countr_one(go_on));
        }
    }
    return index + find_digit_run_stop_sse2(player + index, answer + index, length - index);
}

#elif defined(__aarch64__)

inline std::size_t find_digit_run_stop_neon(const unsigned char* player, const unsigned char* answer,
                                            std::size_t length)
{
    constexpr std::size_t vector_size = 16;
    std::size_t index = 0;
    for (; index + vector_size <= length; index += vector_size) {
        const uint8x16_t player_bytes = vld1q_u8(player + index);
        const uint8x16_t answer_bytes = vld1q_u8(answer + index);
        const uint8x16_t digit = vcleq_u8(vsubq_u8(player_bytes, vdupq_n_u8('0')), vdupq_n_u8(9));
        const uint8x16_t go_on = vandq_u8(vceqq_u8(player_bytes, answer_bytes), digit);
        // Four bits a byte: the narrowing shift keeps the middle of each pair of bytes.
        const std::uint64_t nibbles =
            vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(go_on), 4)), 0);
        if (nibbles != ~std::uint64_t{0}) {
            return index + static_cast<std::size_t>(std::countr_one(nibbles)) / 4U;
        }
    }
    return index + find_digit_run_stop_plain(player + index, answer + index, length - index);
}

#endif

// The scan of `Level`, or of the widest narrower level that has one of its own.
template <kernel_level Level>
std::size_t find_digit_run_stop(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::avx2) {
        return find_digit_run_stop_avx2(player, answer, length);
    } else if constexpr (Level == kernel_level::sse2 || Level == kernel_level::ssse3) {
        return find_digit_run_stop_sse2(player, answer, length);
    }
#elif defined(__aarch64__)
    if constexpr (Level == kernel_level::neon) {
        return find_digit_run_stop_neon(player, answer, length);
    }
#endif
    return find_digit_run_stop_plain(player, answer, length);
}
