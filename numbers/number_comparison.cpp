/*
 * Decides by the first number on each side, then by how a second read ends on each.
 */
#include "numbers/number_comparison.hpp"

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"
#include "numbers/number_sequences.hpp"

using number_sequence_detail::decided;

comparison_outcome compare_single_number(input_stream& player, input_stream& answer)
{
    // A read that finds no number leaves -1 here, so an empty side matches a written -1.
    number_value player_value = sentinel_value;
    number_value answer_value = sentinel_value;
    const step_reads first =
        number_step_reader(chosen_kernel_level(), long_keeping::none).read(player, answer, player_value, answer_value);
    if (first.long_numbers_differ || player_value != answer_value) {
        return decided(verdict::differs, 1, first.player, first.answer);
    }
    // Only the results count, not the values: "5 6" against "5 7" is right, "5 6" against "5"
    // differs.
    const number_read player_second = read_number(player, player_value);
    const number_read answer_second = read_number(answer, answer_value);
    const bool alike = player_second.result == answer_second.result;
    return decided(alike ? verdict::right : verdict::differs, 2, player_second, answer_second);
}
