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

// Returns the first position in [position, end) that is not the digit 0, or `end`.
inline const unsigned char* skip_zero_digits(const unsigned char* position, const unsigned char* end)
{
#if defined(__SSE2__)
    constexpr std::ptrdiff_t block = 64;
    const __m128i zeros = _mm_set1_epi8('0');
    const auto all_zeros = [&](const unsigned char* at) {
        const auto zero_lanes = [&](std::ptrdiff_t offset) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset)), zeros);
        };
        const __m128i lanes =
            _mm_and_si128(_mm_and_si128(zero_lanes(0), zero_lanes(16)), _mm_and_si128(zero_lanes(32), zero_lanes(48)));
        return _mm_movemask_epi8(lanes) == 0xFFFF;
    };
    while (end - position >= block && all_zeros(position)) {
        position += block;
    }
#endif
    while (position != end && *position == '0') {
        ++position;
    }
    return position;
}

// Classes of 64 bytes, one bit a byte, the first byte in the lowest bit.
struct number_text_bits {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t other = 0; // neither white space, a sign nor a digit
};

inline number_text_bits classify_number_text(const unsigned char* bytes)
{
    number_text_bits bits;
#if defined(__SSE2__)
    // A byte lies in [low, low + count) when, moved so that low becomes -128, it is below
    // -128 + count as a signed byte.
    const auto in_range = [](__m128i values, char low, char count) {
        const __m128i moved = _mm_add_epi8(values, _mm_set1_epi8(static_cast<char>(-128 - low)));
        return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + count)));
    };
    const auto mask = [](__m128i lanes, unsigned part) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes))) << (16U * part);
    };
    std::uint64_t text = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + std::size_t{16} * part));
        const __m128i digit = in_range(b, '0', 10);
        const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('-')), _mm_cmpeq_epi8(b, _mm_set1_epi8('+')));
        const __m128i space = _mm_or_si128(in_range(b, 0x09, 5), _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
        bits.digit |= mask(digit, part);
        bits.sign |= mask(sign, part);
        text |= mask(_mm_or_si128(_mm_or_si128(digit, sign), space), part);
    }
    bits.other = ~text;
#else
    using namespace number_detail;
    for (unsigned index = 0; index < 64; ++index) {
        const unsigned char byte = bytes[index];
        const std::uint64_t bit = std::uint64_t{1} << index;
        bits.digit |= is_digit(byte) ? bit : 0;
        bits.sign |= is_sign(byte) ? bit : 0;
        bits.other |= is_space(byte) || is_sign(byte) || is_digit(byte) ? 0 : bit;
    }
#endif
    return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NUMBER_TEXT_HAS_AVX2 1

namespace number_detail {

__attribute__((target("avx2"))) inline __m256i in_byte_range(__m256i values, char low, char count)
{
    const __m256i moved = _mm256_add_epi8(values, _mm256_set1_epi8(static_cast<char>(-128 - low)));
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count)), moved);
}

__attribute__((target("avx2"))) inline std::uint64_t byte_mask(__m256i lanes, unsigned part)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes))) << (32U * part);
}

} // namespace number_detail

// The same classes, 32 bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) inline number_text_bits classify_number_text_avx2(const unsigned char* bytes)
{
    using number_detail::byte_mask;
    using number_detail::in_byte_range;
    number_text_bits bits;
    std::uint64_t text = 0;
    for (unsigned part = 0; part < 2; ++part) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + std::size_t{32} * part));
        const __m256i digit = in_byte_range(b, '0', 10);
        const __m256i sign =
            _mm256_or_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8('-')), _mm256_cmpeq_epi8(b, _mm256_set1_epi8('+')));
        const __m256i space = _mm256_or_si256(in_byte_range(b, 0x09, 5), _mm256_cmpeq_epi8(b, _mm256_set1_epi8(' ')));
        bits.digit |= byte_mask(digit, part);
        bits.sign |= byte_mask(sign, part);
        text |= byte_mask(_mm256_or_si256(_mm256_or_si256(digit, sign), space), part);
    }
    bits.other = ~text;
    return bits;
}
#endif

