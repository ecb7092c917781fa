#pragma once

#include "core/processor_features.hpp"
#include "simd/block.hpp"
#include "text/reading_rules.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

// Which bytes end a line for a reading rule (the end of the data always does).
struct line_end_bytes {
    bool newline;    // 0x0A
    bool high_bytes; // 0x80-0xFF
};

// The bytes that a scan passed over in whole rounds of 64 and counted as it went: how many of
// [0, end) its counted lanes marked, and, where it counts them, how many line ends (0x0A) it holds.
struct round_count {
    std::uint64_t count = 0;
    std::uint64_t newlines = 0;
    std::size_t end = 0;
};

namespace text_detail {

// Which bytes a scan counts on its way: none, or the compared bytes of a rule, and with them the
// line ends where they do not stop the scan.
struct counted_bytes {
    bool counting;
    bool newlines;
    role_ranges ranges;
};

inline constexpr counted_bytes nothing_counted{
    .counting = false,
    .newlines = false,
    .ranges = {
        .compared_first = 0, .compared_last = 0, .newline = byte_role::line_end, .high_bytes = byte_role::line_end}};

template <line_end_bytes LineEnds>
constexpr bool stops_scan(unsigned char player, unsigned char answer)
{
    return player != answer || (LineEnds.newline && player == '\n') || (LineEnds.high_bytes && player >= 0x80);
}

// Every kernel of a scan ends here, on the bytes its rounds leave over. Counts nothing: the
// caller counts the bytes after the counted rounds.
template <line_end_bytes LineEnds>
std::size_t find_in_step_stop_bytewise(const unsigned char* player, const unsigned char* answer, std::size_t index,
                                       std::size_t length)
{
    for (; index < length && !stops_scan<LineEnds>(player[index], answer[index]); ++index) {
    }
    return index;
}

inline constexpr std::size_t scan_round = simd::block_bytes;

// The lanes of a block that hold compared bytes.
template <kernel_level Level, role_ranges Ranges>
[[gnu::always_inline]] inline simd::lanes<Level> compared_lanes(const simd::block<Level>& block)
{
    static_assert(Ranges.compared_first <= Ranges.compared_last, "a rule compares at least one byte value");
    constexpr bool newline_in_range = Ranges.compared_first <= '\n' && '\n' <= Ranges.compared_last;
    const simd::lanes<Level> compared = block.in_range(
        Ranges.compared_first, static_cast<unsigned char>(Ranges.compared_last - Ranges.compared_first + 1));
    if constexpr (newline_in_range) {
        return and_not(compared, block.equal('\n'));
    }
    return compared;
}

// Bit i for byte i of a block that ends a line, under `LineEnds`.
template <kernel_level Level, line_end_bytes LineEnds>
[[gnu::always_inline]] inline std::uint64_t line_end_bits(const simd::block<Level>& block)
{
    if constexpr (LineEnds.newline && LineEnds.high_bytes) {
        return (block.equal('\n') | block.high()).bits();
    } else if constexpr (LineEnds.newline) {
        return block.equal('\n').bits();
    } else if constexpr (LineEnds.high_bytes) {
        return block.high().bits();
    }
    return 0;
}

// Bit i for byte i of a round where the scan goes on: the bytes are the same and the player's
// ends no line.
template <kernel_level Level, line_end_bytes LineEnds>
[[gnu::always_inline]] inline std::uint64_t go_on_bits(const simd::block<Level>& player,
                                                       const simd::block<Level>& answer)
{
    if constexpr (LineEnds.newline && LineEnds.high_bytes) {
        return and_not(player.equal(answer), player.equal('\n') | player.high()).bits();
    } else if constexpr (LineEnds.newline) {
        return and_not(player.equal(answer), player.equal('\n')).bits();
    } else if constexpr (LineEnds.high_bytes) {
        return and_not(player.equal(answer), player.high()).bits();
    }
    return player.equal(answer).bits();
}

// Whether every byte of a round the scan passes is a compared byte or a line end that it counts:
// 0x00-0x7F are compared but newline, and the bytes 0x80-0xFF stop the scan. The rounds' compared
// bytes are then their bytes less their line ends, and only the line ends need a counter.
template <line_end_bytes LineEnds, counted_bytes Counted>
constexpr bool compared_but_newlines()
{
    return Counted.newlines && LineEnds.high_bytes && Counted.ranges.compared_first == 0 &&
           Counted.ranges.compared_last == 0x7F;
}

// Sums a scan's lane counters into `counted`, which then holds the counts of [0, end).
template <kernel_level Level, line_end_bytes LineEnds, counted_bytes Counted>
[[gnu::always_inline]] inline void take_counts([[maybe_unused]] simd::lane_counter<Level>& lanes,
                                               [[maybe_unused]] simd::lane_counter<Level>& newline_lanes,
                                               round_count& counted, std::size_t end)
{
    if constexpr (compared_but_newlines<LineEnds, Counted>()) {
        const std::uint64_t newlines = newline_lanes.take();
        counted.count += end - counted.end - newlines;
        counted.newlines += newlines;
    } else {
        counted.count += lanes.take();
        if constexpr (Counted.newlines) {
            counted.newlines += newline_lanes.take();
        }
    }
    counted.end = end;
}

// The scan at one level, 64 bytes a round. While it counts, the compared bytes of each round
// are added in the byte lanes of a counter, and its line ends in those of a second, which are
// summed before they could wrap.
template <kernel_level Level, line_end_bytes LineEnds, counted_bytes Counted>
[[gnu::always_inline]] inline std::size_t find_in_step_stop_at(const unsigned char* player, const unsigned char* answer,
                                                               std::size_t length,
                                                               [[maybe_unused]] round_count& counted)
{
    std::size_t index = 0;
    [[maybe_unused]] simd::lane_counter<Level> lanes;
    [[maybe_unused]] simd::lane_counter<Level> newline_lanes;
    [[maybe_unused]] unsigned rounds = 0;
    for (; index + scan_round <= length; index += scan_round) {
        const simd::block<Level> player_block(player + index);
        const std::uint64_t go_on = go_on_bits<Level, LineEnds>(player_block, simd::block<Level>(answer + index));
        if (go_on != ~std::uint64_t{0}) {
            if constexpr (Counted.counting) {
                take_counts<Level, LineEnds, Counted>(lanes, newline_lanes, counted, index);
            }
            return index + static_cast<std::size_t>(std::countr_one(go_on));
        }
        if constexpr (Counted.counting) {
            if constexpr (!compared_but_newlines<LineEnds, Counted>()) {
                lanes.add(compared_lanes<Level, Counted.ranges>(player_block));
            }
            if constexpr (Counted.newlines) {
                newline_lanes.add(player_block.equal('\n'));
            }
            if (++rounds == lanes.adds_before_take) {
                take_counts<Level, LineEnds, Counted>(lanes, newline_lanes, counted, index + scan_round);
                rounds = 0;
            }
        }
    }
    if constexpr (Counted.counting) {
        take_counts<Level, LineEnds, Counted>(lanes, newline_lanes, counted, index);
    }
    return find_in_step_stop_bytewise<LineEnds>(player, answer, index, length);
}

} // namespace text_detail

