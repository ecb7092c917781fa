/*
 * Decides whether one output token is acceptable for one answer token. The judgement either
 * compares the two as text or parses both into a sign, decimal digits and a power of ten, then
 * measures their distance by schoolbook arithmetic on digit strings. Values are brought to a
 * common exponent before they are added, subtracted or compared, so nothing is rounded. The digit
 * strings must stay free of leading zeros, since comparison goes by length first. Input too large
 * for this arithmetic throws instead of giving a verdict.
 */
#pragma once

// A plain model of the judgement of one token pair, for tests only: the whole token strings, the
// grammar checked as it is stated, and exact arithmetic on decimal strings of every digit, with
// no kept digits, no bounds and no fast path. It shares no code with tokens/.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace token_model {

// Each value but `accepted` names the comparison that failed.
enum class verdict { accepted, strings_differ, not_a_number, outside_tolerance, integers_differ };

// With no tolerance and `integers_exact` off, numbers too are compared as text.
struct settings {
    bool case_sensitive = true;
    std::optional<std::string> absolute; // as given, e.g. "1e-6"
    std::optional<std::string> relative;
    bool integers_exact = false;
};

// An unsigned integer as its decimal digits, without leading zeros ("0" for zero).
using natural = std::string;

// An empty string also gives "0", so callers need no special case for missing digits.
inline natural trimmed(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

inline int compare_naturals(const natural& left, const natural& right)
{
    // Without leading zeros the longer number is the larger: "10" beats "9", which plain string
    // order would get wrong.
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    const int order = left.compare(right);
    return (order > 0) - (order < 0);
}

inline natural add(const natural& left, const natural& right)
{
    std::string result;
    int carry = 0;
    // Lowest digit first, and on while a carry is left: "95" + "7" writes 2, 0, 1, which reversed
    // is "102".
    for (std::size_t place = 0; place < std::max(left.size(), right.size()) || carry != 0; ++place) {
        const int sum = carry + (place < left.size() ? left[left.size() - 1 - place] - '0' : 0) +
                        (place < right.size() ? right[right.size() - 1 - place] - '0' : 0);
        result.push_back(static_cast<char>('0' + sum % 10));
        carry = sum / 10;
    }
    std::reverse(result.begin(), result.end());
    return trimmed(result);
}

// left - right, for left >= right.
inline natural subtract(const natural& left, const natural& right)
{
    std::string result;
    int borrow = 0;
    for (std::size_t place = 0; place < left.size(); ++place) {
        // "100" - "1" gives 9, 9, 0 from the lowest place up, reversed "099" and trimmed to "99".
        // A left smaller than right would lose its last borrow.
        int digit = left[left.size() - 1 - place] - '0' - borrow -
                    (place < right.size() ? right[right.size() - 1 - place] - '0' : 0);
        borrow = digit < 0 ? 1 : 0;
        digit += borrow * 10;
        result.push_back(static_cast<char>('0' + digit));
    }
    std::reverse(result.begin(), result.end());
    return trimmed(result);
}

inline natural multiply(const natural& left, const natural& right)
{
    // A product never has more digits than both factors together: "12" times "34" fills "0408".
    std::string result(left.size() + right.size(), '0');
    for (std::size_t i = left.size(); i-- != 0;) {
        int carry = 0;
        for (std::size_t j = right.size(); j-- != 0;) {
            const int column = (result[i + j + 1] - '0') + (left[i] - '0') * (right[j] - '0') + carry;
            result[i + j + 1] = static_cast<char>('0' + column % 10);
            carry = column / 10;
        }
        // No earlier row has written this place, so it still holds '0', and a carry of at most 9
        // keeps it a digit.
        result[i] = static_cast<char>(result[i] + carry);
    }
    return trimmed(result);
}

// Zero stays "0", as appended zeros would break the form without leading zeros. The power must not
// be negative.
inline natural times_power_of_ten(const natural& value, std::int64_t power)
{
    return value == "0" ? value : value + std::string(static_cast<std::size_t>(power), '0');
}

// A number of the grammar: (-1)^negative * digits * 10^exponent.
struct number {
    bool negative = false;
    natural digits;
    std::int64_t exponent = 0;
    bool integer = false; // of the grammar sign? digit+
};

inline bool is_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// The text's number by sign? (digit* "." digit+ | digit+ "." | digit+) ([Ee] sign? digit+)?,
// or nullopt. An exponent too long for the model's arithmetic throws.
inline std::optional<number> parse_number(std::string_view text)
{
    number value;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        value.negative = text[at++] == '-';
    }
    const std::size_t whole_start = at;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    const std::string whole(text.substr(whole_start, at - whole_start));
    std::string fraction;
    const bool point = at < text.size() && text[at] == '.';
    if (point) {
        const std::size_t fraction_start = ++at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
        }
        fraction = text.substr(fraction_start, at - fraction_start);
    }
    // Rejects "", "+", "." and "e5", while "5." and ".5" pass.
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    // Taken before the exponent is read, so "1e2" and "5." do not count as integers, while "+5"
    // and "007" do.
    value.integer = !point && at == text.size();
    std::int64_t written = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool exponent_negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            exponent_negative = text[at++] == '-';
        }
        const std::size_t exponent_start = at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
        }
        // Trimming turns no digits into "0", so a missing exponent, as in "1e", is recognised by
        // the position instead.
        const natural exponent_digits = trimmed(std::string(text.substr(exponent_start, at - exponent_start)));
        if (at == exponent_start) {
            return std::nullopt;
        }
        // Leading zeros no longer count here. Fifteen digits fit `std::int64_t` with ample room
        // for the sums of exponents that follow.
        if (exponent_digits.size() > 15) {
            throw std::domain_error("exponent beyond the model's arithmetic");
        }
        written = std::stoll(exponent_digits) * (exponent_negative ? -1 : 1);
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    // "-1.50e2" gives digits "150" and exponent 2 - 2 = 0, so -150.
    value.digits = trimmed(whole + fraction);
    value.exponent = written - static_cast<std::int64_t>(fraction.size());
    // Zero has no sign, so "-0" also passes as a tolerance.
    value.negative = value.negative && value.digits != "0";
    return value;
}

