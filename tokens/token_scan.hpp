#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_text_scan.hpp"
#include "simd/block.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

// The token rules' scan over bytes that are the same on both sides, exactly or with letter case
// folded, counting the tokens that begin on the way. The byte classes and the exact equality
// are the number kernels'; the folded equality is written here over the vector layer's blocks.

namespace token_detail {

constexpr bool is_space(unsigned byte)
{
    return number_detail::is_space(byte);
}

constexpr unsigned folded(unsigned byte)
{
    return byte - 'A' < 26U ? byte | 0x20U : byte;
}

} // namespace token_detail

// Bit i tells whether byte i of the blocks `left` and `right` are the same once ASCII letters
// are folded to lower case: equal, or a letter of either case against the same of the other.
template <class Block>
[[gnu::always_inline]] inline std::uint64_t folded_equal_bits(const Block& left, const Block& right)
{
    const auto letter = left.in_range('A', 26) | left.in_range('a', 26);
    return (left.equal(right) | (left.xor_equal(right, 0x20) & letter)).bits();
}

// The same for the 64 bytes at `left` and at `right`.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t folded_equal_bytes(const unsigned char* left, const unsigned char* right)
{
    return folded_equal_bits(simd::block<Level>(left), simd::block<Level>(right));
}

// How the scan compares the two sides' bytes.
enum class token_bytes : unsigned char { exact, case_folded };

// What the scan found: the first index at which the bytes differ (or the length), and when
// counting, how many tokens began before it and how many line ends (0x0A) lie before it.
struct token_stretch {
    std::size_t stop = 0;
    std::uint64_t token_starts = 0;
    std::uint64_t newlines = 0;
};

namespace token_detail {

inline constexpr std::size_t blocks_a_round = 4;
inline constexpr std::size_t round_bytes = blocks_a_round * simd::block_bytes;

// Whether the bytes of a round at `player` and `answer` are all exactly the same: one test for
// its blocks, since identical stretches are what the scan mostly passes.
template <kernel_level Level>
[[gnu::always_inline]] inline bool same_round(const unsigned char* player, const unsigned char* answer)
{
    auto same = simd::block<Level>(player).equal(simd::block<Level>(answer));
    for (std::size_t block = 1; block < blocks_a_round; ++block) {
        const std::size_t at = block * simd::block_bytes;
        same = same & simd::block<Level>(player + at).equal(simd::block<Level>(answer + at));
    }
    return same.all();
}

// Passes the whole rounds from `index` on whose bytes are exactly the same, and returns where
// it stopped. With `Counting`, adds to `found` the tokens that begin in them and their line ends,
// counted in byte lanes while the bytes are in registers: a token begins at a byte that is not
// white space after one that is, which each block's white space shifted in after the block
// before tells, so that each block is tested once; `index` must be a block or more past the
// start, whose last block gives the first byte before.
template <kernel_level Level, bool Counting>
[[gnu::always_inline]] inline std::size_t pass_same_rounds(const unsigned char* player, const unsigned char* answer,
                                                           std::size_t index, std::size_t length,
                                                           [[maybe_unused]] token_stretch& found)
{
    if constexpr (Counting) {
        simd::shifted_lane_counter<Level> starts;
        simd::lane_counter<Level> newlines;
        unsigned adds = 0;
        auto space_before = simd::space_lanes(simd::block<Level>(player + index - simd::block_bytes));
        for (; index + round_bytes <= length && same_round<Level>(player + index, answer + index);
             index += round_bytes) {
            for (std::size_t block = 0; block < blocks_a_round; ++block) {
                const simd::block<Level> bytes(player + index + block * simd::block_bytes);
                const auto space = simd::space_lanes(bytes);
                starts.add(and_not(shifted_in(space, space_before), space));
                newlines.add(bytes.equal('\n'));
                space_before = space;
            }
            adds += blocks_a_round;
            if (adds > std::min(starts.adds_before_take, newlines.adds_before_take) - blocks_a_round) {
                found.token_starts += starts.take();
                found.newlines += newlines.take();
                adds = 0;
            }
        }
        found.token_starts += starts.take();
        found.newlines += newlines.take();
    } else {
        while (index + round_bytes <= length && same_round<Level>(player + index, answer + index)) {
            index += round_bytes;
        }
    }
    return index;
}

// Scans the block at `index` under `Bytes`: sets found.stop and returns true where a byte
// differs, else counts the block as a whole and returns false. `before` tells whether the byte
// before the block is white space.
template <kernel_level Level, token_bytes Bytes, bool Counting>
[[gnu::always_inline]] inline bool stops_in_block(const unsigned char* player, const unsigned char* answer,
                                                  std::size_t index, std::uint64_t& before, token_stretch& found)
{
    const std::uint64_t equal = Bytes == token_bytes::exact ? equal_bytes<Level>(player + index, answer + index)
                                                            : folded_equal_bytes<Level>(player + index, answer + index);
    std::uint64_t starts = 0;
    std::uint64_t space = 0;
    std::uint64_t newline = 0;
    if constexpr (Counting) {
        space = space_bytes<Level>(player + index);
        starts = ~space & ((space << 1U) | before);
        newline = simd::block<Level>(player + index).equal('\n').bits();
    }
    if (equal != ~std::uint64_t{0}) {
        const auto differs = static_cast<unsigned>(std::countr_zero(~equal));
        if constexpr (Counting) {
            const std::uint64_t below = (std::uint64_t{1} << differs) - 1U;
            found.token_starts += static_cast<unsigned>(std::popcount(starts & below));
            found.newlines += static_cast<unsigned>(std::popcount(newline & below));
        }
        found.stop = index + differs;
        return true;
    }
    if constexpr (Counting) {
        found.token_starts += static_cast<unsigned>(std::popcount(starts));
        found.newlines += static_cast<unsigned>(std::popcount(newline));
        before = space >> 63U;
    }
    return false;
}

} // namespace token_detail

// Scans the `length` bytes at `player` and `answer` for the first that differ under `Bytes`.
// With `Counting`, also counts the tokens that begin before the stop: a byte that is not white
// space after one that is, where `space_before` tells of the byte before the first; and the line
// ends, the same on both sides, which letter case never changes. Rounds of bytes exactly the
// same are passed whole; a round that is not is scanned a block at a time.
template <kernel_level Level, token_bytes Bytes, bool Counting>
[[gnu::always_inline]] inline token_stretch find_token_stretch(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length, bool space_before)
{
    using token_detail::round_bytes;
    token_stretch found;
    std::uint64_t before = space_before ? 1 : 0;
    std::size_t index = 0;
    while (index + 64 <= length) {
        if (!Counting || index != 0) {
            index = token_detail::pass_same_rounds<Level, Counting>(player, answer, index, length, found);
            if constexpr (Counting) {
                before = token_detail::is_space(player[index - 1]) ? 1 : 0;
            }
        }
        const std::size_t round_end = index + round_bytes;
        for (; index + 64 <= length && index < round_end; index += 64) {
            if (token_detail::stops_in_block<Level, Bytes, Counting>(player, answer, index, before, found)) {
                return found;
            }
        }
    }
    for (; index < length; ++index) {
        const unsigned p = player[index];
        const unsigned a = answer[index];
        if (Bytes == token_bytes::exact ? p != a : token_detail::folded(p) != token_detail::folded(a)) {
            break;
        }
        if constexpr (Counting) {
            const bool space = token_detail::is_space(p);
            found.token_starts += !space && before != 0 ? 1U : 0U;
            found.newlines += p == '\n' ? 1U : 0U;
            before = space ? 1 : 0;
        }
    }
    found.stop = index;
    return found;
}
