/*
 * Checks the vector block operations, the lane counter, the compressing stores and the mask
 * helpers against plain loops that work byte by byte or bit by bit. Each test hands a generic
 * lambda to at_each_level, which passes the kernel level as a type, so the same body is
 * instantiated per level. Bit i of a mask stands for byte i of the block throughout, and
 * mask_where and kept_bytes build the expected masks and strings on that order. Random inputs come
 * from generators with fixed seeds, so a failing trial comes back on the next run.
 */
#include "core/processor_features.hpp"
#include "simd/block.hpp"
#include "simd/compress.hpp"
#include "support/each_kernel_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using bytes_of_block = std::array<unsigned char, simd::block_bytes>;

// Bytes at the edges of the tests' ranges and the high bit, and at random.
bytes_of_block random_block(std::mt19937& random)
{
    // Values come in neighbours around the limits under test, such as 0x2F and 0x30 or 0x39 and
    // 0x3A, so a comparison that is off by one shows. 0x89, 0xB0 or 0xC1 are 0x09, 0x30 and 0x41
    // with the high bit set, which catches a test that drops or sign-extends that bit.
    static constexpr unsigned char edges[] = {0x00, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x1F, 0x20, 0x2B, 0x2D, 0x2F,
                                              0x30, 0x39, 0x3A, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x61, 0x7A, 0x7B,
                                              0x7F, 0x80, 0x89, 0x8A, 0xB0, 0xB9, 0xC1, 0xE1, 0xFF};
    bytes_of_block bytes{};
    for (unsigned char& byte : bytes) {
        // About one byte in four is fully random; the others are drawn from the edges.
        byte = random() % 4 == 0 ? static_cast<unsigned char>(random()) : edges[random() % std::size(edges)];
    }
    return bytes;
}

// The scalar reference for a lane mask: test receives the byte and its index, so it can also look
// at the same place in another block.
template <class Test>
std::uint64_t mask_where(const bytes_of_block& bytes, Test test)
{
    std::uint64_t mask = 0;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // The cast comes before the shift because a bool would be promoted to int, too narrow for
        // places up to 63.
        mask |= static_cast<std::uint64_t>(test(bytes[index], index)) << index;
    }
    return mask;
}

