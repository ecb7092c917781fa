#pragma once

#include "core/processor_features.hpp"
#include "input/input_stream.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

// A whole number, of any length, in fixed space. Up to 16 significant digits the digits themselves
// are kept, as bytes. A longer number keeps its first 16 and the count of them all, and where the
// rest can be found: two long numbers read in one step are compared digit for digit as they are
// read, and a long number a side keeps (chk_row_numbers) is read again from the answer's copy.
// Where the answer cannot be read again, a kept number also holds a 128-bit hash of its digits,
// keyed at random per process, so two different numbers of up to 10^12 digits are told apart
// except with a chance below 2^-90.
struct number_value {
    bool negative = false;              // never set for zero, so -0 equals 0
    std::uint64_t long_digit_count = 0; // 0 up to 16 significant digits, else their count (16 while unread)
    std::uint64_t low = 0;              // digits 1-8, first digit in the lowest byte
    std::uint64_t high = 0;             // digits 9-16, zero bytes after the last one
    std::uint64_t digits_at = 0;        // a long number's first significant digit, in the answer once compared
    std::uint64_t hash_low = 0;         // a long number kept where the answer cannot be read again
    std::uint64_t hash_high = 0;

    // The same numbers as far as the values hold them: the sign, the count and first 16 digits of a
    // long number, and its hash. Where the digits stand is not part of a number: the same one read
    // on both sides, or again, stands at other places. Two long numbers alike in all this but
    // without a hash may still differ past their 16th digits; compare_long_numbers reads on to tell.
    friend bool operator==(const number_value& left, const number_value& right)
    {
        return left.negative == right.negative && left.long_digit_count == right.long_digit_count &&
               left.low == right.low && left.high == right.high && left.hash_low == right.hash_low &&
               left.hash_high == right.hash_high;
    }
};

// What a side holds before any number read has stored one: -1.
inline constexpr number_value sentinel_value{.negative = true, .low = '1'};

// The conversion result of a number read, valued as the C library's conversions count them.
enum class conversion_result : signed char {
    ended = -1,       // the data ended first: nothing stored
    not_a_number = 0, // the text there is not a number: nothing stored
    number = 1,       // a number was stored
};

// Outcome of one number read: its conversion result.
// `advanced` tells whether the read consumed a byte or met the end of the data: a read that
// did neither leaves its side exactly as it was, and will do so again on every later read.
// `start` is the offset of the first byte after the white space: the number's sign or first
// digit, the byte that is not a number (a sign without digits included), or the end of the data.
// `runs_on` marks a number of more than 16 significant digits, read up to its 16th: the side
// stands at the 17th, and the comparison of long numbers reads the rest.
struct number_read {
    conversion_result result;
    bool advanced;
    std::uint64_t start;
    bool runs_on;
};

// How a step compares a long number with a number a side kept from an earlier step: not at all
// (each step starts from -1), by reading the answer's copy again, or by the hash of its digits.
enum class long_keeping { none, by_reading_again, by_hash };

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

// Eight bytes as one word, the first byte in the lowest place, from the value that copying
// them into a word gives on a processor of byte order `Order`. Tests run both orders.
template <std::endian Order>
constexpr std::uint64_t first_byte_lowest(std::uint64_t copied)
{
    static_assert(Order == std::endian::little || Order == std::endian::big);
    if constexpr (Order == std::endian::big) {
        return __builtin_bswap64(copied);
    } else {
        return copied;
    }
}

// Eight bytes as one word, the first byte in the lowest place.
inline std::uint64_t load_word(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return first_byte_lowest<std::endian::native>(word);
}

// The high bit of each of the eight bytes of `word` that is not a decimal digit.
inline std::uint64_t non_digit_bits(std::uint64_t word)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    const std::uint64_t offsets = word ^ 0x3030303030303030U; // digit bytes become 0-9
    return (((offsets & ~high_bits) + 0x7676767676767676U) | offsets) & high_bits;
}

// The bytes of a word below the lowest byte marked in `stops` (which must not be 0).
inline std::uint64_t bytes_before(std::uint64_t stops)
{
    return ((stops & (0 - stops)) >> 7U) - 1U;
}

inline constexpr std::uint64_t zero_digit = '0';

// Bytes the quick read may look at past the start of a number: a sign and two words.
inline constexpr std::size_t quick_read_reach = 1 + 2 * 8;

} // namespace number_detail

