#pragma once

#include "numbers/number_read.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Decimal numbers as the token rules read them: the grammar
// sign? (digit* "." digit+ | digit+ "." | digit+) ([Ee] sign? digit+)?, held as a sign, the
// leading significant digits, whether any non-zero digit follows them, and a power of ten, in
// fixed space whatever the length of the text.

// A non-negative decimal held exactly: digits * 10^exponent, digits without trailing zeros
// (0 for zero, with exponent 0).
struct decimal_tolerance {
    std::uint64_t digits = 0;
    std::int64_t exponent = 0;

    friend bool operator==(const decimal_tolerance&, const decimal_tolerance&) = default;
};

// A short estimate of a non-negative value for display: significand * 10^exponent with a
// significand of three digits (100-999), or 0 for zero; or infinite. The exponent is an integer
// of its own, so a value far beyond a double's range is shown all the same.
struct decimal_estimate {
    std::uint16_t significand = 0;
    std::int64_t exponent = 0;
    bool infinite = false;

    friend bool operator==(const decimal_estimate&, const decimal_estimate&) = default;
};

// Text of an estimate, in place: as printf's %.3g would write it (0.1, 0.0667, 1.5e+20, 1e-06),
// with an exponent of any size, or "inf".
struct estimate_text {
    std::array<char, 32> bytes{};
    std::size_t length = 0;

    [[nodiscard]] std::string_view view() const { return {bytes.data(), length}; }
};

estimate_text format_estimate(const decimal_estimate& estimate);

// leading * 10^exponent to three significant digits, rounded half up.
decimal_estimate round_estimate(std::uint64_t leading, std::int64_t exponent);

// A tolerance to three significant digits, for showing it beside an error.
decimal_estimate estimate_of(const decimal_tolerance& tolerance);

// Where the reading of a token stands in the grammar.
enum class number_state : unsigned char {
    start,           // nothing read
    sign,            // a sign
    integer_digits,  // sign? digit+
    point_first,     // sign? "."
    point_after,     // sign? digit+ "."
    fraction_digits, // ... "." digit+
    exponent_mark,   // a mantissa and [Ee]
    exponent_sign,   // ... [Ee] sign
    exponent_digits, // ... [Ee] sign? digit+
    not_a_number,    // no way back into the grammar
};

// The significant digits a number keeps exactly; beyond them it keeps whether any is non-zero.
inline constexpr std::size_t kept_digit_count = 1024;

// Exponents are read exactly up to this value; a larger one counts as this one.
inline constexpr std::int64_t exponent_saturation = 1'000'000'000'000'000'000;

// The reading of one token's bytes so far, as a number, but for the digits it keeps. Its value
// is (-1)^negative * 0.d1 d2 d3 ... * 10^magnitude(), d1 the first non-zero digit.
class number_head {
public:
    // Back to an empty token.
    void reset() { *this = number_head{}; }

    // Reads one byte, and keeps its digit at `digits` (unless that is null) when it is one of the
    // first kept_digit_count significant digits; returns the digit when it is a significant digit
    // of the mantissa beyond those, else -1.
    int step(unsigned char byte, unsigned char* digits);

    [[nodiscard]] number_state state() const { return state_; }
    // Whether the text read is a whole number of the grammar, or of sign? digit+.
    [[nodiscard]] bool is_number() const
    {
        return state_ == number_state::integer_digits || state_ == number_state::point_after ||
               state_ == number_state::fraction_digits || state_ == number_state::exponent_digits;
    }
    [[nodiscard]] bool is_integer() const { return state_ == number_state::integer_digits; }

    [[nodiscard]] bool negative() const { return negative_; }
    [[nodiscard]] bool is_zero() const { return significant_ == 0; }
    // Significant digits read, from the first non-zero one on.
    [[nodiscard]] std::uint64_t significant() const { return significant_; }
    [[nodiscard]] std::size_t kept() const { return kept_; }
    // The first min(kept(), 19) digits as an integer.
    [[nodiscard]] std::uint64_t leading() const { return leading_; }
    [[nodiscard]] bool nonzero_beyond_kept() const { return nonzero_beyond_kept_; }
    // The power of ten of 0.d1 d2 ...; meaningful when not is_zero().
    [[nodiscard]] std::int64_t magnitude() const
    {
        const std::int64_t mantissa = integer_significant_ > 0 ? integer_significant_ : -fraction_leading_zeros_;
        return exponent_negative_ ? mantissa - exponent_ : mantissa + exponent_;
    }
    // Whether the exponent written was beyond exponent_saturation.
    [[nodiscard]] bool exponent_saturated() const { return exponent_ >= exponent_saturation; }

    // Whether the next digit would go on a run of mantissa digits past the kept ones.
    [[nodiscard]] bool in_digits_beyond_kept() const
    {
        return kept_ == kept_digit_count &&
               (state_ == number_state::integer_digits || state_ == number_state::fraction_digits);
    }
    // Reads the run of digits that starts at `begin` (in_digits_beyond_kept() must hold), eight
    // at a time, and returns the first byte after it.
    const unsigned char* pass_digits_beyond_kept(const unsigned char* begin, const unsigned char* end);

private:
    int mantissa_digit(unsigned char digit, unsigned char* digits);
    void exponent_digit(unsigned char digit);

