#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// The kernels of the number rules, one function per level, each level compiled in every build of
// its architecture; the templates at the end pick one by level.

// The level whose kernels a comparison at `level` uses: its own, or for SSSE3, whose shuffles
// these kernels do not need, SSE2's.
constexpr kernel_level number_kernel_level(kernel_level level)
{
    return level == kernel_level::ssse3 ? kernel_level::sse2 : level;
}

// The level that the number reads' slow path, compiled once rather than per level, runs at:
// the one every processor of the architecture has.
#if defined(__x86_64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::sse2;
#elif defined(__aarch64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::neon;
#else
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::plain;
#endif

// Classes of 64 bytes, one bit a byte, the first byte in the lowest bit.
struct number_text_bits {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t other = 0; // neither white space, a sign nor a digit
};

// One round of 64 bytes of the search over identical bytes: the player's digits and signs, and
// the bytes that are number text and the same on both sides.
struct number_text_round {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t go_on = 0;
};

// The number steps that a scan counted while it passed over identical bytes in whole rounds of
// 64: one for each sign and each run of digits that no sign leads, in [0, end).
struct counted_number_steps {
    std::uint64_t count = 0;
    std::size_t end = 0;
};

namespace number_detail {

constexpr bool is_number_text(unsigned byte)
{
    return is_space(byte) || is_sign(byte) || is_digit(byte);
}

// The search's round from a level's classes and its mask of equal bytes.
template <number_text_bits (*Classify)(const unsigned char*),
          std::uint64_t (*Equal)(const unsigned char*, const unsigned char*)>
inline number_text_round round_of(const unsigned char* player, const unsigned char* answer)
{
    const number_text_bits bits = Classify(player);
    return {.digit = bits.digit, .sign = bits.sign, .go_on = Equal(player, answer) & ~bits.other};
}

} // namespace number_detail

// ---- Plain C++, on every architecture.

inline number_text_bits classify_number_text_plain(const unsigned char* bytes)
{
    using namespace number_detail;
    number_text_bits bits;
    for (unsigned index = 0; index < 64; ++index) {
        const unsigned char byte = bytes[index];
        const std::uint64_t bit = std::uint64_t{1} << index;
        bits.digit |= is_digit(byte) ? bit : 0;
        bits.sign |= is_sign(byte) ? bit : 0;
        bits.other |= is_number_text(byte) ? 0 : bit;
    }
    return bits;
}

// Bit i tells whether byte i of the 64 at `bytes` is white space.
inline std::uint64_t space_bytes_plain(const unsigned char* bytes)
{
    std::uint64_t space = 0;
    for (unsigned index = 0; index < 64; ++index) {
        space |= number_detail::is_space(bytes[index]) ? std::uint64_t{1} << index : 0;
    }
    return space;
}

// Bit i tells whether byte i of the 64 at `left` and at `right` are the same.
inline std::uint64_t equal_bytes_plain(const unsigned char* left, const unsigned char* right)
{
    std::uint64_t equal = 0;
    for (unsigned index = 0; index < 64; ++index) {
        equal |= left[index] == right[index] ? std::uint64_t{1} << index : 0;
    }
    return equal;
}

// Returns the first index below `length` at which the two sides' bytes differ or the player's
// byte is not number text (white space, a sign or a digit), or `length` when there is none.
inline std::size_t find_number_text_stop_plain(const unsigned char* player, const unsigned char* answer,
                                               std::size_t length)
{
    std::size_t index = 0;
    while (index < length && player[index] == answer[index] && number_detail::is_number_text(player[index])) {
        ++index;
    }
    return index;
}

// Returns the first position in [position, end) that is not the digit 0, or `end`.
inline const unsigned char* skip_zero_digits_plain(const unsigned char* position, const unsigned char* end)
{
    while (position != end && *position == '0') {
        ++position;
    }
    return position;
}

