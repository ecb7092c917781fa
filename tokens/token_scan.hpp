#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_text_scan.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

// The token rules' scan over bytes that are the same on both sides, exactly or with letter case
// folded, counting the tokens that begin on the way. The byte classes and the exact equality
// are the number kernels'; the folded equality has one kernel per level here.

namespace token_detail {

constexpr bool is_space(unsigned byte)
{
    return number_detail::is_space(byte);
}

constexpr unsigned folded(unsigned byte)
{
    return byte - 'A' < 26U ? byte | 0x20U : byte;
}

} // namespace token_detail

// Bit i tells whether byte i of the 64 at `left` and at `right` are the same once ASCII letters
// are folded to lower case.
inline std::uint64_t folded_equal_bytes_plain(const unsigned char* left, const unsigned char* right)
{
    std::uint64_t equal = 0;
    for (unsigned index = 0; index < 64; ++index) {
        const bool same = token_detail::folded(left[index]) == token_detail::folded(right[index]);
        equal |= same ? std::uint64_t{1} << index : 0;
    }
    return equal;
}

#if defined(__x86_64__)
inline __m128i folded_sse2(__m128i bytes)
{
    using namespace number_detail;
    return _mm_or_si128(bytes, _mm_and_si128(in_byte_range_sse2(bytes, 'A', 26), _mm_set1_epi8(0x20)));
}

inline std::uint64_t folded_equal_bytes_sse2(const unsigned char* left, const unsigned char* right)
{
    using namespace number_detail;
    std::uint64_t equal = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const std::size_t at = std::size_t{16} * part;
        equal |=
            lane_bits_sse2(_mm_cmpeq_epi8(folded_sse2(load_sse2(left + at)), folded_sse2(load_sse2(right + at))), part);
    }
    return equal;
}

[[gnu::target("avx2")]] inline __m256i folded_avx2(__m256i bytes)
{
    using namespace number_detail;
    return _mm256_or_si256(bytes, _mm256_and_si256(in_byte_range_avx2(bytes, 'A', 26), _mm256_set1_epi8(0x20)));
}

[[gnu::target("avx2")]] inline std::uint64_t folded_equal_bytes_avx2(const unsigned char* left,
                                                                     const unsigned char* right)
{
    using namespace number_detail;
    return lane_bits_avx2(_mm256_cmpeq_epi8(folded_avx2(load_avx2(left)), folded_avx2(load_avx2(right))), 0) |
           lane_bits_avx2(_mm256_cmpeq_epi8(folded_avx2(load_avx2(left + 32)), folded_avx2(load_avx2(right + 32))), 1);
}
#endif

#if defined(__aarch64__)
inline uint8x16_t folded_neon(uint8x16_t bytes)
{
    return vorrq_u8(bytes, vandq_u8(number_detail::in_byte_range_neon(bytes, 'A', 26), vdupq_n_u8(0x20)));
}

inline std::uint64_t folded_equal_bytes_neon(const unsigned char* left, const unsigned char* right)
{
    uint8x16_t equal[4];
    for (unsigned part = 0; part < 4; ++part) {
        const std::size_t at = std::size_t{16} * part;
        equal[part] = vceqq_u8(folded_neon(vld1q_u8(left + at)), folded_neon(vld1q_u8(right + at)));
    }
    return number_detail::lane_bits_neon(equal[0], equal[1], equal[2], equal[3]);
}
#endif

template <kernel_level Level>
inline std::uint64_t folded_equal_bytes(const unsigned char* left, const unsigned char* right)
{
    constexpr kernel_level level = number_kernel_level(Level);
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return folded_equal_bytes_sse2(left, right);
    } else if constexpr (level == kernel_level::avx2) {
        return folded_equal_bytes_avx2(left, right);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return folded_equal_bytes_neon(left, right);
    } else
#endif
    {
        return folded_equal_bytes_plain(left, right);
    }
}

// How the scan compares the two sides' bytes.
enum class token_bytes : unsigned char { exact, case_folded };

// What the scan found: the first index at which the bytes differ (or the length), and how many
// tokens began before it when counting.
struct token_stretch {
    std::size_t stop = 0;
    std::uint64_t token_starts = 0;
};

// Scans the `length` bytes at `player` and `answer` for the first that differ under `Bytes`.
// With `Counting`, also counts the tokens that begin before the stop: a byte that is not white
// space after one that is, where `space_before` tells of the byte before the first.
template <kernel_level Level, token_bytes Bytes, bool Counting>
[[gnu::always_inline]] inline token_stretch find_token_stretch(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length, bool space_before)
{
    token_stretch found;
    std::uint64_t before = space_before ? 1 : 0;
    std::size_t index = 0;
    for (; index + 64 <= length; index += 64) {
        const std::uint64_t equal = Bytes == token_bytes::exact
                                        ? equal_bytes<Level>(player + index, answer + index)
                                        : folded_equal_bytes<Level>(player + index, answer + index);
        std::uint64_t starts = 0;
        std::uint64_t space = 0;
        if constexpr (Counting) {
            space = space_bytes<Level>(player + index);
            starts = ~space & ((space << 1U) | before);
        }
        if (equal != ~std::uint64_t{0}) {
            const auto differs = static_cast<unsigned>(std::countr_zero(~equal));
            if constexpr (Counting) {
                const std::uint64_t below = (std::uint64_t{1} << differs) - 1U;
                found.token_starts += static_cast<unsigned>(std::popcount(starts & below));
            }
            found.stop = index + differs;
            return found;
        }
        if constexpr (Counting) {
            found.token_starts += static_cast<unsigned>(std::popcount(starts));
            before = space >> 63U;
        }
    }
    for (; index < length; ++index) {
        const unsigned p = player[index];
        const unsigned a = answer[index];
        if (Bytes == token_bytes::exact ? p != a : token_detail::folded(p) != token_detail::folded(a)) {
            break;
        }
        if constexpr (Counting) {
            const bool space = token_detail::is_space(p);
            found.token_starts += !space && before != 0 ? 1U : 0U;
            before = space ? 1 : 0;
        }
    }
    found.stop = index;
    return found;
}