// Two values on one scale: the digits of each times 10^(its exponent - the lower exponent).
// Scales too far apart for the model's strings throw.
inline std::pair<natural, natural> on_one_scale(const number& left, const number& right)
{
    // 1.5 is 15 at exponent -1 and 2 is 2 at exponent 0, so they become "15" and "20". The lower
    // exponent keeps both powers non-negative.
    const std::int64_t low = std::min(left.exponent, right.exponent);
    constexpr std::int64_t widest = 10'000'000;
    if (left.exponent - low > widest || right.exponent - low > widest) {
        throw std::domain_error("scales beyond the model's arithmetic");
    }
    return {times_power_of_ten(left.digits, left.exponent - low),
            times_power_of_ten(right.digits, right.exponent - low)};
}

// |s - a| as a number (non-negative).
inline number distance(const number& output, const number& answer)
{
    const auto [s, a] = on_one_scale(output, answer);
    number result;
    result.exponent = std::min(output.exponent, answer.exponent);
    // Opposite signs lie on either side of zero, so the sizes add up: -1 and 2 are 3 apart.
    if (output.negative != answer.negative) {
        result.digits = add(s, a);
    } else {
        result.digits = compare_naturals(s, a) >= 0 ? subtract(s, a) : subtract(a, s);
    }
    return result;
}

// Compares sizes only, so both numbers must be non-negative. Equality counts as within.
inline bool at_most(const number& left, const number& right)
{
    const auto [l, r] = on_one_scale(left, right);
    return compare_naturals(l, r) <= 0;
}

inline number product(const number& left, const number& right)
{
    return {.negative = false,
            .digits = multiply(left.digits, right.digits),
            .exponent = left.exponent + right.exponent,
            .integer = false};
}

inline bool equal_values(const number& left, const number& right)
{
    return distance(left, right).digits == "0";
}

// Folds only A to Z; bytes outside ASCII must match exactly.
inline std::string folded(std::string_view text)
{
    std::string result(text);
    for (char& byte : result) {
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return result;
}

inline number tolerance(const std::string& text)
{
    const std::optional<number> value = parse_number(text);
    if (!value || value->negative) {
        throw std::invalid_argument("not a tolerance: " + text);
    }
    return *value;
}

// The judgement of the output's token against the answer's, by the rules as stated.
inline verdict judge(std::string_view output, std::string_view answer, const settings& rules)
{
    const std::optional<number> answer_number = parse_number(answer);
    const bool by_tolerance = rules.absolute || rules.relative;
    // The answer alone picks the comparison, and an integer answer under `integers_exact` is
    // compared exactly even if a tolerance is set.
    const bool integer = rules.integers_exact && answer_number && answer_number->integer;
    if (!integer && !(by_tolerance && answer_number)) {
        const bool equal = rules.case_sensitive ? output == answer : folded(output) == folded(answer);
        return equal ? verdict::accepted : verdict::strings_differ;
    }
    const std::optional<number> output_number = parse_number(output);
    if (!output_number) {
        return verdict::not_a_number;
    }
    if (integer) {
        // Compared by value, so an output of "5.0" matches the answer "5".
        return equal_values(*output_number, *answer_number) ? verdict::accepted : verdict::integers_differ;
    }
    const number error = distance(*output_number, *answer_number);
    const bool within_absolute = rules.absolute && at_most(error, tolerance(*rules.absolute));
    number answer_size = *answer_number;
    answer_size.negative = false;
    // For 100.01 against 100 with 1e-4 the error is 1 at exponent -2 and the bound 100 at exponent
    // -4. On one scale both are "100", so it is accepted, though the absolute tolerance alone
    // would fail it.
    const bool within_relative = rules.relative && at_most(error, product(tolerance(*rules.relative), answer_size));
    return within_absolute || within_relative ? verdict::accepted : verdict::outside_tolerance;
}

} // namespace token_model
