#include "numbers/number_read.hpp"

#include "numbers/number_text_scan.hpp"

#include <sys/random.h>

namespace {

using number_detail::is_digit;
using number_detail::is_sign;
using number_detail::is_space;

__extension__ typedef unsigned __int128 uint128;

// Arithmetic modulo the prime 2^127 - 1.
constexpr uint128 modulus = (uint128{1} << 127U) - 1U;

// For any value below 2^128, the same value modulo the prime, below it.
uint128 reduce(uint128 value)
{
    value = (value & modulus) + (value >> 127U);
    return value >= modulus ? value - modulus : value;
}

// The product of two values below the prime, modulo it. The 254-bit product is split at bit
// 127, and 2^127 is 1 modulo the prime, so the two parts add up to the result.
uint128 multiply(uint128 left, uint128 right)
{
    const auto left_low = static_cast<std::uint64_t>(left);
    const auto left_high = static_cast<std::uint64_t>(left >> 64U);
    const auto right_low = static_cast<std::uint64_t>(right);
    const auto right_high = static_cast<std::uint64_t>(right >> 64U);
    const uint128 low = uint128{left_low} * right_low;
    const uint128 cross_one = uint128{left_low} * right_high;
    const uint128 cross_two = uint128{left_high} * right_low;
    const uint128 high = uint128{left_high} * right_high;
    // The product as four 64-bit words, lowest first.
    const auto word_0 = static_cast<std::uint64_t>(low);
    const uint128 sum_1 = (low >> 64U) + static_cast<std::uint64_t>(cross_one) + static_cast<std::uint64_t>(cross_two);
    const auto word_1 = static_cast<std::uint64_t>(sum_1);
    const uint128 sum_2 =
        uint128{static_cast<std::uint64_t>(high)} + (cross_one >> 64U) + (cross_two >> 64U) + (sum_1 >> 64U);
    const auto word_2 = static_cast<std::uint64_t>(sum_2);
    const auto word_3 = static_cast<std::uint64_t>((high >> 64U) + (sum_2 >> 64U));
    const uint128 below_127 = (uint128{word_1 & ~(std::uint64_t{1} << 63U)} << 64U) | word_0;
    const uint128 above_127 = (uint128{word_3} << 65U) | (uint128{word_2} << 1U) | (word_1 >> 63U);
    return reduce(below_127 + above_127);
}

uint128 add(uint128 left, uint128 right)
{
    return reduce(left + right);
}

// The evaluation point of the digit hash and its square, drawn once per process so that no
// input can be made to collide on purpose.
struct hash_keys {
    uint128 key;
    uint128 square;
};

const hash_keys& keys()
{
    static const hash_keys drawn = [] {
        uint128 random = 0x9E3779B97F4A7C15U;
        if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            random = 0x9E3779B97F4A7C15U;
        }
        uint128 key = reduce(random);
        key = key < 2 ? key + 2 : key;
        return hash_keys{.key = key, .square = multiply(key, key)};
    }();
    return drawn;
}

// Collects the significant digits of one number, however many arrive in however many pieces.
// They are packed as bytes into blocks of 16 from the front. A number of up to 16 digits is
// its one block; a longer one is the polynomial hash of its blocks, each block a number below
// 2^126. Numbers with the same count of digits are cut into blocks alike, so equal counts and
// hashes stand for equal digits.
class digit_collector {
public:
    // Takes the digits at [position, end) up to the first other byte and returns where it stopped.
    const unsigned char* take(const unsigned char* position, const unsigned char* end)
    {
        using number_detail::load_word;
        using number_detail::non_digit_bits;
        if (digit_count_ == 0) {
            position = skip_zero_digits(position, end);
        }
        for (;;) {
            // Two blocks at a time: the hash takes h k^2 + b k + b' in place of two steps of
            // h k + b, so that only one multiplication waits for the one before.
            while (digit_count_ != 0 && digit_count_ % block_digits == 0 &&
                   end - position >= std::ptrdiff_t{2} * block_digits) {
                const std::uint64_t words[] = {load_word(position), load_word(position + 8), load_word(position + 16),
                                               load_word(position + 24)};
                if ((non_digit_bits(words[0]) | non_digit_bits(words[1]) | non_digit_bits(words[2]) |
                     non_digit_bits(words[3])) != 0) {
                    break;
                }
                // The key is drawn by the first number that is too long to be kept digit for digit.
                const hash_keys& hash = keys();
                hash_ = add(add(multiply(hash_, hash.square), multiply(block_, hash.key)),
                            uint128{words[1]} << 64U | words[0]);
                block_ = uint128{words[3]} << 64U | words[2];
                digit_count_ += std::uint64_t{2} * block_digits;
                position += std::size_t{2} * block_digits;
            }
            while (digit_count_ % block_digits == 0 && end - position >= 16) {
                const std::uint64_t low = load_word(position);
                const std::uint64_t high = load_word(position + 8);
                if ((non_digit_bits(low) | non_digit_bits(high)) != 0) {
                    break;
                }
                start_block();
                block_ = uint128{high} << 64U | low;
                digit_count_ += block_digits;
                position += block_digits;
            }
            if (position == end || !is_digit(*position)) {
                return position;
            }
            if (digit_count_ % block_digits == 0) {
                start_block();
            }
            block_ |= uint128{*position} << (8U * (digit_count_ % block_digits));
            ++digit_count_;
            ++position;
        }
    }

    [[nodiscard]] number_value value(bool negative)
    {
        if (digit_count_ == 0) {
            return {.negative = false, .long_digit_count = 0, .low = number_detail::zero_digit, .high = 0};
        }
        if (digit_count_ <= block_digits) {
            return {.negative = negative,
                    .long_digit_count = 0,
                    .low = static_cast<std::uint64_t>(block_),
                    .high = static_cast<std::uint64_t>(block_ >> 64U)};
        }
        absorb_block();
        return {.negative = negative,
                .long_digit_count = digit_count_,
                .low = static_cast<std::uint64_t>(hash_),
                .high = static_cast<std::uint64_t>(hash_ >> 64U)};
    }

private:
    static constexpr unsigned block_digits = 16;

    // A new block begins: the finished one goes into the hash.
    void start_block()
    {
        if (digit_count_ != 0) {
            absorb_block();
        }
        block_ = 0;
    }

    void absorb_block() { hash_ = add(multiply(hash_, keys().key), block_); }

    std::uint64_t digit_count_ = 0;
    uint128 block_ = 0;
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

number_value number_text_value(const unsigned char* text, std::size_t length)
{
    const std::size_t sign = is_sign(*text) ? 1 : 0;
    digit_collector digits;
    digits.take(text + sign, text + length);
    return digits.value(*text == '-');
}

number_read read_number_across_blocks(input_stream& side, number_value& value)
{
    const bool was_ended = side.ended();
    bool consumed = false;
    if (!skip_space(side, consumed)) {
        return {.result = -1, .advanced = consumed || !was_ended, .start = side.offset()};
    }
    const std::uint64_t start = side.offset();
    const unsigned char first = *side.begin();
    const bool negative = first == '-';
    if (is_sign(first)) {
        side.consume(1);
        if (!side.fill() || !is_digit(*side.begin())) {
            return {.result = 0, .advanced = true, .start = start};
        }
    } else if (!is_digit(first)) {
        return {.result = 0, .advanced = consumed, .start = start};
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
    return {.result = 1, .advanced = true, .start = start};
}
