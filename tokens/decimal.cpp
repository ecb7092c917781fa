#include "tokens/decimal.hpp"

#include <algorithm>

namespace {

constexpr bool is_digit_byte(unsigned char byte)
{
    return static_cast<unsigned>(byte - '0') < 10U;
}

constexpr bool is_exponent_mark(unsigned char byte)
{
    return byte == 'e' || byte == 'E';
}

constexpr bool is_sign_byte(unsigned char byte)
{
    return byte == '+' || byte == '-';
}

constexpr std::size_t leading_digit_count = 19;

} // namespace

int number_head::mantissa_digit(unsigned char digit, unsigned char* digits)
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
        if (kept_ <= leading_digit_count) {
            leading_ = leading_ * 10 + digit;
        }
        return -1;
    }
    nonzero_beyond_kept_ = nonzero_beyond_kept_ || digit != 0;
    return digit;
}

void number_head::exponent_digit(unsigned char digit)
{
    if (exponent_ < exponent_saturation) {
        exponent_ = exponent_ * 10 + digit;
        if (exponent_ > exponent_saturation) {
            exponent_ = exponent_saturation;
        }
    }
}

int number_head::step(unsigned char byte, unsigned char* digits)
{
    const bool digit = is_digit_byte(byte);
    const auto value = static_cast<unsigned char>(byte - '0');
    switch (state_) {
    case number_state::start:
        if (is_sign_byte(byte)) {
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
        if (is_sign_byte(byte)) {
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
    state_ = mantissa_done && is_exponent_mark(byte) ? number_state::exponent_mark : number_state::not_a_number;
    return -1;
}

namespace {

// Writes `value` in decimal at `out`; returns the end.
char* write_unsigned(char* out, std::uint64_t value)
{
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
        if (size < 10) {
            *out++ = '0';
        }
        out = write_unsigned(out, size);
    } else if (power < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, static_cast<std::size_t>(-power - 1), '0');
        out = std::copy_n(digits, shown, out);
    } else {
        const auto whole = static_cast<std::size_t>(power) + 1;
        out = std::copy_n(digits, std::min(whole, shown), out);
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
        leading /= 10;
        ++exponent;
    }
    while (leading < 1'000) {
        leading *= 10;
        --exponent;
    }
    std::uint64_t significand = leading / 10;
    significand += leading % 10 >= 5 ? 1 : 0;
    ++exponent;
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