// Whether the first `length` bytes at `left` and `right` are the same; false for more than 32,
// at every level, so that longer numbers are left to the number reads alike. 32 bytes are read
// at each side.
inline bool same_bytes_plain(const unsigned char* left, const unsigned char* right, unsigned length)
{
    return length <= 32 && std::memcmp(left, right, length) == 0;
}

// ---- The search in whole rounds of 64 bytes, for a level's round.

template <number_text_round (*Round)(const unsigned char*, const unsigned char*)>
inline std::size_t find_stop_in_rounds(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    std::size_t index = 0;
    for (; index + 64 <= length; index += 64) {
        if (const std::uint64_t stops = ~Round(player + index, answer + index).go_on; stops != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
    }
    return index + find_number_text_stop_plain(player + index, answer + index, length - index);
}

// The same search, counting the number steps of the rounds it passes over while their classes
// are in registers; the caller counts the rest.
template <number_text_round (*Round)(const unsigned char*, const unsigned char*)>
inline std::size_t find_stop_counting_in_rounds(const unsigned char* player, const unsigned char* answer,
                                                std::size_t length, counted_number_steps& counted)
{
    std::uint64_t led_before = 0; // whether the byte before the round is a digit or a sign
    std::size_t index = 0;
    for (; index + 64 <= length; index += 64) {
        const number_text_round round = Round(player + index, answer + index);
        if (const std::uint64_t stops = ~round.go_on; stops != 0) {
            counted.end = index;
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
        const std::uint64_t led = ((round.digit | round.sign) << 1U) | led_before;
        counted.count += static_cast<unsigned>(std::popcount(round.sign) + std::popcount(round.digit & ~led));
        led_before = (round.digit | round.sign) >> 63U;
    }
    counted.end = index;
    return index + find_number_text_stop_plain(player + index, answer + index, length - index);
}

inline std::size_t find_number_text_stop_counting_plain(const unsigned char* player, const unsigned char* answer,
                                                        std::size_t length, counted_number_steps& counted)
{
    return find_stop_counting_in_rounds<number_detail::round_of<classify_number_text_plain, equal_bytes_plain>>(
        player, answer, length, counted);
}

#if defined(__x86_64__)
// ---- SSE2, which every x86-64 processor has.

namespace number_detail {

// A byte lies in [low, low + count) when, moved so that low becomes -128, it is below
// -128 + count as a signed byte.
inline __m128i in_byte_range_sse2(__m128i values, char low, char count)
{
    const __m128i moved = _mm_add_epi8(values, _mm_set1_epi8(static_cast<char>(-128 - low)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

inline std::uint64_t lane_bits_sse2(__m128i lanes, unsigned part)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << (16U * part);
}

inline __m128i load_sse2(const unsigned char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

} // namespace number_detail

inline number_text_bits classify_number_text_sse2(const unsigned char* bytes)
{
    using namespace number_detail;
    number_text_bits bits;
    std::uint64_t text = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i b = load_sse2(bytes + std::size_t{16} * part);
        const __m128i digit = in_byte_range_sse2(b, '0', 10);
        const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('-')), _mm_cmpeq_epi8(b, _mm_set1_epi8('+')));
        const __m128i space = _mm_or_si128(in_byte_range_sse2(b, 0x09, 5), _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
        bits.digit |= lane_bits_sse2(digit, part);
        bits.sign |= lane_bits_sse2(sign, part);
        text |= lane_bits_sse2(_mm_or_si128(_mm_or_si128(digit, sign), space), part);
    }
    bits.other = ~text;
    return bits;
}

inline std::uint64_t space_bytes_sse2(const unsigned char* bytes)
{
    using namespace number_detail;
    std::uint64_t space = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i b = load_sse2(bytes + std::size_t{16} * part);
        space |=
            lane_bits_sse2(_mm_or_si128(in_byte_range_sse2(b, 0x09, 5), _mm_cmpeq_epi8(b, _mm_set1_epi8(' '))), part);
    }
    return space;
}

inline std::uint64_t equal_bytes_sse2(const unsigned char* left, const unsigned char* right)
{
    using namespace number_detail;
    std::uint64_t equal = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const std::size_t at = std::size_t{16} * part;
        equal |= lane_bits_sse2(_mm_cmpeq_epi8(load_sse2(left + at), load_sse2(right + at)), part);
    }
    return equal;
}

[[gnu::flatten]] inline std::size_t find_number_text_stop_sse2(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length)
{
    return find_stop_in_rounds<number_detail::round_of<classify_number_text_sse2, equal_bytes_sse2>>(player, answer,
                                                                                                     length);
}

[[gnu::flatten]] inline std::size_t find_number_text_stop_counting_sse2(const unsigned char* player,
                                                                        const unsigned char* answer, std::size_t length,
                                                                        counted_number_steps& counted)
{
    return find_stop_counting_in_rounds<number_detail::round_of<classify_number_text_sse2, equal_bytes_sse2>>(
        player, answer, length, counted);
}

inline const unsigned char* skip_zero_digits_sse2(const unsigned char* position, const unsigned char* end)
{
    using number_detail::load_sse2;
    const __m128i zeros = _mm_set1_epi8('0');
    const auto all_zeros = [&](const unsigned char* at) {
        const auto zero_lanes = [&](std::size_t offset) { return _mm_cmpeq_epi8(load_sse2(at + offset), zeros); };
        const __m128i lanes =
            _mm_and_si128(_mm_and_si128(zero_lanes(0), zero_lanes(16)), _mm_and_si128(zero_lanes(32), zero_lanes(48)));
        return _mm_movemask_epi8(lanes) == 0xFFFF;
    };
    while (end - position >= 64 && all_zeros(position)) {
        position += 64;
    }
    return skip_zero_digits_plain(position, end);
}

inline bool same_bytes_sse2(const unsigned char* left, const unsigned char* right, unsigned length)
{
    using namespace number_detail;
    const auto equal_bits = [](const unsigned char* l, const unsigned char* r, unsigned part) {
        return lane_bits_sse2(_mm_cmpeq_epi8(load_sse2(l), load_sse2(r)), part);
    };
    const std::uint64_t equal = equal_bits(left, right, 0) | equal_bits(left + 16, right + 16, 1);
    return (~equal & ((std::uint64_t{1} << length) - 1U)) == 0;
}

// ---- AVX2, with BMI1, BMI2 and POPCNT.

namespace number_detail {

[[gnu::target("avx2")]] inline __m256i in_byte_range_avx2(__m256i values, char low, char count)
{
    const __m256i moved = _mm256_add_epi8(values, _mm256_set1_epi8(static_cast<char>(-128 - low)));
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count)), moved);
}

