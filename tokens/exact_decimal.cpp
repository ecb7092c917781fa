/*
 * Does exact decimal arithmetic on digit arrays, one digit a byte, highest first. Values enter
 * from a scanned number, a power of ten, an integer or a tolerance. Sums and differences line both
 * operands up by power of ten and share one column loop, while products carry through a wide
 * integer. Results that may have zeros at either end pass through normalise, because comparison
 * and the place arithmetic count on a non-zero first and last digit. Only the first `length`
 * digits are ever set to something meaningful; the rest of the array may be uninitialised.
 */
#include "tokens/exact_decimal.hpp"

#include <algorithm>

namespace {

// Drops leading zeros and trailing zeros, which carry no value.
void normalise(exact_decimal& value)
{
    const auto* const first = std::find_if(value.digits.begin(), value.digits.begin() + value.length,
                                           [](unsigned char digit) { return digit != 0; });
    const auto skipped = static_cast<std::size_t>(first - value.digits.begin());
    // All digits are zero, or there are none: zero has the single form of length 0 and exponent 0.
    if (skipped == value.length) {
        value.length = 0;
        value.exponent = 0;
        return;
    }
    std::copy(value.digits.begin() + static_cast<std::ptrdiff_t>(skipped),
              value.digits.begin() + static_cast<std::ptrdiff_t>(value.length), value.digits.begin());
    value.length -= skipped;
    // Each leading zero dropped lowers the exponent, as 0.025 * 10^2 is 0.25 * 10^1. Dropping
    // trailing zeros leaves it alone, and that loop needs no bound because the first digit is now
    // non-zero.
    value.exponent -= static_cast<std::int64_t>(skipped);
    while (value.digits[value.length - 1] == 0) {
        --value.length;
    }
}

// The digit of `value` at the place of 10^power.
unsigned digit_at(const exact_decimal& value, std::int64_t power)
{
    // The first digit stands at 10^(exponent - 1) and the last at 10^lowest(). For 2.5, held as
    // digits 2 5 with exponent 1, power 0 gives index 0 and power -1 gives index 1; places outside
    // read as zero.
    if (power >= value.exponent || power < value.lowest()) {
        return 0;
    }
    return value.digits[static_cast<std::size_t>(value.exponent - 1 - power)];
}

// The places of two non-zero values: from the higher of their first places down to the lower of
// their last.
struct place_span {
    std::int64_t top;
    std::int64_t bottom;
};

// Zero must be kept out: its exponent of 0 is no real place and could stretch the span far beyond
// the array.
place_span span_of(const exact_decimal& left, const exact_decimal& right)
{
    const std::int64_t top = std::max(left.exponent, right.exponent) - 1;
    const std::int64_t bottom = std::min(left.lowest(), right.lowest());
    return {top, bottom};
}

// Writes the digits of a column-wise operation from the lowest place up, one spare place on top
// for a carry, then normalises.
template <typename Column>
exact_decimal by_columns(place_span span, Column column)
{
    exact_decimal result;
    // One place more than the span, so digits[0] stands at 10^(top + 1). For 9.5 + 0.75 the span
    // is 0 to -2, and the digits 1 0 2 5 with exponent 2 make 10.25.
    result.length = static_cast<std::size_t>(span.top - span.bottom) + 2;
    result.exponent = span.top + 2;
    int carry = 0;
    for (std::int64_t power = span.bottom; power <= span.top; ++power) {
        int value = column(power) + carry;
        // A sum column reaches at most 19 and carries 1. A difference column goes down to -10 and
        // borrows 1, which the next line turns into a digit of 0-9.
        carry = value < 0 ? -1 : value / 10;
        value -= carry * 10;
        result.digits[static_cast<std::size_t>(span.top - power) + 1] = static_cast<unsigned char>(value);
    }
    // In a difference the last borrow is 0 only because left >= right; a negative carry would be
    // stored here as a value that is no digit.
    result.digits[0] = static_cast<unsigned char>(carry);
    normalise(result);
    return result;
}

} // namespace

exact_decimal kept_magnitude(const number_scan& scan)
{
    exact_decimal value;
    // A zero has no meaningful magnitude(), so it is returned before that is asked for.
    if (scan.is_zero()) {
        return value;
    }
    std::copy_n(scan.digits(), scan.kept(), value.digits.begin());
    value.length = scan.kept();
    value.exponent = scan.magnitude();
    normalise(value);
    return value;
}

