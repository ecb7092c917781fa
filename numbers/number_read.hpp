#pragma once

#include "frame/input_stream.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

// A whole number by its exact value, of any length, in fixed space. Up to 19 significant
// digits the magnitude itself is kept; longer numbers are kept as their count of significant
// digits and a 128-bit hash of those digits, keyed at random per process, so two different
// long numbers are told apart except with a chance below 2^-90.
struct number_value {
    bool negative = false;            // never set for zero, so -0 equals 0
    std::uint64_t long_digit_count = 0; // 0 for an exact magnitude, else the significant digits
    std::uint64_t low = 0;            // the magnitude, or the low half of the hash
    std::uint64_t high = 0;           // the high half of the hash

    friend bool operator==(const number_value&, const number_value&) = default;
};

// What a side holds before any number read has stored one: -1.
inline constexpr number_value sentinel_value{.negative = true, .long_digit_count = 0, .low = 1, .high = 0};

// Outcome of one number read. `result` is the conversion result: 1 a number was stored,
// 0 the text there is not a number (nothing stored), -1 the data ended first (nothing stored).
// `advanced` tells whether the read consumed a byte or met the end of the data: a read that
// did neither leaves its side exactly as it was, and will do so again on every later read.
struct number_read {
    int result;
    bool advanced;
};

namespace number_detail {

constexpr bool is_space(unsigned byte)
{
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}

constexpr bool is_digit(unsigned byte)
{
    return byte - '0' < 10U;
}

constexpr bool is_sign(unsigned byte)
{
    return byte == '+' || byte == '-';
}

// Eight bytes as one word, the first byte in the lowest place.
inline std::uint64_t load_word(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// How many of the eight bytes of `word` are decimal digits before the first byte that is not.
inline unsigned leading_digit_count(std::uint64_t word)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    const std::uint64_t offsets = word ^ 0x3030303030303030U; // digit bytes become 0-9
    const std::uint64_t not_digit = (((offsets & ~high_bits) + 0x7676767676767676U) | offsets) & high_bits;
    return not_digit == 0 ? 8U : static_cast<unsigned>(std::countr_zero(not_digit)) / 8U;
}

// Value of the first `count` (1-8) digit bytes of `word`.
inline std::uint64_t digits_value(std::uint64_t word, unsigned count)
{
    word <<= 8U * (8U - count); // the digits go to the top, zero digits in front of them
    word = (word & 0x0F0F0F0F0F0F0F0FU) * 2561U >> 8U;
    word = (word & 0x00FF00FF00FF00FFU) * 6553601U >> 16U;
    return (word & 0x0000FFFF0000FFFFU) * 42949672960001U >> 32U;
}

inline constexpr std::uint64_t powers_of_ten[] = {1U, 10U, 100U, 1000U, 10000U, 100000U, 1000000U, 10000000U, 100000000U};

// Bytes the quick read may look at past the start of a number: a sign and three words.
inline constexpr std::size_t quick_read_reach = 1 + 3 * 8;

} // namespace number_detail

// The general number read, for numbers that cross the end of the buffered bytes or have
// more than 19 digits.
number_read read_number_across_blocks(input_stream& side, number_value& value);

// One number read on `side`: skips white space (0x20, 0x09-0x0D), then reads an optional sign
// and decimal digits for as long as they follow, and stores the number in `value` when there
// is one. The byte after the digits stays unread; so does a byte that cannot start a number,
// while a sign without digits after it is consumed. The end-of-file indicator comes on only
// when the read had to look past the last byte.
inline number_read read_number(input_stream& side, number_value& value)
{
    using namespace number_detail;
    const unsigned char* const start = side.begin();
    if (side.available() <= quick_read_reach) {
        return read_number_across_blocks(side, value);
    }
    // The quick read: a short number that lies in the buffer with room to load whole words.
    const unsigned char* const limit = side.end() - quick_read_reach;
    const unsigned char* position = start;
    while (position != limit && is_space(*position)) {
        ++position;
    }
    if (position == limit) {
        return read_number_across_blocks(side, value);
    }
    const bool has_sign = is_sign(*position);
    const bool negative = *position == '-';
    position += has_sign ? 1 : 0;

    const std::uint64_t first = load_word(position);
    const unsigned first_count = leading_digit_count(first);
    if (first_count == 0) {
        side.consume_to(position);
        return {.result = 0, .advanced = position != start};
    }
    std::uint64_t magnitude = digits_value(first, first_count);
    unsigned length = first_count;
    if (first_count == 8) {
        const std::uint64_t second = load_word(position + 8);
        const unsigned second_count = leading_digit_count(second);
        if (second_count != 0) {
            magnitude = magnitude * powers_of_ten[second_count] + digits_value(second, second_count);
        }
        length += second_count;
        if (second_count == 8) {
            const std::uint64_t third = load_word(position + 16);
            const unsigned third_count = leading_digit_count(third);
            if (third_count > 3) {
                return read_number_across_blocks(side, value);
            }
            if (third_count != 0) {
                magnitude = magnitude * powers_of_ten[third_count] + digits_value(third, third_count);
            }
            length += third_count;
        }
    }
    side.consume_to(position + length);
    value = number_value{.negative = negative && magnitude != 0, .long_digit_count = 0, .low = magnitude, .high = 0};
    return {.result = 1, .advanced = true};
}
