#pragma once

#include "tokens/decimal.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

// Exact arithmetic on the few decimals a judgement needs: a number's kept digits, a unit in the
// place after them, a tolerance, and their sums, differences and products with a tolerance.

__extension__ typedef unsigned __int128 wide_unsigned;
__extension__ typedef __int128 wide_signed;

// Digits enough for the sum or difference of two kept numbers whose powers of ten are at most
// kept_digit_count + exact_margin apart, and for the product of one with a tolerance.
inline constexpr std::size_t exact_margin = 64;
inline constexpr std::size_t exact_digit_capacity = 2 * kept_digit_count + 2 * exact_margin;

// A non-negative decimal 0.d1 d2 ... dn * 10^exponent with d1 non-zero, or zero (n = 0).
struct exact_decimal {
    std::array<unsigned char, exact_digit_capacity> digits; // values 0-9, the first the highest
    std::size_t length = 0;
    std::int64_t exponent = 0;

    [[nodiscard]] bool is_zero() const { return length == 0; }
    // The power of ten of the place of the last digit.
    [[nodiscard]] std::int64_t lowest() const { return exponent - static_cast<std::int64_t>(length); }
};

// |value| of a scanned number, cut after its kept digits.
exact_decimal kept_magnitude(const number_scan& scan);
// 10^power.
exact_decimal power_of_ten(std::int64_t power);
exact_decimal tolerance_value(const decimal_tolerance& tolerance);
// digits * 10^power.
exact_decimal integer_value(wide_unsigned digits, std::int64_t power);

std::strong_ordering exact_compare(const exact_decimal& left, const exact_decimal& right);
// left + right, and left - right for left >= right; the places from the highest of the two to the
// lowest must fit in exact_digit_capacity.
exact_decimal exact_sum(const exact_decimal& left, const exact_decimal& right);
exact_decimal exact_difference(const exact_decimal& left, const exact_decimal& right);
// value * factor, for a value of at most exact_digit_capacity - 20 digits.
exact_decimal exact_product(const exact_decimal& value, const decimal_tolerance& factor);

// The first up to 19 digits of a non-zero value as an integer, with the power of ten of its last
// digit: value ~ leading * 10^power.
struct leading_part {
    std::uint64_t leading;
    std::int64_t power;
};
leading_part leading_of(const exact_decimal& value);
