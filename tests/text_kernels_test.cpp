// Each level's text kernels against the plain ones, on this processor without an emulator: every
// runnable level's in-step scan is called directly (the block classification is in
// text_blocks_test.cpp, the staging and whole comparisons in text_staging_test.cpp, sources of the
// same program, which compile side by side).
#include "comparisons/any_rule.hpp"
#include "core/processor_features.hpp"
#include "support/aligned_bytes.hpp"
#include "support/each_kernel_level.hpp"
#include "support/memory_source.hpp"
#include "support/text_kernel_bytes.hpp"
#include "text/comparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using text_detail::role_ranges;

template <class Visit>
void for_each_line_ends(Visit visit)
{
    visit(std::integral_constant<line_end_bytes, line_end_bytes{.newline = false, .high_bytes = false}>{});
    visit(std::integral_constant<line_end_bytes, line_end_bytes{.newline = true, .high_bytes = false}>{});
    visit(std::integral_constant<line_end_bytes, line_end_bytes{.newline = false, .high_bytes = true}>{});
    visit(std::integral_constant<line_end_bytes, line_end_bytes{.newline = true, .high_bytes = true}>{});
}

// The lengths around the edges of the 16-, 32- and 64-byte loops, and past the rounds after
// which the counting lanes are summed (63 rounds of 64 bytes at 16 a vector, 127 at 32).
std::vector<std::size_t> edge_lengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length) {
        lengths.push_back(length);
    }
    for (const std::size_t long_length : {63U * 64, 63U * 64 + 17, 63U * 64 + 64, 127U * 64 + 33, 130U * 64 + 63}) {
        lengths.push_back(long_length);
    }
    return lengths;
}

template <kernel_level Level, line_end_bytes LineEnds>
std::size_t scan(const aligned_bytes& player, const aligned_bytes& answer, std::size_t length)
{
    return find_in_step_stop<Level, LineEnds>(player.data(), answer.data(), length);
}

template <kernel_level Level, line_end_bytes LineEnds>
void expect_stops_only_at_line_end_bytes(std::size_t length)
{
    for (const unsigned char edge : edge_bytes) {
        const bool stops = (LineEnds.newline && edge == '\n') || (LineEnds.high_bytes && edge >= 0x80);
        for (std::size_t at = 0; at < length; ++at) {
            std::vector<unsigned char> bytes(length, 'q');
            bytes[at] = edge;
            for (const std::size_t alignment : {0U, 1U, 7U, 15U, 31U, 63U}) {
                const aligned_bytes player(bytes, alignment);
                const aligned_bytes answer(bytes, (alignment + 5) % 64);
                ASSERT_EQ((scan<Level, LineEnds>(player, answer, length)), stops ? at : length)
                    << "byte " << int{edge} << " at " << at << " of " << length << ", newline ends " << LineEnds.newline
                    << ", high bytes end " << LineEnds.high_bytes;
            }
        }
    }
}

// A single edge byte at every position of otherwise equal plain sides, at every alignment:
// the scan stops at it exactly when it ends a line, in the vector loops and in the scalar tail.
TEST(InStepScan, StopsAtALineEndByteWhereverItStandsAndNowhereElse)
{
    at_each_level([](auto level) {
        for_each_line_ends([](auto line_ends) {
            for (const std::size_t length : {1U, 15U, 16U, 17U, 31U, 32U, 33U, 63U, 64U, 65U, 79U, 127U, 128U, 129U}) {
                expect_stops_only_at_line_end_bytes<decltype(level)::value, decltype(line_ends)::value>(length);
            }
        });
    });
}

// Random runs of edge bytes, equal up to a difference that falls anywhere or nowhere.
TEST(InStepScan, FindsTheSameStopAsThePlainScanOnRandomEdgeBytes)
{
    std::mt19937 random(20261218);
    for (const std::size_t length : edge_lengths()) {
        for (int trial = 0; trial < 8; ++trial) {
            const std::vector<unsigned char> player_bytes = random_edge_bytes(random, length);
            std::vector<unsigned char> answer_bytes = player_bytes;
            if (length != 0 && trial % 4 != 0) {
                answer_bytes[random() % length] ^= static_cast<unsigned char>(1U << (random() % 8));
            }
            const std::size_t alignment = random() % 64;
            const aligned_bytes player(player_bytes, alignment);
            const aligned_bytes answer(answer_bytes, (alignment * 3) % 64);
            for_each_line_ends([&](auto line_ends) {
                constexpr line_end_bytes ends = decltype(line_ends)::value;
                const std::size_t plain = scan<kernel_level::plain, ends>(player, answer, length);
                at_each_level([&](auto level) {
                    ASSERT_EQ((scan<decltype(level)::value, ends>(player, answer, length)), plain)
                        << "length " << length << ", newline ends " << ends.newline << ", high bytes end "
                        << ends.high_bytes;
                });
            });
        }
    }
}