// Every test of a block, and the lanes' combinations and shifts, against the bytes one by one, at
// every level; the other side is the same block with some bytes changed, so that equal and unequal
// bytes stand at every place.
TEST(VectorBlocks, TestEveryByteAsTheBytesThemselvesSayAtEveryLevel)
{
    std::mt19937 random(64);
    // A run of count values starting at low, so the last one inside is low + count - 1: {'A', 26}
    // ends at 'Z' and {0x21, 94} at 0x7E.
    struct byte_range {
        unsigned char low;
        unsigned char count;
    };
    const byte_range ranges[] = {{'0', 10}, {0x09, 5}, {'A', 26}, {0x00, 128}, {0x21, 94}, {0x7F, 1}, {0x00, 1}};
    for (int trial = 0; trial < 3000; ++trial) {
        const bytes_of_block left = random_block(random);
        bytes_of_block right = left;
        for (unsigned char& byte : right) {
            const unsigned change = random() % 8;
            // Flips bit 0x20 in about one byte in eight, which gives xor_equal its matches, and
            // the high bit in another eighth, which is unequal without matching 0x20. The rest
            // stay equal.
            byte = change == 0 ? static_cast<unsigned char>(byte ^ 0x20) : change == 1 ? byte ^ 0x80 : byte;
        }
        // Taken from the block itself, so at least one lane must match.
        const unsigned char probe = left[random() % left.size()];
        const bytes_of_block previous = random_block(random);
        // The blocks are drawn outside the lambda, so within a trial the levels all see the same
        // bytes. A failed ASSERT returns from the lambda only, so the trial loop goes on.
        at_each_level([&](auto level) {
            constexpr kernel_level at = decltype(level)::value;
            const simd::block<at> block(left.data());
            const simd::block<at> other(right.data());
            const simd::block<at> before(previous.data());
            const auto in = [&](unsigned char byte, unsigned char low, unsigned count) {
                // One unsigned comparison covers both ends: 0x2F - '0' wraps to 255, which is not
                // below 10, while '9' - '0' gives 9, which is. Without the cast back to a byte the
                // difference would be a negative int.
                return static_cast<unsigned char>(byte - low) < count;
            };
            ASSERT_EQ(block.equal(probe).bits(), mask_where(left, [&](unsigned char b, auto) { return b == probe; }));
            ASSERT_EQ(block.equal(other).bits(),
                      mask_where(left, [&](unsigned char b, std::size_t i) { return b == right[i]; }));
            ASSERT_EQ(block.xor_equal(other, 0x20).bits(),
                      mask_where(left, [&](unsigned char b, std::size_t i) { return (b ^ right[i]) == 0x20; }));
            ASSERT_EQ(block.high().bits(), mask_where(left, [](unsigned char b, auto) { return b >= 0x80; }));
            for (const byte_range& range : ranges) {
                ASSERT_EQ(block.in_range(range.low, range.count).bits(),
                          mask_where(left, [&](unsigned char b, auto) { return in(b, range.low, range.count); }))
                    << int{range.low} << " + " << int{range.count};
            }
            const std::uint64_t space =
                mask_where(left, [&](unsigned char b, auto) { return b == ' ' || in(b, 0x09, 5); });
            ASSERT_EQ(simd::space_lanes(block).bits(), space);
            const std::uint64_t high = block.high().bits();
            ASSERT_EQ((simd::space_lanes(block) & block.high()).bits(), space & high);
            // The second operand is the one complemented, the reverse of the x86 andnot
            // intrinsics, so swapping the arguments changes the result.
            ASSERT_EQ(and_not(block.equal(other), simd::space_lanes(block)).bits(), block.equal(other).bits() & ~space);
            const std::uint64_t high_before = mask_where(previous, [](unsigned char b, auto) { return b >= 0x80; });
            // Each lane moves up one place and lane 0 takes lane 63 of the block before: with only
            // lane 63 set before and only lane 0 set here, the result has bits 0 and 1.
            ASSERT_EQ(shifted_in(block.high(), before.high()).bits(), (high << 1U) | (high_before >> 63U));
            // The two sides come from different kinds of test, so the carry must also work when
            // their lane types differ.
            ASSERT_EQ(shifted_in(simd::space_lanes(block), block.equal(other)).bits(),
                      (space << 1U) | (block.equal(other).bits() >> 63U));
        });
    }
}

// all() of a test and of a combination, against a block of one byte value with one byte changed
// at each place in turn: a level that left out a word or a vector of its lanes misses that place.
TEST(VectorBlocks, AllHoldsExactlyWhereEveryLaneIsSetAtEveryLevel)
{
    bytes_of_block zeros{};
    // Filled with the character '0', 0x30, not with zero bytes.
    zeros.fill('0');
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        const simd::block<at> unchanged(zeros.data());
        ASSERT_TRUE(unchanged.equal('0').all());
        ASSERT_TRUE((unchanged.in_range('0', 10) & unchanged.equal(unchanged)).all());
        for (std::size_t place = 0; place < zeros.size(); ++place) {
            bytes_of_block changed = zeros;
            // '7' differs from '0' but is still a digit, so equality fails at this one place while
            // the range test still holds everywhere.
            changed[place] = '7';
            const simd::block<at> block(changed.data());
            ASSERT_FALSE(block.equal('0').all()) << place;
            ASSERT_TRUE(block.in_range('0', 10).all()) << place;
            ASSERT_FALSE((block.in_range('0', 10) & block.equal(unchanged)).all()) << place;
            ASSERT_TRUE((block.equal('0') | block.equal('7')).all()) << place;
        }
    });
}

