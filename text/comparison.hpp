#pragma once

#include "frame/input_stream.hpp"
#include "text/reading_rules.hpp"
#include "text/in_step_scan.hpp"

#include <algorithm>

enum class text_verdict { right, differs };

namespace text_detail {

// The character a side contributes to one comparison step: a compared byte (0-127), or
// line_end_character for a line end, a folded byte 0x80-0xFF or the end of the data.
inline constexpr int line_end_character = -1;

template <class Rule>
inline constexpr byte_roles roles = roles_of<Rule>();

template <class Rule>
int read_character(input_stream& side)
{
    while (side.fill()) {
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        for (; position != end; ++position) {
            const byte_role role = roles<Rule>[*position];
            if (role != byte_role::passed_over) {
                side.consume_to(position + 1);
                return role == byte_role::compared ? *position : line_end_character;
            }
        }
        side.consume_to(end);
    }
    return line_end_character;
}

template <class Rule>
constexpr line_end_bytes line_ends_of()
{
    constexpr byte_roles all = roles<Rule>;
    constexpr bool high_bytes_end = all[0x80] == byte_role::line_end;
    static_assert(std::all_of(all.begin() + 0x80, all.end(),
                              [](byte_role role) { return (role == byte_role::line_end) == high_bytes_end; }),
                  "bytes 0x80-0xFF must all end a line or none");
    return line_end_bytes{.newline = all['\n'] == byte_role::line_end, .high_bytes = high_bytes_end};
}

} // namespace text_detail

// The comparison loop shared by the four text checkers: repeats comparison steps until one
// decides. While both sides hold the same bytes, they would take the same steps, so such a
// run is passed over in bulk up to its first line end (which then ends both sides alike).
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
        const int player_character = read_character<Rule>(player);
        const int answer_character = read_character<Rule>(answer);
        if (player_character != answer_character) {
            return text_verdict::differs;
        }
        if (player_character == line_end_character) {
            return text_verdict::right;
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
