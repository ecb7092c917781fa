#pragma once

#include "frame/input_stream.hpp"
#include "text/in_step_scan.hpp"
#include "text/reading_rules.hpp"
#include "text/staged_characters.hpp"

#include <algorithm>
#include <optional>

enum class text_verdict { right, differs };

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
// verdict when one falls, or nothing once the stretch has been matched; both sides then
// stand just after the same number of steps.
template <class Rule>
std::optional<text_verdict> compare_staged(input_stream& player, input_stream& answer)
{
    staged_characters<Rule> player_characters;
    staged_characters<Rule> answer_characters;
    player_characters.stage(player, staged_characters<Rule>::capacity);
    do {
        answer_characters.stage(answer, player_characters.remaining());
        const std::size_t count = answer_characters.remaining();
        constexpr line_end_bytes no_line_ends{.newline = false, .high_bytes = false};
        if (find_in_step_stop<no_line_ends>(player_characters.next(), answer_characters.next(), count) != count) {
            return text_verdict::differs;
        }
        if (answer_characters.ends_line()) {
            return text_verdict::right;
        }
        player_characters.drop(count);
    } while (player_characters.remaining() != 0);
    return std::nullopt;
}

} // namespace text_detail

// The comparison loop shared by the four text checkers: repeats comparison steps until one
// decides. While both sides hold the same bytes, they would take the same steps, so such a
// run is passed over in bulk up to its first line end (which then ends both sides alike).
// Where the bytes differ, the steps go on over staged characters until the sides hold the
// same bytes again.
template <class Rule>
text_verdict compare_text(input_stream& player, input_stream& answer)
{
    using namespace text_detail;
    constexpr line_end_bytes line_ends = line_ends_of<Rule>();
    for (;;) {
        if (player.fill() && answer.fill()) {
            const std::size_t length = std::min(player.available(), answer.available());
            const std::size_t stop = find_in_step_stop<line_ends>(player.begin(), answer.begin(), length);
            if (stop == length) {
                player.consume(length);
                answer.consume(length);
                continue;
            }
            if (player.begin()[stop] == answer.begin()[stop]) {
                return text_verdict::right;
            }
            player.consume(stop);
            answer.consume(stop);
        }
        if (const std::optional<text_verdict> verdict = compare_staged<Rule>(player, answer)) {
            return *verdict;
        }
    }
}

// Hands the verdict of a text comparison to output(); never returns.
[[noreturn]] void report_text_verdict(text_verdict verdict);

template <class Rule>
[[noreturn]] void run_comparison_loop(input_stream& player, input_stream& answer)
{
    report_text_verdict(compare_text<Rule>(player, answer));
}