// A counter's byte lanes hold what adds_before_take adds of whole blocks bring, and no more:
// each lane of a block whose every byte is set, added that often, must not wrap.
TEST(VectorBlocks, CountersHoldEveryLaneOfAsManyAddsAsTheyAllowBeforeATake)
{
    bytes_of_block all_zero{};
    bytes_of_block every_other{};
    for (std::size_t index = 0; index < every_other.size(); index += 2) {
        every_other[index] = 1;
    }
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        simd::lane_counter<at> counter;
        // The cap bounds the running time at a level whose counter allows very many adds; below it
        // the loop goes right up to the limit.
        const unsigned adds = std::min(counter.adds_before_take, 100000U);
        const simd::block<at> zeros(all_zero.data());
        const simd::block<at> alternate(every_other.data());
        for (unsigned round = 0; round < adds; ++round) {
            // Every lane matches, so each lane's count reaches adds, the most it has to hold, and
            // the total is 64 per add.
            counter.add(zeros.equal(0));
        }
        EXPECT_EQ(counter.take(), std::uint64_t{64} * adds);
        // Reuses the same counter, so the sum is right only if the take before left nothing
        // behind. Only the 32 even lanes match here.
        for (unsigned round = 0; round < adds; ++round) {
            counter.add(alternate.equal(1));
        }
        EXPECT_EQ(counter.take(), std::uint64_t{32} * adds);
        EXPECT_EQ(counter.take(), 0U) << "a take empties the lanes";
    });
}

// The scalar reference for compress: the bytes whose bit is set, in ascending order, so keep
// 0b1010 gives bytes 1 and 3. A std::string with an explicit length also holds zero bytes.
std::string kept_bytes(const bytes_of_block& bytes, std::uint64_t keep)
{
    std::string kept;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        if ((keep >> index) & 1U) {
            kept += static_cast<char>(bytes[index]);
        }
    }
    return kept;
}

template <kernel_level Level>
void expect_compressed(const bytes_of_block& bytes, std::uint64_t keep)
{
    // Room after the 64 bytes that must keep its filling. Bytes between count and 64 are not
    // checked, so a level may store whole vectors there.
    constexpr std::size_t guard = 16;
    std::array<unsigned char, simd::block_bytes + guard> out{};
    out.fill(0xEE);
    const std::size_t count = simd::compress_store<Level>(out.data(), bytes.data(), keep);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), count), kept_bytes(bytes, keep))
        << "keep " << std::hex << keep;
    ASSERT_TRUE(std::all_of(out.end() - guard, out.end(), [](unsigned char byte) { return byte == 0xEE; }))
        << "a store past the 64 bytes of room, keep " << std::hex << keep;
}

// The raised compress, stored and as a block, against the kept bytes each raised to the floor,
// with zeros past them in the block.
template <kernel_level Level>
void expect_compressed_raised(const bytes_of_block& bytes, std::uint64_t keep, unsigned char floor)
{
    std::string expected = kept_bytes(bytes, keep);
    for (char& byte : expected) {
        // Compared as unsigned char, since with a signed char 0x80 and above would count as
        // negative and be raised to the floor.
        byte = static_cast<char>(std::max(static_cast<unsigned char>(byte), floor));
    }
    std::array<unsigned char, simd::block_bytes> out{};
    const std::size_t count = simd::compress_store_raised<Level>(out.data(), bytes.data(), keep, floor);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), count), expected) << "keep " << std::hex << keep;
    // The floor applies to kept bytes only: the tail stays zero, and an empty mask gives a block
    // of zeros.
    bytes_of_block with_zeros{};
    std::copy(expected.begin(), expected.end(), with_zeros.begin());
    const simd::block<Level> compressed = simd::compress_raised<Level>(bytes.data(), keep, floor);
    ASSERT_TRUE(compressed.equal(simd::block<Level>(with_zeros.data())).all()) << "keep " << std::hex << keep;
}

// Bytes on both sides of the floor, the floor itself and the high bit, under random masks.
TEST(VectorBlocks, RaisedCompressKeepsTheMarkedBytesAtLeastTheFloorAtEveryLevel)
{
    std::mt19937 random(31);
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        for (int trial = 0; trial < 5000; ++trial) {
            const bytes_of_block bytes = random_block(random);
            const std::uint64_t mask = (std::uint64_t{random()} << 32U) | random();
            // The last mask keeps a bit only where the next higher one is set too, which thins it
            // to about a quarter: 0b0110 becomes 0b0010.
            for (const std::uint64_t keep : {mask, ~std::uint64_t{0}, std::uint64_t{0}, mask & (mask >> 1U)}) {
                expect_compressed_raised<at>(bytes, keep, ' ');
            }
        }
    });
}

