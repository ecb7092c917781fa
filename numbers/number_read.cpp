#include "numbers/number_read.hpp"

#include "numbers/digit_run_scan.hpp"
#include "numbers/number_text_scan.hpp"
#include "simd/levels.hpp"

#include <algorithm>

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

// Hashes the significant digits of one long number, however many arrive in however many pieces.
// They are packed as bytes into blocks of 16 from the front, and the hash is the polynomial of
// the blocks, each block a number below 2^126. Numbers with the same count of digits are cut into
// blocks alike, so equal counts and hashes stand for equal digits.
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

    // Stores the count of the digits taken, of which there must be more than 16, and their hash.
    void store_hash(number_value& value)
    {
        absorb_block();
        value.long_digit_count = digit_count_;
        value.hash_low = static_cast<std::uint64_t>(hash_);
        value.hash_high = static_cast<std::uint64_t>(hash_ >> 64U);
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

// The first 16 significant digits of a long number, as it holds them, to start its hash with.
void take_head(digit_collector& digits, const number_value& value)
{
    unsigned char head[16];
    for (unsigned index = 0; index != 8; ++index) {
        head[index] = static_cast<unsigned char>(value.low >> (8U * index));
        head[8 + index] = static_cast<unsigned char>(value.high >> (8U * index));
    }
    digits.take(head, head + sizeof head);
}

bool same_sign_and_head(const number_value& left, const number_value& right)
{
    return left.negative == right.negative && left.low == right.low && left.high == right.high;
}

// Whether the next byte of `side` is a digit; looks past the last byte only when it must.
bool digit_follows(input_stream& side)
{
    return side.fill() && is_digit(*side.begin());
}

// The rest of a long number on `fresh`, from its 17th digit, against the digits of `kept`,
// read again from the answer at its place, in a buffer of fixed size.
template <kernel_level Level>
[[gnu::always_inline]] inline bool equals_read_again(input_stream& fresh, input_stream& answer,
                                                     const number_value& kept)
{
    unsigned char copy[4096];
    std::uint64_t offset = kept.digits_at + 16;
    std::uint64_t remaining = kept.long_digit_count - 16;
    while (remaining != 0) {
        const std::size_t count =
            answer.read_again(offset, copy, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof copy, remaining)));
        if (count == 0) {
            return false; // the answer changed under the check: nothing shows the two equal
        }
        for (std::size_t done = 0; done != count;) {
            if (!fresh.fill()) {
                return false;
            }
            const std::size_t length = std::min(fresh.available(), count - done);
            // The copy holds digits only, so any stop is a difference.
            if (find_digit_run_stop<Level>(fresh.begin(), copy + done, length) != length) {
                return false;
            }
            fresh.count_digits(fresh.begin(), fresh.begin() + length);
            fresh.consume(length);
            done += length;
        }
        offset += count;
        remaining -= count;
    }
    return !digit_follows(fresh);
}

// The rest of a long number on `fresh` hashed, against the count and hash of `kept`.
bool equals_by_hash(input_stream& fresh, number_value& fresh_value, const number_value& kept)
{
    digit_collector digits;
    take_head(digits, fresh_value);
    while (fresh.fill()) {
        const unsigned char* const stop = digits.take(fresh.begin(), fresh.end());
        fresh.count_digits(fresh.begin(), stop);
        fresh.consume_to(stop);
        if (stop != fresh.end()) {
            break;
        }
    }
    digits.store_hash(fresh_value);
    return fresh_value.long_digit_count == kept.long_digit_count && fresh_value.hash_low == kept.hash_low &&
           fresh_value.hash_high == kept.hash_high;
}

// Both sides' long numbers from their 17th digits on, in lockstep, as far as both buffers
// reach at a time. Counts the answer's digits into `answer_value`, and hashes them when asked.
template <kernel_level Level>
[[gnu::always_inline]] inline bool walk_in_lockstep(input_stream& player, input_stream& answer,
                                                    number_value& answer_value, long_keeping keeping)
{
    digit_collector digits;
    const bool hashed = keeping == long_keeping::by_hash;
    if (hashed) {
        take_head(digits, answer_value);
    }
    std::uint64_t count = 16;
    for (;;) {
        const bool player_has_bytes = player.fill();
        const bool answer_has_bytes = answer.fill();
        if (!player_has_bytes || !answer_has_bytes) {
            // A side's data ended, so its number did: the other's must end there too.
            if ((player_has_bytes && is_digit(*player.begin())) || (answer_has_bytes && is_digit(*answer.begin()))) {
                return false;
            }
            break;
        }
        const std::size_t length = std::min(player.available(), answer.available());
        const std::size_t stop = find_digit_run_stop<Level>(player.begin(), answer.begin(), length);
        if (hashed) {
            digits.take(answer.begin(), answer.begin() + stop);
        }
        count += stop;
        count_digits_of_both(player, answer, stop);
        player.consume(stop);
        answer.consume(stop);
        if (stop != length) {
            // Both numbers end there, or one does first, or a digit differs.
            if (is_digit(*player.begin()) || is_digit(*answer.begin())) {
                return false;
            }
            break;
        }
    }
    if (hashed) {
        digits.store_hash(answer_value);
    }
    answer_value.long_digit_count = count;
    return true;
}

} // namespace