[[gnu::target("avx2")]] inline std::uint64_t lane_bits_avx2(__m256i lanes, unsigned part)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes))) << (32U * part);
}

[[gnu::target("avx2")]] inline __m256i load_avx2(const unsigned char* bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

} // namespace number_detail

[[gnu::target("avx2")]] inline number_text_bits classify_number_text_avx2(const unsigned char* bytes)
{
    using namespace number_detail;
    number_text_bits bits;
    std::uint64_t text = 0;
    for (unsigned part = 0; part < 2; ++part) {
        const __m256i b = load_avx2(bytes + std::size_t{32} * part);
        const __m256i digit = in_byte_range_avx2(b, '0', 10);
        const __m256i sign =
            _mm256_or_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8('-')), _mm256_cmpeq_epi8(b, _mm256_set1_epi8('+')));
        const __m256i space =
            _mm256_or_si256(in_byte_range_avx2(b, 0x09, 5), _mm256_cmpeq_epi8(b, _mm256_set1_epi8(' ')));
        bits.digit |= lane_bits_avx2(digit, part);
        bits.sign |= lane_bits_avx2(sign, part);
        text |= lane_bits_avx2(_mm256_or_si256(_mm256_or_si256(digit, sign), space), part);
    }
    bits.other = ~text;
    return bits;
}