// Every 16-bit mask in each quarter of the block beside none, all and a mixed mask elsewhere,
// and random masks, dense and sparse, on a block of distinct bytes.
TEST(VectorBlocks, CompressKeepsTheMarkedBytesInOrderAtEveryLevel)
{
    bytes_of_block bytes{};
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Runs from 0x41 to 0xFE without wrapping, so the bytes are distinct and a misplaced one
        // shows. 0xEE, the filling of the guard, is not among them.
        bytes[index] = static_cast<unsigned char>(0x41 + index * 3);
    }
    std::mt19937_64 random(99);
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        for (unsigned quarter = 0; quarter < 4; ++quarter) {
            // The step depends on bits 1 and 2 of the mask, so the values run 0, 1, 2, 5, 10, 13,
            // 18 and on.
            for (std::uint64_t mask = 0; mask <= 0xFFFFU; mask += 1 + (mask & 6U)) {
                for (const std::uint64_t others : {std::uint64_t{0}, ~std::uint64_t{0}, 0x5A3CC3A5F00F9669U}) {
                    const std::uint64_t quarter_bits = std::uint64_t{0xFFFF} << (16U * quarter);
                    // Clears the quarter in the surrounding pattern before placing the mask there:
                    // quarter 1, mask 5 and others 0 give 0x50000.
                    expect_compressed<at>(bytes, (others & ~quarter_bits) | (mask << (16U * quarter)));
                }
            }
        }
        for (int trial = 0; trial < 20000; ++trial) {
            const std::uint64_t mask = random();
            const std::uint64_t other = random();
            expect_compressed<at>(bytes, mask);
            // About one bit in eight is set here and about seven in eight in the next call,
            // against half in the one before.
            expect_compressed<at>(bytes, mask & other & random());
            expect_compressed<at>(bytes, mask | other | random());
        }
    });
}

// Peels the lowest set bits off one at a time to get the expected mask, for example 0b10110 with
// count 2 gives 0b00110.
TEST(VectorBlocks, LowestSetBitsKeepExactlyTheFirstOnesAtEveryLevel)
{
    std::mt19937_64 random(5);
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        for (int trial = 0; trial < 20000; ++trial) {
            const std::uint64_t dense = random();
            const std::uint64_t mask = trial % 2 == 0 ? dense : dense & random();
            const auto ones = static_cast<unsigned>(std::popcount(mask));
            // The count stays below the number of ones, and an empty mask takes 0, which also
            // avoids a remainder by zero.
            const unsigned count = ones == 0 ? 0 : static_cast<unsigned>(random() % ones);
            std::uint64_t expected = 0;
            std::uint64_t rest = mask;
            for (unsigned kept = 0; kept < count; ++kept) {
                // Isolates the lowest set bit by unsigned negation; the next line then clears it
                // from what is left.
                expected |= rest & (0 - rest);
                rest &= rest - 1;
            }
            ASSERT_EQ(simd::lowest_set_bits<at>(mask, count), expected) << std::hex << mask << " " << count;
        }
    });
}

// A mask's set bits against its bits one by one: each set bit's rank leads back to its place.
// Masks dense, sparse, empty, full and at the edges.
TEST(VectorBlocks, RankedBitsFollowTheMaskAtEveryLevel)
{
    std::mt19937_64 random(17);
    // Built once before the levels run, so each level gets the same masks.
    std::vector<std::uint64_t> masks{0,
                                     ~std::uint64_t{0},
                                     1,
                                     std::uint64_t{1} << 63U,
                                     0x8000000000000001U,
                                     0x00000000FFFFFFFFU,
                                     0xFFFFFFFF00000000U,
                                     0x5555555555555555U};
    for (int trial = 0; trial < 2000; ++trial) {
        const std::uint64_t dense = random();
        masks.push_back(trial % 2 == 0 ? dense : dense & random() & random());
    }
    at_each_level([&](auto level) {
        constexpr kernel_level at = decltype(level)::value;
        for (const std::uint64_t mask : masks) {
            // Counts the set bits below place, so it stays below the mask's number of ones and the
            // empty mask makes no call. For 0x8000000000000001, rank 0 must give 0 and rank 1 must
            // give 63.
            unsigned rank = 0;
            for (unsigned place = 0; place < 64; ++place) {
                if (((mask >> place) & 1U) == 0) {
                    continue;
                }
                ASSERT_EQ(simd::ranked_bit<at>(mask, rank), place) << std::hex << mask << std::dec << " rank " << rank;
                ++rank;
            }
        }
    });
}

} // namespace