// Identical runs without line ends, so that the scan goes through whole rounds and sums its
// lanes more than once: its count plus the caller's count of the rest is every compared byte.
TEST(InStepScan, CountsEveryComparedByteBeforeTheStopExactly)
{
    std::mt19937 random(7);
    for_each_rule([&](auto rule, const char* name) {
        constexpr role_ranges ranges = text_detail::ranges_of<typename decltype(rule)::type>();
        constexpr line_end_bytes ends = text_detail::line_ends_of<typename decltype(rule)::type>();
        for (const std::size_t length : edge_lengths()) {
            // All compared bytes fill every counting lane as far as it goes before it is summed.
            std::vector<unsigned char> bytes =
                length % 2 == 0 ? random_edge_bytes(random, length) : std::vector<unsigned char>(length, '~');
            const std::size_t line_end_at = length == 0 || length % 3 == 0 ? length : random() % length;
            std::replace_if(
                bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(line_end_at),
                [](unsigned char byte) { return byte == '\n' || byte >= 0x80; }, static_cast<unsigned char>('~'));
            const aligned_bytes player(bytes, length % 64);
            const aligned_bytes answer(bytes, 0);
            const std::size_t stop = scan<kernel_level::plain, ends>(player, answer, length);
            const std::uint64_t expected = text_detail::count_compared<ranges>(player.data(), stop);
            at_each_level([&](auto level) {
                round_count counted;
                const std::size_t counted_stop = find_in_step_stop_counting<decltype(level)::value, ends, ranges>(
                    player.data(), answer.data(), length, counted);
                ASSERT_EQ(counted_stop, stop) << name << ", length " << length;
                ASSERT_LE(counted.end, stop) << name << ", length " << length;
                EXPECT_EQ(counted.count +
                              text_detail::count_compared<ranges>(player.data() + counted.end, stop - counted.end),
                          expected)
                    << name << ", length " << length;
            });
        }
    });
}

// Where line ends do not stop the scan, it counts them with the compared bytes: a run of them
// longer than a byte lane holds, then text full of them, over more rounds than any level adds
// before it sums its lanes, up to a difference at every place of a block. The scan's counts plus
// the caller's count of the rest are the compared bytes and the line ends before the stop.
TEST(InStepScan, CountsTheLineEndsItPassesAndTheComparedBytesBetweenThem)
{
    constexpr std::size_t line_end_run = 300;
    constexpr std::size_t rounds = 300;
    constexpr std::size_t first_stop = rounds * 64;
    std::mt19937 random(20261220);
    std::vector<unsigned char> bytes(line_end_run, '\n');
    std::uniform_int_distribution<int> low_byte(0x00, 0x7F);
    while (bytes.size() < first_stop + 64) {
        bytes.push_back(random() % 4 == 0 ? '\n' : static_cast<unsigned char>(low_byte(random)));
    }
    const auto newlines_of = [](const unsigned char* from, std::size_t length) {
        return static_cast<std::uint64_t>(std::count(from, from + length, '\n'));
    };
    for_each_rule([&](auto rule, const char* name) {
        constexpr role_ranges ranges = text_detail::ranges_of<typename decltype(rule)::type>();
        constexpr line_end_bytes ends = text_detail::line_ends_of<typename decltype(rule)::type>();
        if constexpr (!ends.newline) {
            for (std::size_t stop = first_stop; stop < first_stop + 64; ++stop) {
                std::vector<unsigned char> answer_bytes = bytes;
                answer_bytes[stop] = bytes[stop] == 'x' ? 'y' : 'x';
                const aligned_bytes player(bytes, stop % 7);
                const aligned_bytes answer(answer_bytes, 0);
                const std::uint64_t compared = text_detail::count_compared<ranges>(player.data(), stop);
                const std::uint64_t newlines = newlines_of(player.data(), stop);
                at_each_level([&](auto level) {
                    round_count counted;
                    ASSERT_EQ((find_in_step_stop_counting<decltype(level)::value, ends, ranges>(
                                  player.data(), answer.data(), bytes.size(), counted)),
                              stop)
                        << name;
                    ASSERT_LE(counted.end, stop) << name;
                    const std::size_t rest = stop - counted.end;
                    EXPECT_EQ(counted.count + text_detail::count_compared<ranges>(player.data() + counted.end, rest),
                              compared)
                        << name << ", stop " << stop;
                    EXPECT_EQ(counted.newlines + newlines_of(player.data() + counted.end, rest), newlines)
                        << name << ", stop " << stop;
                });
            }
        }
    });
}

} // namespace
