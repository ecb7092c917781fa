#include "numbers/number_comparison.hpp"

#include "frame/frame.hpp"
#include "numbers/number_read.hpp"
#include "numbers/number_text_scan.hpp"

#include <algorithm>

namespace {

using number_detail::is_digit;
using number_detail::is_sign;

enum class identical_steps { none, passed_over, stand_still };

// Where both sides' next bytes are the same, both take the same number steps through them and
// every such step passes. Moves both sides to the start of the last number that begins in
// that stretch, whose number read then follows as usual, reads the rest of it wherever it
// ends and sets both values. When the
// stretch reaches a byte that is not number text, both sides will stand still at that same
// byte, and nothing after it is ever read.
identical_steps pass_over_identical_steps(input_stream& player, input_stream& answer)
{
    const std::size_t length = std::min(player.available(), answer.available());
    const unsigned char* const bytes = player.begin();
    if (length == 0 || *bytes != *answer.begin()) {
        return identical_steps::none;
    }
    const std::size_t stop = find_number_text_stop(bytes, answer.begin(), length);
    if (stop != length && bytes[stop] == answer.begin()[stop]) {
        return identical_steps::stand_still;
    }
    std::size_t index = stop;
    while (index != 0 && !is_digit(bytes[index - 1])) {
        --index;
    }
    while (index != 0 && is_digit(bytes[index - 1])) {
        --index;
    }
    if (index != 0 && is_sign(bytes[index - 1])) {
        --index;
    }
    if (index == 0) {
        return identical_steps::none;
    }
    player.consume(index);
    answer.consume(index);
    return identical_steps::passed_over;
}

// Looking for identical bytes is cheap, but on sides that differ at every step it never pays;
// after each miss in a row the next look waits about twice as many steps.
class pass_over_schedule {
public:
    bool due()
    {
        if (wait_ == 0) {
            return true;
        }
        --wait_;
        return false;
    }

    void record(identical_steps steps)
    {
        gap_ = steps == identical_steps::passed_over ? 0 : std::min(2 * gap_ + 1, longest_gap);
        wait_ = gap_;
    }

private:
    static constexpr unsigned longest_gap = 1023;
    unsigned gap_ = 0;
    unsigned wait_ = 0;
};

template <sequence_rule Rule>
number_verdict compare_sequences(input_stream& player, input_stream& answer)
{
    number_value player_value = sentinel_value;
    number_value answer_value = sentinel_value;
    pass_over_schedule schedule;
    for (;;) {
        if (schedule.due()) {
            const identical_steps steps = pass_over_identical_steps(player, answer);
            if (steps == identical_steps::stand_still) {
                return number_verdict::right;
            }
            schedule.record(steps);
        }
        if constexpr (Rule != sequence_rule::row) {
            player_value = sentinel_value;
            answer_value = sentinel_value;
        }
        const number_read player_read = read_number(player, player_value);
        const number_read answer_read = read_number(answer, answer_value);
        if constexpr (Rule == sequence_rule::grid) {
            if (player_read.result != answer_read.result && player_read.result != -1) {
                return number_verdict::differs;
            }
        }
        if (player_value != answer_value) {
            return number_verdict::differs;
        }
        if (player.ended() && answer.ended()) {
            return number_verdict::right;
        }
        if (!player_read.advanced && !answer_read.advanced) {
            // Every later step would repeat this one. Either both sides stand at text that is
            // not a number (results 0 and 0), or one does and the other has ended.
            return player_read.result == answer_read.result ? number_verdict::right : number_verdict::differs;
        }
    }
}

} // namespace

number_verdict compare_number_sequences(sequence_rule rule, input_stream& player, input_stream& answer)
{
    switch (rule) {
    case sequence_rule::grid:
        return compare_sequences<sequence_rule::grid>(player, answer);
    case sequence_rule::column:
        return compare_sequences<sequence_rule::column>(player, answer);
    case sequence_rule::row:
        return compare_sequences<sequence_rule::row>(player, answer);
    }
    return number_verdict::differs;
}

number_verdict compare_single_number(input_stream& player, input_stream& answer)
{
    number_value player_value = sentinel_value;
    number_value answer_value = sentinel_value;
    read_number(player, player_value);
    read_number(answer, answer_value);
    if (player_value != answer_value) {
        return number_verdict::differs;
    }
    const int player_result = read_number(player, player_value).result;
    const int answer_result = read_number(answer, answer_value).result;
    return player_result == answer_result ? number_verdict::right : number_verdict::differs;
}

void report_number_verdict(number_verdict verdict)
{
    if (verdict == number_verdict::right) {
        output("Right output!!!", 10);
    }
    output("Player's number differs with the answer!", 0);
}
