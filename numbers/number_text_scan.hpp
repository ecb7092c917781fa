#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"
#include "simd/block.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The kernels of the number rules, written once over the blocks of the vector layer and
// compiled at every level of the build's architecture.

// The levels the number comparisons have entries of their own for: SSSE3 adds only shuffles,
// which these kernels do not use, and runs SSE2's.
inline constexpr std::array number_kernel_levels{kernel_level::plain, kernel_level::sse2, kernel_level::avx2,
                                                 kernel_level::avx512, kernel_level::neon};

// The level that the number reads' slow path, compiled once rather than per level, runs at:
// the one every processor of the architecture has.
#if defined(__x86_64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::sse2;
#elif defined(__aarch64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::neon;
#else
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::plain;
#endif

// Classes of 64 bytes, one bit a byte, the first byte in the lowest bit.
struct number_text_bits {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t other = 0; // neither white space, a sign nor a digit
};

// One block of 64 bytes of the search over identical bytes: the player's digits, signs and line
// ends, and the bytes that are number text and the same on both sides.
struct number_text_block {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t newline = 0;
    std::uint64_t go_on = 0;
};

// The number steps that a scan counted while it passed over identical bytes in whole blocks of
// 64: one for each sign and each run of digits that no sign leads, in [0, end), and the line
// ends (0x0A) there.
struct counted_number_steps {
    std::uint64_t count = 0;
    std::uint64_t newlines = 0;
    std::size_t end = 0;
};

namespace number_detail {

constexpr bool is_number_text(unsigned byte)
{
    return is_space(byte) || is_sign(byte) || is_digit(byte);
}

} // namespace number_detail

// ---- The kernels, at any level.

template <kernel_level Level>
[[gnu::always_inline]] inline number_text_bits classify_number_text(const unsigned char* bytes)
{
    const simd::block<Level> block(bytes);
    const simd::lanes<Level> digit = block.in_range('0', 10);
    const simd::lanes<Level> sign = block.equal('-') | block.equal('+');
    return {.digit = digit.bits(), .sign = sign.bits(), .other = ~(digit | sign | simd::space_lanes(block)).bits()};
}

// Bit i tells whether byte i of the 64 at `bytes` is white space.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t space_bytes(const unsigned char* bytes)
{
    return simd::space_lanes(simd::block<Level>(bytes)).bits();
}

// Bit i tells whether byte i of the 64 at `left` and at `right` are the same.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t equal_bytes(const unsigned char* left, const unsigned char* right)
{
    return simd::block<Level>(left).equal(simd::block<Level>(right)).bits();
}

// Returns the first index below `length` at which the two sides' bytes differ or the player's
// byte is not number text (white space, a sign or a digit), or `length` when there is none; a
// byte at a time, for what whole rounds leave over.
inline std::size_t find_number_text_stop_bytewise(const unsigned char* player, const unsigned char* answer,
                                                  std::size_t length)
{
    std::size_t index = 0;
    while (index < length && player[index] == answer[index] && number_detail::is_number_text(player[index])) {
        ++index;
    }
    return index;
}

namespace number_detail {

// The lanes of a block's bytes that are signs, and that are number text.
template <class Block>
[[gnu::always_inline]] inline auto sign_lanes(const Block& bytes)
{
    return bytes.equal('-') | bytes.equal('+');
}

template <class Block>
[[gnu::always_inline]] inline auto number_text_lanes(const Block& bytes)
{
    return bytes.in_range('0', 10) | sign_lanes(bytes) | simd::space_lanes(bytes);
}

// One block of 64 bytes of the search over identical bytes.
template <kernel_level Level>
[[gnu::always_inline]] inline number_text_block block_at(const unsigned char* player, const unsigned char* answer)
{
    const simd::block<Level> player_block(player);
    return {.digit = player_block.in_range('0', 10).bits(),
            .sign = sign_lanes(player_block).bits(),
            .newline = player_block.equal('\n').bits(),
            .go_on = (player_block.equal(simd::block<Level>(answer)) & number_text_lanes(player_block)).bits()};
}

inline constexpr std::size_t blocks_a_round = 4;
inline constexpr std::size_t round_bytes = blocks_a_round * simd::block_bytes;

// The number steps and line ends of identical blocks, counted in byte lanes: a step begins at a
// sign, or at a digit after a byte that is neither a digit nor a sign, which the previous block's
// digits and signs tell for its first byte.
template <kernel_level Level>
class number_step_lanes {
public:
    // `before` holds the block before the first one counted.
    explicit number_step_lanes(const unsigned char* before) : led_(digit_or_sign(simd::block<Level>(before))) {}

    void add(const simd::block<Level>& bytes, const simd::lanes<Level>& digit, const simd::lanes<Level>& sign)
    {
        const simd::lanes<Level> led = digit | sign;
        steps_.add(sign | and_not(digit, shifted_in(led, led_)));
        newlines_.add(bytes.equal('\n'));
        led_ = led;
    }
    // Adds what the lanes hold to `counted` and empties them.
    void take_into(counted_number_steps& counted)
    {
        counted.count += steps_.take();
        counted.newlines += newlines_.take();
    }
    static constexpr unsigned adds_before_take = simd::lane_counter<Level>::adds_before_take;

private:
    static simd::lanes<Level> digit_or_sign(const simd::block<Level>& bytes)
    {
        return bytes.in_range('0', 10) | sign_lanes(bytes);
    }