// The value of the number written at [text, text + length): an optional sign and digits, which
// lie in the answer at `offset`; a long one is hashed when `keeping` says so. Out of line, as
// read_number_across_blocks is.
[[gnu::noinline]] number_value number_text_value(const unsigned char* text, std::size_t length, std::uint64_t offset,
                                                 long_keeping keeping);

// One side of a step that read a long number: its stream, its read and its value.
struct long_number_side {
    input_stream& stream;
    const number_read& read;
    number_value& value;
};

// Settles a step in which one side or both read a long number (`runs_on`), which must be
// compared whole: returns whether the two values are equal, and if so, has read both to their
// end and left the same value on both sides. A long number against a short one or -1 differs by
// its count of digits alone, and is then left where it stands. Out of line: rare, and long.
using long_numbers_comparison = bool (*)(const long_number_side&, const long_number_side&, long_keeping);

// The comparison of long numbers at `level`, for a comparison that picks its level once at its
// start.
long_numbers_comparison long_numbers_comparison_at(kernel_level level);

// The general number read, for numbers that cross the end of the buffered bytes, have 16
// digits or more, or leading zeros. A number of more than 16 significant digits it reads up to
// its 16th (`runs_on`). Out of line wherever its caller is compiled, a program's single
// source file included: the number loop is flattened (numbers/number_sequences.hpp), and with this slow
// path inlined into it the loop would grow many times over and take the compiler most of a minute.
[[gnu::noinline]] number_read read_number_across_blocks(input_stream& side, number_value& value);

// One number read on `side`: skips white space (0x20, 0x09-0x0D), then reads an optional sign
// and decimal digits for as long as they follow, and stores the number in `value` when there
// is one. The byte after the digits stays unread; so does a byte that cannot start a number,
// while a sign without digits after it is consumed. The end-of-file indicator comes on only
// when the read had to look past the last byte. Of a long number it reads the first 16
// significant digits only (`runs_on`).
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
    const std::uint64_t number_start = side.offset_of(position);
    const bool has_sign = is_sign(*position);
    const bool negative = *position == '-';
    position += has_sign ? 1 : 0;

    const std::uint64_t first = load_word(position);
    const std::uint64_t first_stops = non_digit_bits(first);
    if ((first_stops & 0xFFU) != 0) {
        side.consume_to(position);
        return {.result = conversion_result::not_a_number,
                .advanced = position != start,
                .start = number_start,
                .runs_on = false};
    }
    if ((first & 0xFFU) == zero_digit && (first_stops & 0xFF00U) == 0) {
        return read_number_across_blocks(side, value); // leading zeros
    }
    std::uint64_t low = first;
    std::uint64_t high = 0;
    std::size_t length = 8;
    if (first_stops != 0) {
        low &= bytes_before(first_stops);
        length = static_cast<std::size_t>(std::countr_zero(first_stops)) / 8U;
    } else {
        const std::uint64_t second = load_word(position + 8);
        const std::uint64_t second_stops = non_digit_bits(second);
        if (second_stops == 0) {
            return read_number_across_blocks(side, value); // 16 digits or more
        }
        high = second & bytes_before(second_stops);
        length += static_cast<std::size_t>(std::countr_zero(second_stops)) / 8U;
    }
    side.consume_to(position + length);
    const bool zero = low == zero_digit && high == 0;
    value = number_value{.negative = negative && !zero, .low = low, .high = high};
    return {.result = conversion_result::number, .advanced = true, .start = number_start, .runs_on = false};
}

// The two number reads of a step, and whether a long number read there differs from the other
// side's value.
struct step_reads {
    number_read player;
    number_read answer;
    bool long_numbers_differ;
};

// The number reads of a comparison's steps, at the comparison's kernel level.
class number_step_reader {
public:
    number_step_reader(kernel_level level, long_keeping keeping)
        : long_numbers_equal_(long_numbers_comparison_at(level)),
          keeping_(keeping)
    {
    }

    [[nodiscard]] long_keeping keeping() const { return keeping_; }

    step_reads read(input_stream& player, input_stream& answer, number_value& player_value,
                    number_value& answer_value) const
    {
        const number_read player_read = read_number(player, player_value);
        const number_read answer_read = read_number(answer, answer_value);
        const bool long_numbers_differ =
            (player_read.runs_on || answer_read.runs_on) &&
            !long_numbers_equal_({player, player_read, player_value}, {answer, answer_read, answer_value}, keeping_);
        return {.player = player_read, .answer = answer_read, .long_numbers_differ = long_numbers_differ};
    }

private:
    long_numbers_comparison long_numbers_equal_;
    long_keeping keeping_;
};