// Returns the first index below `length` at which the two sides' bytes differ or the
// player's byte ends a line, or `length` when there is none.
template <kernel_level Level, line_end_bytes LineEnds>
[[gnu::always_inline]] inline std::size_t find_in_step_stop(const unsigned char* player, const unsigned char* answer,
                                                            std::size_t length)
{
    round_count uncounted;
    return text_detail::find_in_step_stop_at<Level, LineEnds, text_detail::nothing_counted>(player, answer, length,
                                                                                            uncounted);
}

// The same, and counts the compared bytes of the rule's `Ranges` in the whole rounds of 64
// before the stop, while they are in registers, into `counted`, and the line ends among them
// where a line end does not stop the scan; the caller counts the rest, from counted.end to the stop.
template <kernel_level Level, line_end_bytes LineEnds, text_detail::role_ranges Ranges>
[[gnu::always_inline]] inline std::size_t find_in_step_stop_counting(const unsigned char* player,
                                                                     const unsigned char* answer, std::size_t length,
                                                                     round_count& counted)
{
    constexpr text_detail::counted_bytes counted_bytes{
        .counting = true, .newlines = !LineEnds.newline, .ranges = Ranges};
    return text_detail::find_in_step_stop_at<Level, LineEnds, counted_bytes>(player, answer, length, counted);
}