    simd::lanes<Level> led_;
    simd::lane_counter<Level> steps_;
    simd::lane_counter<Level> newlines_;
};

// The lanes of the block at `player` that are number text and the same at `answer`; with
// `Counting`, its steps and line ends added to `counter`.
template <kernel_level Level, bool Counting>
[[gnu::always_inline]] inline simd::lanes<Level>
identical_number_text(const unsigned char* player, const unsigned char* answer,
                      [[maybe_unused]] number_step_lanes<Level>& counter)
{
    const simd::block<Level> bytes(player);
    const auto digit = bytes.in_range('0', 10);
    const auto sign = sign_lanes(bytes);
    if constexpr (Counting) {
        counter.add(bytes, digit, sign);
    }
    return bytes.equal(simd::block<Level>(answer)) & (digit | sign | simd::space_lanes(bytes));
}

// Passes the whole rounds from `index` on that are identical number text, with one test for the
// blocks of a round, and returns where it stopped. With `Counting`, adds to `counted` their number
// steps and line ends, counted while the bytes are in registers and taken back for the round that
// stops the pass; `index` must be a block or more past the start.
template <kernel_level Level, bool Counting>
[[gnu::always_inline]] inline std::size_t
pass_identical_rounds(const unsigned char* player, const unsigned char* answer, std::size_t index, std::size_t length,
                      [[maybe_unused]] counted_number_steps& counted)
{
    number_step_lanes<Level> counter(player + index - (Counting ? simd::block_bytes : 0));
    [[maybe_unused]] unsigned adds = 0;
    for (; index + round_bytes <= length; index += round_bytes) {
        const number_step_lanes<Level> counter_before = counter;
        auto go_on = identical_number_text<Level, Counting>(player + index, answer + index, counter);
        for (std::size_t block = 1; block < blocks_a_round; ++block) {
            const std::size_t at = index + block * simd::block_bytes;
            go_on = go_on & identical_number_text<Level, Counting>(player + at, answer + at, counter);
        }
        if (!go_on.all()) {
            counter = counter_before;
            break;
        }
        if constexpr (Counting) {
            adds += blocks_a_round;
            if (adds > counter.adds_before_take - blocks_a_round) {
                counter.take_into(counted);
                adds = 0;
            }
        }
    }
    if constexpr (Counting) {
        counter.take_into(counted);
    }
    return index;
}

// The search of find_number_text_stop_bytewise: rounds of identical number text passed whole,
// a round that is not searched 64 bytes at a time. With `Counting`, counts the number steps and
// line ends before the 64 bytes where it stops, or before the bytes left over.
template <kernel_level Level, bool Counting>
[[gnu::always_inline]] inline std::size_t
find_number_text_stop_by_rounds(const unsigned char* player, const unsigned char* answer, std::size_t length,
                                counted_number_steps& counted)
{
    std::uint64_t led_before = 0; // whether the byte before the block is a digit or a sign
    std::size_t index = 0;
    while (index + simd::block_bytes <= length) {
        if (!Counting || index != 0) {
            index = pass_identical_rounds<Level, Counting>(player, answer, index, length, counted);
            if constexpr (Counting) {
                led_before = is_digit(player[index - 1]) || is_sign(player[index - 1]) ? 1 : 0;
            }
        }
        const std::size_t round_end = index + round_bytes;
        for (; index + simd::block_bytes <= length && index < round_end; index += simd::block_bytes) {
            const number_text_block block = block_at<Level>(player + index, answer + index);
            if (const std::uint64_t stops = ~block.go_on; stops != 0) {
                counted.end = index;
                return index + static_cast<std::size_t>(std::countr_zero(stops));
            }
            if constexpr (Counting) {
                const std::uint64_t led = ((block.digit | block.sign) << 1U) | led_before;
                counted.count += static_cast<unsigned>(std::popcount(block.sign) + std::popcount(block.digit & ~led));
                counted.newlines += static_cast<unsigned>(std::popcount(block.newline));
                led_before = (block.digit | block.sign) >> 63U;
            }
        }
    }
    counted.end = index;
    return index + find_number_text_stop_bytewise(player + index, answer + index, length - index);
}

} // namespace number_detail

// The search of find_number_text_stop_bytewise, over vector blocks.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t find_number_text_stop(const unsigned char* player,
                                                                const unsigned char* answer, std::size_t length)
{
    counted_number_steps unused;
    return number_detail::find_number_text_stop_by_rounds<Level, false>(player, answer, length, unused);
}

// The same search, counting the number steps and the line ends of the bytes it passes over
// while their classes are in registers, up to counted.end, less than 64 bytes before the stop;
// the caller counts the rest.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t
find_number_text_stop_counting(const unsigned char* player, const unsigned char* answer, std::size_t length,
                               counted_number_steps& counted)
{
    return number_detail::find_number_text_stop_by_rounds<Level, true>(player, answer, length, counted);
}

// Returns the first position in [position, end) that is not the digit 0, or `end`.
template <kernel_level Level = baseline_number_kernel_level>
[[gnu::always_inline]] inline const unsigned char* skip_zero_digits(const unsigned char* position,
                                                                    const unsigned char* end)
{
    while (end - position >= 64 && simd::block<Level>(position).equal('0').all()) {
        position += 64;
    }
    while (position != end && *position == '0') {
        ++position;
    }
    return position;
}

// Whether the first `length` bytes at `left` and `right` are the same; false for more than 32,
// at every level, so that longer numbers are left to the number reads alike. 32 bytes are read
// at each side.
template <kernel_level Level>
[[gnu::always_inline]] inline bool same_bytes(const unsigned char* left, const unsigned char* right, unsigned length)
{
    return simd::same_prefix<Level>(left, right, length);
}
