#pragma once

#include "core/outcome.hpp"
#include "core/processor_features.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"
#include "simd/levels.hpp"
#include "text/in_step_scan.hpp"
#include "text/reading_rules.hpp"
#include "text/staged_characters.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace text_detail {

template <class Rule>
constexpr line_end_bytes line_ends_of()
{
    constexpr role_ranges ranges = ranges_of<Rule>();
    return line_end_bytes{.newline = ranges.newline == byte_role::line_end,
                          .high_bytes = ranges.high_bytes == byte_role::line_end};
}

// Runs comparison steps on staged characters: the player's side stages a stretch, the
// answer's side stages as many to match it, and the two are compared at once. Gives the
// outcome when one falls, or nothing once the stretch has been matched; both sides then
// stand just after the same number of steps, which `steps` counts.
template <class Rule, kernel_level Level>
[[gnu::always_inline]] inline std::optional<comparison_outcome>
compare_staged(input_stream& player, input_stream& answer, std::uint64_t& steps)
{
    staged_characters<Rule> player_characters;
    staged_characters<Rule> answer_characters;
    player_characters.template stage<Level>(player, staged_characters<Rule>::capacity);
    do {
        answer_characters.template stage<Level>(answer, player_characters.remaining());
        const std::size_t count = answer_characters.remaining();
        constexpr line_end_bytes no_line_ends{.newline = false, .high_bytes = false};
        const std::size_t equal =
            find_in_step_stop<Level, no_line_ends>(player_characters.next(), answer_characters.next(), count);
        if (equal != count || answer_characters.ends_line()) {
            // The deciding character is the first that differs, or the line end both gave.
            const std::size_t deciding = equal != count ? equal : count - 1;
            steps += deciding + 1;
            return comparison_outcome{.result = equal != count ? verdict::differs : verdict::right,
                                      .step = steps,
                                      .player = player_characters.place_of(deciding, player),
                                      .answer = answer_characters.place_of(deciding, answer)};
        }
        steps += count;
        player_characters.drop(count);
    } while (player_characters.remaining() != 0);
    return std::nullopt;
}

// The line ends of the few bytes after a scan's counted rounds. Out of line: clang 14, vectorising
// this loop inside the 512-bit entry, stops with an internal error.
[[gnu::noinline]] inline std::uint64_t count_line_ends(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t count = 0;
    for (std::size_t index = 0; index < length; ++index) {
        count += bytes[index] == '\n' ? 1U : 0U;
    }
    return count;
}

// Where the two sides' identical bytes stop, and how many line ends (0x0A) lie before the stop.
struct identical_stretch {
    std::size_t stop;
    std::uint64_t newlines;
};

// Finds where the two sides' identical bytes stop, as find_in_step_stop, and adds the
// comparison steps taken over them to `steps`: one for each compared byte. Keeping count, it
// also counts the stretch's line ends, for the streams' places; where a line end stops the
// scan, none lies before the stop.
template <class Rule, step_count Count, kernel_level Level>
[[gnu::always_inline]] inline identical_stretch find_identical_stretch(const unsigned char* player,
                                                                       const unsigned char* answer, std::size_t length,
                                                                       std::uint64_t& steps)
{
    constexpr line_end_bytes line_ends = line_ends_of<Rule>();
    constexpr role_ranges ranges = ranges_of<Rule>();
    if constexpr (Count == step_count::skipped) {
        return {.stop = find_in_step_stop<Level, line_ends>(player, answer, length), .newlines = 0};
    } else if constexpr (every_byte_compared_or_line_end(ranges) && line_ends.newline) {
        const std::size_t stop = find_in_step_stop<Level, line_ends>(player, answer, length);
        steps += stop;
        return {.stop = stop, .newlines = 0};
    } else {
        round_count counted;
        const std::size_t stop = find_in_step_stop_counting<Level, line_ends, ranges>(player, answer, length, counted);
        steps += counted.count + count_compared<ranges>(player + counted.end, stop - counted.end);
        if constexpr (line_ends.newline) {
            return {.stop = stop, .newlines = 0};
        }
        return {.stop = stop, .newlines = counted.newlines + count_line_ends(player + counted.end, stop - counted.end)};
    }
}

// The comparison loop at one level. While both sides hold the same bytes, they would take
// the same steps, so such a run is passed over in bulk up to its first line end (which then
// ends both sides alike). Where the bytes differ, the steps go on over staged characters
// until the sides hold the same bytes again.
template <class Rule, step_count Count, kernel_level Level>
[[gnu::always_inline]] inline comparison_outcome compare_text_at(input_stream& player, input_stream& answer)
{
    std::uint64_t steps = 0;
    for (;;) {
        if (player.fill() && answer.fill()) {
            const std::size_t length = std::min(player.available(), answer.available());
            const identical_stretch stretch =
                find_identical_stretch<Rule, Count, Level>(player.begin(), answer.begin(), length, steps);
            const std::size_t stop = stretch.stop;
            if constexpr (Count == step_count::kept) {
                count_lines_of_both(player, answer, stop, stretch.newlines);
            }
            if (stop == length) {
                player.consume(length);
                answer.consume(length);
                continue;
            }
            if (player.begin()[stop] == answer.begin()[stop]) {
                return comparison_outcome{.result = verdict::right,
                                          .step = steps + 1,
                                          .player = {.offset = player.offset() + stop, .held = held_kind::line_end},
                                          .answer = {.offset = answer.offset() + stop, .held = held_kind::line_end}};
            }
            player.consume(stop);
            answer.consume(stop);
        }
        if (const std::optional<comparison_outcome> outcome = compare_staged<Rule, Level>(player, answer, steps)) {
            return *outcome;
        }
    }
}

// The kernel table's body: the loop compiled whole at each level, so that the kernels inline
// into it. The parts between the loop and the kernels are always inlined as well: clang's
// flatten inlines only the calls written in the entry itself, and a part left out of line would
// be compiled without the entry's instructions and call every kernel.
template <class Rule, step_count Count>
struct text_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static comparison_outcome run(input_stream& player, input_stream& answer)
    {
        return compare_text_at<Rule, Count, Level>(player, answer);
    }
};

} // namespace text_detail

// The comparison loop shared by the four text checkers: repeats comparison steps until one
// decides, with the kernels of the level chosen for this processor.
template <class Rule, step_count Count = step_count::kept>
comparison_outcome compare_text(input_stream& player, input_stream& answer)
{
    return simd::chosen_entry<text_detail::text_kernel<Rule, Count>,
                              comparison_outcome(input_stream&, input_stream&)>()(player, answer);
}

// A text rule as the core's list names it.
template <class Rule>
struct text_comparison {
    // A newline that ends a line ends the comparison: nothing after the first one is read.
    static constexpr rule_scope scope =
        roles_of<Rule>()['\n'] == byte_role::line_end ? rule_scope::first_line : rule_scope::whole_file;

    template <step_count Count>
    static comparison_outcome compare(input_stream& player, input_stream& answer)
    {
        return compare_text<Rule, Count>(player, answer);
    }
};