exact_decimal power_of_ten(std::int64_t power)
{
    exact_decimal value;
    value.digits[0] = 1;
    value.length = 1;
    value.exponent = power + 1;
    return value;
}

exact_decimal integer_value(wide_unsigned digits, std::int64_t power)
{
    exact_decimal value;
    std::size_t count = 0;
    // A 128-bit integer has at most 39 digits. Zero leaves count at 0, which normalise turns into
    // the usual zero.
    std::array<unsigned char, 40> reversed{};
    while (digits != 0) {
        reversed[count++] = static_cast<unsigned char>(digits % 10);
        digits /= 10;
    }
    std::reverse_copy(reversed.begin(), reversed.begin() + static_cast<std::ptrdiff_t>(count), value.digits.begin());
    value.length = count;
    value.exponent = power + static_cast<std::int64_t>(count);
    normalise(value);
    return value;
}

exact_decimal tolerance_value(const decimal_tolerance& tolerance)
{
    return integer_value(tolerance.digits, tolerance.exponent);
}

std::strong_ordering exact_compare(const exact_decimal& left, const exact_decimal& right)
{
    // Zero is settled first, as its exponent of 0 would otherwise rank it above 0.01, whose
    // exponent is -1.
    if (left.is_zero() || right.is_zero()) {
        return static_cast<int>(!left.is_zero()) <=> static_cast<int>(!right.is_zero());
    }
    if (left.exponent != right.exponent) {
        return left.exponent <=> right.exponent;
    }
    const std::size_t common = std::min(left.length, right.length);
    const auto mismatch = std::mismatch(left.digits.begin(), left.digits.begin() + static_cast<std::ptrdiff_t>(common),
                                        right.digits.begin());
    if (mismatch.first != left.digits.begin() + static_cast<std::ptrdiff_t>(common)) {
        return *mismatch.first <=> *mismatch.second;
    }
    // With the common digits equal, the longer value is greater, since its last digit is not zero.
    return left.length <=> right.length;
}

exact_decimal exact_sum(const exact_decimal& left, const exact_decimal& right)
{
    if (left.is_zero() || right.is_zero()) {
        return left.is_zero() ? right : left;
    }
    return by_columns(span_of(left, right), [&](std::int64_t power) {
        return static_cast<int>(digit_at(left, power) + digit_at(right, power));
    });
}

exact_decimal exact_difference(const exact_decimal& left, const exact_decimal& right)
{
    // A zero on the left needs no test: left >= right then makes the right zero too.
    if (right.is_zero()) {
        return left;
    }
    return by_columns(span_of(left, right), [&](std::int64_t power) {
        return static_cast<int>(digit_at(left, power)) - static_cast<int>(digit_at(right, power));
    });
}

exact_decimal exact_product(const exact_decimal& value, const decimal_tolerance& factor)
{
    exact_decimal result;
    if (value.is_zero() || factor.digits == 0) {
        return result;
    }
    // From the last digit up, each digit times the factor plus the carry.
    constexpr std::size_t spare = 20;
    wide_unsigned carry = 0;
    for (std::size_t index = value.length; index-- != 0;) {
        // The carry never exceeds the factor, since (f + 9f) / 10 is f. It thus fits the 20 spare
        // places afterwards, but the sum before the division can pass 64 bits.
        carry += static_cast<wide_unsigned>(value.digits[index]) * factor.digits;
        result.digits[index + spare] = static_cast<unsigned char>(carry % 10);
        carry /= 10;
    }
    for (std::size_t index = spare; index-- != 0;) {
        result.digits[index] = static_cast<unsigned char>(carry % 10);
        carry /= 10;
    }
    result.length = value.length + spare;
    // The spare places raise the exponent until normalise takes the unused ones off again: 2.5
    // times 4 * 10^-1 starts at exponent 1 + 20 - 1, loses 19 leading zeros and ends as 0.1 *
    // 10^1.
    result.exponent = value.exponent + static_cast<std::int64_t>(spare) + factor.exponent;
    normalise(result);
    return result;
}

leading_part leading_of(const exact_decimal& value)
{
    // Any 19 digits fit in 64 bits, while 20 may not. Further digits are cut off, not rounded, so
    // the result is never above the value.
    constexpr std::size_t most = 19;
    const std::size_t count = std::min(value.length, most);
    std::uint64_t leading = 0;
    for (std::size_t index = 0; index != count; ++index) {
        leading = leading * 10 + value.digits[index];
    }
    return {leading, value.exponent - static_cast<std::int64_t>(count)};
}