number_value number_text_value(const unsigned char* text, std::size_t length, std::uint64_t offset,
                               long_keeping keeping)
{
    const unsigned char* const end = text + length;
    const unsigned char* const digits = skip_zero_digits(text + (is_sign(*text) ? 1 : 0), end);
    const auto count = static_cast<std::size_t>(end - digits);
    number_value value{.negative = *text == '-' && count != 0, .low = count == 0 ? number_detail::zero_digit : 0};
    for (std::size_t index = 0; index != std::min<std::size_t>(count, 16); ++index) {
        (index < 8 ? value.low : value.high) |= std::uint64_t{digits[index]} << (8U * (index % 8));
    }
    if (count > 16) {
        value.long_digit_count = count;
        value.digits_at = offset + static_cast<std::uint64_t>(digits - text);
        if (keeping == long_keeping::by_hash) {
            digit_collector hash;
            hash.take(digits, end);
            hash.store_hash(value);
        }
    }
    return value;
}

number_read read_number_across_blocks(input_stream& side, number_value& value)
{
    const bool was_ended = side.ended();
    bool consumed = false;
    if (!skip_space(side, consumed)) {
        return {.result = conversion_result::ended,
                .advanced = consumed || !was_ended,
                .start = side.offset(),
                .runs_on = false};
    }
    const std::uint64_t start = side.offset();
    const unsigned char first = *side.begin();
    const bool negative = first == '-';
    if (is_sign(first)) {
        side.consume(1);
        if (!digit_follows(side)) {
            return {.result = conversion_result::not_a_number, .advanced = true, .start = start, .runs_on = false};
        }
    } else if (!is_digit(first)) {
        return {.result = conversion_result::not_a_number, .advanced = consumed, .start = start, .runs_on = false};
    }
    while (side.fill()) {
        const unsigned char* const stop = skip_zero_digits(side.begin(), side.end());
        side.count_digits(side.begin(), stop);
        side.consume_to(stop);
        if (stop != side.end()) {
            break;
        }
    }
    number_value read{.negative = negative, .digits_at = side.offset()};
    unsigned count = 0;
    for (; count != 16 && digit_follows(side); ++count) {
        (count < 8 ? read.low : read.high) |= std::uint64_t{*side.begin()} << (8U * (count % 8));
        side.consume(1);
    }
    const bool runs_on = count == 16 && digit_follows(side);
    if (count == 0) {
        read = number_value{.low = number_detail::zero_digit};
    } else if (runs_on) {
        read.long_digit_count = 16;
    } else {
        read.digits_at = 0;
    }
    value = read;
    return {.result = conversion_result::number, .advanced = true, .start = start, .runs_on = runs_on};
}

namespace {

template <kernel_level Level>
[[gnu::always_inline]] inline bool compare_long_numbers(const long_number_side& player, const long_number_side& answer,
                                                        long_keeping keeping)
{
    if (player.read.runs_on && answer.read.runs_on) {
        if (!same_sign_and_head(player.value, answer.value) ||
            !walk_in_lockstep<Level>(player.stream, answer.stream, answer.value, keeping)) {
            return false;
        }
        player.value = answer.value;
        return true;
    }
    // One side read a long number. The other read a short one, or read none and holds -1 or,
    // where a side keeps its number, the value both held after the last step, the answer's.
    const long_number_side& fresh = player.read.runs_on ? player : answer;
    const long_number_side& other = player.read.runs_on ? answer : player;
    const number_value& kept = other.value;
    if (keeping == long_keeping::none || other.read.result == conversion_result::number || kept.long_digit_count == 0 ||
        !same_sign_and_head(fresh.value, kept)) {
        return false;
    }
    const bool equal = keeping == long_keeping::by_reading_again
                           ? equals_read_again<Level>(fresh.stream, answer.stream, kept)
                           : equals_by_hash(fresh.stream, fresh.value, kept);
    if (equal) {
        fresh.value = kept;
    }
    return equal;
}

struct long_numbers_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static bool run(const long_number_side& player, const long_number_side& answer,
                                           long_keeping keeping)
    {
        return compare_long_numbers<Level>(player, answer, keeping);
    }
};

} // namespace

long_numbers_comparison long_numbers_comparison_at(kernel_level level)
{
    return simd::entry_at<long_numbers_kernel, bool(const long_number_side&, const long_number_side&, long_keeping),
                          number_kernel_levels>(level);
}