    number_state state_ = number_state::start;
    bool negative_ = false;
    bool exponent_negative_ = false;
    bool nonzero_beyond_kept_ = false;
    std::size_t kept_ = 0;
    std::uint64_t leading_ = 0;
    std::uint64_t significant_ = 0;
    std::int64_t integer_significant_ = 0;    // significant digits before the point
    std::int64_t fraction_leading_zeros_ = 0; // zeros after the point before the first significant digit
    std::int64_t exponent_ = 0;               // as written, without its sign, saturated
};

namespace number_grammar {

constexpr bool is_exponent_mark(unsigned char byte)
{
    return byte == 'e' || byte == 'E';
}

inline constexpr std::size_t leading_digit_count = 19;

} // namespace number_grammar

inline int number_head::mantissa_digit(unsigned char digit, unsigned char* digits)
{
    const bool in_integer = state_ == number_state::integer_digits;
    if (significant_ == 0 && digit == 0) {
        fraction_leading_zeros_ += in_integer ? 0 : 1;
        return -1;
    }
    ++significant_;
    integer_significant_ += in_integer ? 1 : 0;
    if (kept_ < kept_digit_count) {
        if (digits != nullptr) {
            digits[kept_] = digit;
        }
        ++kept_;
        if (kept_ <= number_grammar::leading_digit_count) {
            leading_ = leading_ * 10 + digit;
        }
        return -1;
    }
    nonzero_beyond_kept_ = nonzero_beyond_kept_ || digit != 0;
    return digit;
}

// From a tenth of the saturation on, the next digit saturates: the product is not formed, as it
// would overflow 64 bits from 922337203685477581 on.
inline void number_head::exponent_digit(unsigned char digit)
{
    exponent_ = exponent_ >= exponent_saturation / 10 ? exponent_saturation
                                                      : std::min(exponent_ * 10 + digit, exponent_saturation);
}

inline int number_head::step(unsigned char byte, unsigned char* digits)
{
    const bool digit = number_detail::is_digit(byte);
    const auto value = static_cast<unsigned char>(byte - '0');
    switch (state_) {
    case number_state::start:
        if (number_detail::is_sign(byte)) {
            negative_ = byte == '-';
            state_ = number_state::sign;
            return -1;
        }
        [[fallthrough]];
    case number_state::sign:
        if (byte == '.') {
            state_ = number_state::point_first;
            return -1;
        }
        [[fallthrough]];
    case number_state::integer_digits:
        if (digit) {
            state_ = number_state::integer_digits;
            return mantissa_digit(value, digits);
        }
        if (state_ == number_state::integer_digits && byte == '.') {
            state_ = number_state::point_after;
            return -1;
        }
        break;
    case number_state::point_first:
    case number_state::point_after:
    case number_state::fraction_digits:
        if (digit) {
            state_ = number_state::fraction_digits;
            return mantissa_digit(value, digits);
        }
        break;
    case number_state::exponent_mark:
        if (number_detail::is_sign(byte)) {
            exponent_negative_ = byte == '-';
            state_ = number_state::exponent_sign;
            return -1;
        }
        [[fallthrough]];
    case number_state::exponent_sign:
    case number_state::exponent_digits:
        if (digit) {
            state_ = number_state::exponent_digits;
            exponent_digit(value);
            return -1;
        }
        break;
    case number_state::not_a_number:
        return -1;
    }
    const bool mantissa_done = state_ == number_state::integer_digits || state_ == number_state::point_after ||
                               state_ == number_state::fraction_digits;
    state_ = mantissa_done && number_grammar::is_exponent_mark(byte) ? number_state::exponent_mark
                                                                     : number_state::not_a_number;
    return -1;
}

inline const unsigned char* number_head::pass_digits_beyond_kept(const unsigned char* begin, const unsigned char* end)
{
    constexpr std::uint64_t zeros = 0x3030303030303030U;
    const unsigned char* position = begin;
    bool nonzero = false;
    for (; end - position >= 8; position += 8) {
        const std::uint64_t word = number_detail::load_word(position);
        const std::uint64_t stops = number_detail::non_digit_bits(word);
        if (stops != 0) {
            nonzero = nonzero || ((word ^ zeros) & number_detail::bytes_before(stops)) != 0;
            position += std::countr_zero(stops) / 8;
            break;
        }
        nonzero = nonzero || word != zeros;
    }
    if (end - position < 8) {
        for (; position != end && number_detail::is_digit(*position); ++position) {
            nonzero = nonzero || *position != '0';
        }
    }
    const auto count = static_cast<std::uint64_t>(position - begin);
    significant_ += count;
    integer_significant_ += state_ == number_state::integer_digits ? static_cast<std::int64_t>(count) : 0;
    nonzero_beyond_kept_ = nonzero_beyond_kept_ || nonzero;
    return position;
}

// The reading of one token's bytes so far with its kept digits.
class number_scan : public number_head {
public:
    // Leaves the digits uninitialised: only the first kept() of them are ever read.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init,hicpp-member-init)
    number_scan() {}

    // Reads bytes of the token, none of them white space.
    void feed(const unsigned char* begin, const unsigned char* end)
    {
        const unsigned char* byte = begin;
        // Text that has left the grammar never comes back to it: the rest of a long word is not
        // looked at.
        while (byte != end && state() != number_state::not_a_number) {
            byte = in_digits_beyond_kept() ? pass_digits_beyond_kept(byte, end) : byte;
            if (byte != end) {
                step(*byte++);
            }
        }
    }

    int step(unsigned char byte) { return number_head::step(byte, digits_.data()); }

    [[nodiscard]] const unsigned char* digits() const { return digits_.data(); } // values 0-9

private:
    std::array<unsigned char, kept_digit_count> digits_;
};
