#include "numbers/number_read.hpp"

#include <sys/random.h>

namespace {

using number_detail::is_digit;
using number_detail::is_sign;
using number_detail::is_space;

__extension__ typedef unsigned __int128 uint128;

// Arithmetic modulo the prime 2^127 - 1.
constexpr uint128 modulus = (uint128{1} << 127U) - 1U;

uint128 reduce(uint128 value)
{
    value = (value & modulus) + (value >> 127U);
    return value >= modulus ? value - modulus : value;
}

uint128 multiply(uint128 left, uint128 right)
{
    const auto left_low = static_cast<std::uint64_t>(left);
    const auto left_high = static_cast<std::uint64_t>(left >> 64U);
    const auto right_low = static_cast<std::uint64_t>(right);
    const auto right_high = static_cast<std::uint64_t>(right >> 64U);
    // With both operands reduced the high halves are below 2^63, and 2^128 is 2 modulo the
    // prime; every sum below stays under 2^128.
    const uint128 high_part = 2 * (uint128{left_high} * right_high);
    const uint128 middle = uint128{left_high} * right_low + uint128{left_low} * right_high;
    const auto middle_low = static_cast<std::uint64_t>(middle);
    const auto middle_high = static_cast<std::uint64_t>(middle >> 64U);
    const uint128 middle_part = reduce(reduce(uint128{middle_low} << 64U) + 2 * uint128{middle_high});
    return reduce(reduce(reduce(uint128{left_low} * right_low) + high_part) + middle_part);
}

// The evaluation point of the digit hash, drawn once per process so that no input can be
// made to collide on purpose.
uint128 hash_key()
{
    static const uint128 key = [] {
        uint128 drawn = 0x9E3779B97F4A7C15U;
        uint128 random = 0;
        if (::getrandom(&random, sizeof random, 0) == static_cast<ssize_t>(sizeof random)) {
            drawn = random;
        }
        drawn = reduce(drawn);
        return drawn < 2 ? drawn + 2 : drawn;
    }();
    return key;
}

// Collects the significant digits of one number, however many arrive in however many pieces.
// They are grouped into words of 19 digits from the front; a number of up to 19 digits is its
// one word, a longer one the polynomial hash of its words. Numbers with the same count of
// digits have the same grouping, so equal hashes and counts stand for equal digits.
class digit_collector {
public:
    // Takes the digits at [position, end) up to the first other byte and returns where it stopped.
    const unsigned char* take(const unsigned char* position, const unsigned char* end)
    {
        if (digit_count_ == 0) {
            while (position != end && *position == '0') {
                ++position;
            }
        }
        for (; position != end && is_digit(*position); ++position) {
            if (word_digits_ == digits_per_word) {
                absorb_word();
            }
            word_ = word_ * 10U + (*position - '0');
            ++word_digits_;
            ++digit_count_;
        }
        return position;
    }

    [[nodiscard]] number_value value(bool negative)
    {
        if (digit_count_ <= digits_per_word) {
            return {.negative = negative && word_ != 0, .long_digit_count = 0, .low = word_, .high = 0};
        }
        absorb_word();
        return {.negative = negative,
                .long_digit_count = digit_count_,
                .low = static_cast<std::uint64_t>(hash_),
                .high = static_cast<std::uint64_t>(hash_ >> 64U)};
    }

private:
    static constexpr unsigned digits_per_word = 19;

    void absorb_word()
    {
        hash_ = reduce(multiply(hash_, hash_key()) + word_);
        word_ = 0;
        word_digits_ = 0;
    }

    std::uint64_t digit_count_ = 0;
    std::uint64_t word_ = 0;
    unsigned word_digits_ = 0;
    uint128 hash_ = 0;
};

// Skips white space, across blocks. Returns false when the data ends first.
bool skip_space(input_stream& side, bool& consumed)
{
    while (side.fill()) {
        const unsigned char* position = side.begin();
        while (position != side.end() && is_space(*position)) {
            ++position;
        }
        consumed = consumed || position != side.begin();
        side.consume_to(position);
        if (position != side.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

number_read read_number_across_blocks(input_stream& side, number_value& value)
{
    const bool was_ended = side.ended();
    bool consumed = false;
    if (!skip_space(side, consumed)) {
        return {.result = -1, .advanced = consumed || !was_ended};
    }
    const unsigned char first = *side.begin();
    const bool negative = first == '-';
    if (is_sign(first)) {
        side.consume(1);
        if (!side.fill() || !is_digit(*side.begin())) {
            return {.result = 0, .advanced = true};
        }
    } else if (!is_digit(first)) {
        return {.result = 0, .advanced = consumed};
    }
    digit_collector digits;
    while (side.fill()) {
        const unsigned char* const stop = digits.take(side.begin(), side.end());
        side.consume_to(stop);
        if (stop != side.end()) {
            break;
        }
    }
    value = digits.value(negative);
    return {.result = 1, .advanced = true};
}