[[gnu::target("avx2")]] inline std::uint64_t space_bytes_avx2(const unsigned char* bytes)
{
    using namespace number_detail;
    std::uint64_t space = 0;
    for (unsigned part = 0; part < 2; ++part) {
        const __m256i b = load_avx2(bytes + std::size_t{32} * part);
        space |= lane_bits_avx2(
            _mm256_or_si256(in_byte_range_avx2(b, 0x09, 5), _mm256_cmpeq_epi8(b, _mm256_set1_epi8(' '))), part);
    }
    return space;
}

[[gnu::target("avx2")]] inline std::uint64_t equal_bytes_avx2(const unsigned char* left, const unsigned char* right)
{
    using namespace number_detail;
    return lane_bits_avx2(_mm256_cmpeq_epi8(load_avx2(left), load_avx2(right)), 0) |
           lane_bits_avx2(_mm256_cmpeq_epi8(load_avx2(left + 32), load_avx2(right + 32)), 1);
}

[[gnu::target("avx2,bmi,popcnt"), gnu::flatten]] inline std::size_t
find_number_text_stop_avx2(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    return find_stop_in_rounds<number_detail::round_of<classify_number_text_avx2, equal_bytes_avx2>>(player, answer,
                                                                                                     length);
}

[[gnu::target("avx2,bmi,popcnt"), gnu::flatten]] inline std::size_t
find_number_text_stop_counting_avx2(const unsigned char* player, const unsigned char* answer, std::size_t length,
                                    counted_number_steps& counted)
{
    return find_stop_counting_in_rounds<number_detail::round_of<classify_number_text_avx2, equal_bytes_avx2>>(
        player, answer, length, counted);
}

[[gnu::target("avx2")]] inline const unsigned char* skip_zero_digits_avx2(const unsigned char* position,
                                                                          const unsigned char* end)
{
    using number_detail::load_avx2;
    const __m256i zeros = _mm256_set1_epi8('0');
    const auto all_zeros = [&](const unsigned char* at) __attribute__((target("avx2")))
    {
        const __m256i lanes =
            _mm256_and_si256(_mm256_cmpeq_epi8(load_avx2(at), zeros), _mm256_cmpeq_epi8(load_avx2(at + 32), zeros));
        return _mm256_movemask_epi8(lanes) == -1;
    };
    while (end - position >= 64 && all_zeros(position)) {
        position += 64;
    }
    return skip_zero_digits_plain(position, end);
}

[[gnu::target("avx2")]] inline bool same_bytes_avx2(const unsigned char* left, const unsigned char* right,
                                                    unsigned length)
{
    using namespace number_detail;
    const std::uint64_t equal = lane_bits_avx2(_mm256_cmpeq_epi8(load_avx2(left), load_avx2(right)), 0);
    return (~equal & ((std::uint64_t{1} << length) - 1U)) == 0;
}
#endif

#if defined(__aarch64__)
// ---- NEON, which every 64-bit ARM processor has.

