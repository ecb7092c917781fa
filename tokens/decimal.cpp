/*
 * Turns values into short text of at most three significant digits. round_estimate brings an
 * integer and a power of ten to a significand of 100-999, or zero, and format_estimate lays that
 * out in a fixed buffer using integers alone. The layout relies on that range: a smaller
 * significand would print with a leading zero digit.
 */
#include "tokens/decimal.hpp"

#include <algorithm>

namespace {

// Writes `value` in decimal at `out`; returns the end.
char* write_unsigned(char* out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits; the do-while makes zero write one.
    char reversed[20];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0) {
        *out++ = reversed[--count];
    }
    return out;
}

} // namespace

estimate_text format_estimate(const decimal_estimate& estimate)
{
    estimate_text text;
    char* out = text.bytes.data();
    if (estimate.infinite) {
        text.length = 3;
        std::copy_n("inf", 3, out);
        return text;
    }
    if (estimate.significand == 0) {
        text.bytes[0] = '0';
        text.length = 1;
        return text;
    }
    // Three digits, trailing zeros dropped, and the power of ten of the first one.
    char digits[3] = {static_cast<char>('0' + estimate.significand / 100),
                      static_cast<char>('0' + estimate.significand / 10 % 10),
                      static_cast<char>('0' + estimate.significand % 10)};
    const std::size_t shown = digits[2] != '0' ? 3 : digits[1] != '0' ? 2 : 1;
    const std::int64_t power = estimate.exponent + 2;
    char* const start = out;
    if (power < -4 || power >= 3) {
        *out++ = digits[0];
        if (shown > 1) {
            *out++ = '.';
            out = std::copy_n(digits + 1, shown - 1, out);
        }
        *out++ = 'e';
        *out++ = power < 0 ? '-' : '+';
        const std::uint64_t size =
            power < 0 ? 0 - static_cast<std::uint64_t>(power) : static_cast<std::uint64_t>(power);
        // As printf does, the exponent gets at least two digits: 1e-06.
        if (size < 10) {
            *out++ = '0';
        }
        out = write_unsigned(out, size);
    } else if (power < 0) {
        *out++ = '0';
        *out++ = '.';
        // 667 * 10^-4 has power -2, so one zero follows the point: 0.0667.
        out = std::fill_n(out, static_cast<std::size_t>(-power - 1), '0');
        out = std::copy_n(digits, shown, out);
    } else {
        const auto whole = static_cast<std::size_t>(power) + 1;
        out = std::copy_n(digits, std::min(whole, shown), out);
        // Zeros dropped from `shown` are put back before the point: 100 * 10^0 has whole 3 and
        // shown 1, giving "1" and then "00".
        out = std::fill_n(out, whole > shown ? whole - shown : 0, '0');
        if (shown > whole) {
            *out++ = '.';
            out = std::copy_n(digits + whole, shown - whole, out);
        }
    }
    text.length = static_cast<std::size_t>(out - start);
    return text;
}

decimal_estimate round_estimate(std::uint64_t leading, std::int64_t exponent)
{
    if (leading == 0) {
        return {};
    }
    // Four digits, the fourth to round by, half up.
    while (leading >= 10'000) {
        // Digits lost here cannot change the result, as half up looks at the fourth digit alone.
        leading /= 10;
        ++exponent;
    }
    while (leading < 1'000) {
        leading *= 10;
        --exponent;
    }
    std::uint64_t significand = leading / 10;
    if (leading % 10 >= 5) {
        ++significand;
    }
    ++exponent;
    // 9996 rounds up to 1000, which becomes 100 with the exponent one higher.
    if (significand == 1'000) {
        significand = 100;
        ++exponent;
    }
    return {.significand = static_cast<std::uint16_t>(significand), .exponent = exponent, .infinite = false};
}

decimal_estimate estimate_of(const decimal_tolerance& tolerance)
{
    return round_estimate(tolerance.digits, tolerance.exponent);
}