#if defined(NUMBER_TEXT_HAS_AVX2)
// The same search, 64 bytes at a time, for processors with AVX2.
__attribute__((target("avx2"))) inline std::size_t
find_number_text_stop_avx2(const unsigned char* player, const unsigned char* answer, std::size_t length)
{
    using number_detail::in_byte_range;
    constexpr std::size_t vector_size = 32;
    const auto go_on = [](const unsigned char* p_bytes, const unsigned char* a_bytes) __attribute__((target("avx2")))
    {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p_bytes));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a_bytes));
        const __m256i sign =
            _mm256_or_si256(_mm256_cmpeq_epi8(p, _mm256_set1_epi8('-')), _mm256_cmpeq_epi8(p, _mm256_set1_epi8('+')));
        const __m256i space = _mm256_or_si256(in_byte_range(p, 0x09, 5), _mm256_cmpeq_epi8(p, _mm256_set1_epi8(' ')));
        const __m256i text = _mm256_or_si256(_mm256_or_si256(in_byte_range(p, '0', 10), sign), space);
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(p, a), text)));
    };
    std::size_t index = 0;
    for (; index + 2 * vector_size <= length; index += 2 * vector_size) {
        const std::uint64_t stops =
            ~(std::uint64_t{go_on(player + index, answer + index)} |
              std::uint64_t{go_on(player + index + vector_size, answer + index + vector_size)} << 32U);
        if (stops != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
    }
    return index + find_number_text_stop(player + index, answer + index, length - index);
}
#endif

// The number steps that a scan counted while it passed over identical bytes in whole rounds of
// 64: one for each sign and each run of digits that no sign leads, in [0, end).
struct counted_number_steps {
    std::uint64_t count = 0;
    std::size_t end = 0;
};

#if defined(NUMBER_TEXT_HAS_AVX2)
// find_number_text_stop_avx2, counting the number steps of the rounds it passes over while
// their classes are in registers; the caller counts the rest.
__attribute__((target("avx2,popcnt"))) inline std::size_t
find_number_text_stop_counting_avx2(const unsigned char* player, const unsigned char* answer, std::size_t length,
                                    counted_number_steps& counted)
{
    using number_detail::byte_mask;
    using number_detail::in_byte_range;
    constexpr std::size_t vector_size = 32;
    std::uint64_t led_before = 0; // whether the byte before the round is a digit or a sign
    std::size_t index = 0;
    for (; index + 2 * vector_size <= length; index += 2 * vector_size) {
        std::uint64_t digit = 0;
        std::uint64_t sign = 0;
        std::uint64_t go_on = 0;
        for (unsigned part = 0; part < 2; ++part) {
            const std::size_t at = index + vector_size * part;
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(player + at));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(answer + at));
            const __m256i digits = in_byte_range(p, '0', 10);
            const __m256i signs = _mm256_or_si256(_mm256_cmpeq_epi8(p, _mm256_set1_epi8('-')),
                                                  _mm256_cmpeq_epi8(p, _mm256_set1_epi8('+')));
            const __m256i space =
                _mm256_or_si256(in_byte_range(p, 0x09, 5), _mm256_cmpeq_epi8(p, _mm256_set1_epi8(' ')));
            const __m256i text = _mm256_or_si256(_mm256_or_si256(digits, signs), space);
            digit |= byte_mask(digits, part);
            sign |= byte_mask(signs, part);
            go_on |= byte_mask(_mm256_and_si256(_mm256_cmpeq_epi8(p, a), text), part);
        }
        if (const std::uint64_t stops = ~go_on; stops != 0) {
            counted.end = index;
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
        const std::uint64_t led = ((digit | sign) << 1U) | led_before;
        counted.count += static_cast<unsigned>(std::popcount(sign) + std::popcount(digit & ~led));
        led_before = (digit | sign) >> 63U;
    }
    counted.end = index;
    return index + find_number_text_stop(player + index, answer + index, length - index);
}
#endif

// Whether the first `length` bytes at `left` and `right` are the same; never for more than 32.
inline bool same_bytes(const unsigned char* left, const unsigned char* right, unsigned length)
{
#if defined(__SSE2__)
    const auto equal_mask = [](const unsigned char* l, const unsigned char* r) {
        const __m128i left_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
        const __m128i right_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        return static_cast<std::uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(left_bytes, right_bytes))));
    };
    const std::uint64_t equal = equal_mask(left, right) | equal_mask(left + 16, right + 16) << 16U;
    return (~equal & ((std::uint64_t{1} << length) - 1U)) == 0;
#else
    return length <= 32 && std::memcmp(left, right, length) == 0;
#endif
}