namespace number_detail {

// One bit a byte of four vectors of whole-byte lanes (0x00 or 0xFF), the first byte in the
// lowest bit: each lane keeps its own bit of its group of eight, and pairwise sums gather the
// groups into bytes.
inline std::uint64_t lane_bits_neon(uint8x16_t first, uint8x16_t second, uint8x16_t third, uint8x16_t fourth)
{
    constexpr std::uint8_t weights_in_order[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weights = vld1q_u8(weights_in_order);
    const uint8x16_t pairs = vpaddq_u8(vandq_u8(first, weights), vandq_u8(second, weights));
    const uint8x16_t more_pairs = vpaddq_u8(vandq_u8(third, weights), vandq_u8(fourth, weights));
    const uint8x16_t quads = vpaddq_u8(pairs, more_pairs);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
}

// Four bits a byte of one vector of whole-byte lanes, the first byte in the lowest four.
inline std::uint64_t lane_nibbles_neon(uint8x16_t lanes)
{
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}

inline uint8x16_t in_byte_range_neon(uint8x16_t values, std::uint8_t low, std::uint8_t count)
{
    return vcltq_u8(vsubq_u8(values, vdupq_n_u8(low)), vdupq_n_u8(count));
}

} // namespace number_detail

inline number_text_bits classify_number_text_neon(const unsigned char* bytes)
{
    using namespace number_detail;
    uint8x16_t digit[4];
    uint8x16_t sign[4];
    uint8x16_t text[4];
    for (unsigned part = 0; part < 4; ++part) {
        const uint8x16_t b = vld1q_u8(bytes + std::size_t{16} * part);
        digit[part] = in_byte_range_neon(b, '0', 10);
        sign[part] = vorrq_u8(vceqq_u8(b, vdupq_n_u8('-')), vceqq_u8(b, vdupq_n_u8('+')));
        const uint8x16_t space = vorrq_u8(in_byte_range_neon(b, 0x09, 5), vceqq_u8(b, vdupq_n_u8(' ')));
        text[part] = vorrq_u8(vorrq_u8(digit[part], sign[part]), space);
    }
    return {.digit = lane_bits_neon(digit[0], digit[1], digit[2], digit[3]),
            .sign = lane_bits_neon(sign[0], sign[1], sign[2], sign[3]),
            .other = ~lane_bits_neon(text[0], text[1], text[2], text[3])};
}

inline std::uint64_t space_bytes_neon(const unsigned char* bytes)
{
    using namespace number_detail;
    uint8x16_t space[4];
    for (unsigned part = 0; part < 4; ++part) {
        const uint8x16_t b = vld1q_u8(bytes + std::size_t{16} * part);
        space[part] = vorrq_u8(in_byte_range_neon(b, 0x09, 5), vceqq_u8(b, vdupq_n_u8(' ')));
    }
    return lane_bits_neon(space[0], space[1], space[2], space[3]);
}

inline std::uint64_t equal_bytes_neon(const unsigned char* left, const unsigned char* right)
{
    uint8x16_t equal[4];
    for (unsigned part = 0; part < 4; ++part) {
        const std::size_t at = std::size_t{16} * part;
        equal[part] = vceqq_u8(vld1q_u8(left + at), vld1q_u8(right + at));
    }
    return number_detail::lane_bits_neon(equal[0], equal[1], equal[2], equal[3]);
}

[[gnu::flatten]] inline std::size_t find_number_text_stop_neon(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length)
{
    return find_stop_in_rounds<number_detail::round_of<classify_number_text_neon, equal_bytes_neon>>(player, answer,
                                                                                                     length);
}

[[gnu::flatten]] inline std::size_t find_number_text_stop_counting_neon(const unsigned char* player,
                                                                        const unsigned char* answer, std::size_t length,
                                                                        counted_number_steps& counted)
{
    return find_stop_counting_in_rounds<number_detail::round_of<classify_number_text_neon, equal_bytes_neon>>(
        player, answer, length, counted);
}

inline const unsigned char* skip_zero_digits_neon(const unsigned char* position, const unsigned char* end)
{
    const uint8x16_t zeros = vdupq_n_u8('0');
    const auto all_zeros = [&](const unsigned char* at) {
        const auto zero_lanes = [&](std::size_t offset) { return vceqq_u8(vld1q_u8(at + offset), zeros); };
        const uint8x16_t lanes =
            vandq_u8(vandq_u8(zero_lanes(0), zero_lanes(16)), vandq_u8(zero_lanes(32), zero_lanes(48)));
        return vminvq_u8(lanes) == 0xFF;
    };
    while (end - position >= 64 && all_zeros(position)) {
        position += 64;
    }
    return skip_zero_digits_plain(position, end);
}

inline bool same_bytes_neon(const unsigned char* left, const unsigned char* right, unsigned length)
{
    using number_detail::lane_nibbles_neon;
    const auto first_nibbles = [](unsigned count) {
        return count >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4U * count)) - 1U;
    };
    const std::uint64_t first = lane_nibbles_neon(vceqq_u8(vld1q_u8(left), vld1q_u8(right)));
    const std::uint64_t second = lane_nibbles_neon(vceqq_u8(vld1q_u8(left + 16), vld1q_u8(right + 16)));
    return length <= 32 && (~first & first_nibbles(length)) == 0 &&
           (~second & first_nibbles(length > 16 ? length - 16 : 0)) == 0;
}
#endif

// ---- The kernels by level.

namespace number_detail {

constexpr bool compiled(kernel_level level)
{
    return std::find(compiled_kernel_levels.begin(), compiled_kernel_levels.end(), level) !=
           compiled_kernel_levels.end();
}

} // namespace number_detail

template <kernel_level Level>
inline number_text_bits classify_number_text(const unsigned char* bytes)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return classify_number_text_sse2(bytes);
    } else if constexpr (level == kernel_level::avx2) {
        return classify_number_text_avx2(bytes);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return classify_number_text_neon(bytes);
    } else
#endif
    {
        return classify_number_text_plain(bytes);
    }
}

template <kernel_level Level>
inline std::size_t find_number_text_stop(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return find_number_text_stop_sse2(player, answer, length);
    } else if constexpr (level == kernel_level::avx2) {
        return find_number_text_stop_avx2(player, answer, length);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return find_number_text_stop_neon(player, answer, length);
    } else
#endif
    {
        return find_number_text_stop_plain(player, answer, length);
    }
}

template <kernel_level Level>
inline std::size_t find_number_text_stop_counting(const unsigned char* player, const unsigned char* answer,
                                                  std::size_t length, counted_number_steps& counted)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return find_number_text_stop_counting_sse2(player, answer, length, counted);
    } else if constexpr (level == kernel_level::avx2) {
        return find_number_text_stop_counting_avx2(player, answer, length, counted);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return find_number_text_stop_counting_neon(player, answer, length, counted);
    } else
#endif
    {
        return find_number_text_stop_counting_plain(player, answer, length, counted);
    }
}

template <kernel_level Level = baseline_number_kernel_level>
inline const unsigned char* skip_zero_digits(const unsigned char* position, const unsigned char* end)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return skip_zero_digits_sse2(position, end);
    } else if constexpr (level == kernel_level::avx2) {
        return skip_zero_digits_avx2(position, end);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return skip_zero_digits_neon(position, end);
    } else
#endif
    {
        return skip_zero_digits_plain(position, end);
    }
}

template <kernel_level Level>
inline bool same_bytes(const unsigned char* left, const unsigned char* right, unsigned length)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return same_bytes_sse2(left, right, length);
    } else if constexpr (level == kernel_level::avx2) {
        return same_bytes_avx2(left, right, length);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return same_bytes_neon(left, right, length);
    } else
#endif
    {
        return same_bytes_plain(left, right, length);
    }
}

template <kernel_level Level>
inline std::uint64_t equal_bytes(const unsigned char* left, const unsigned char* right)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return equal_bytes_sse2(left, right);
    } else if constexpr (level == kernel_level::avx2) {
        return equal_bytes_avx2(left, right);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return equal_bytes_neon(left, right);
    } else
#endif
    {
        return equal_bytes_plain(left, right);
    }
}

template <kernel_level Level>
inline std::uint64_t space_bytes(const unsigned char* bytes)
{
    constexpr kernel_level level = number_kernel_level(Level);
    static_assert(number_detail::compiled(level));
#if defined(__x86_64__)
    if constexpr (level == kernel_level::sse2) {
        return space_bytes_sse2(bytes);
    } else if constexpr (level == kernel_level::avx2) {
        return space_bytes_avx2(bytes);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return space_bytes_neon(bytes);
    } else
#endif
    {
        return space_bytes_plain(bytes);
    }
}
