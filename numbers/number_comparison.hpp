#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"
#include "numbers/number_sequences.hpp"

// The first number of each side, then whether both go on alike: both end there, both hold a
// further number, or both hold further text that is not a number.
comparison_outcome compare_single_number(input_stream& player, input_stream& answer);

// The number rules as the core's list names them.
template <sequence_rule Rule>
struct sequence_comparison {
    static constexpr rule_scope scope = rule_scope::whole_file;

    template <step_count Count>
    static comparison_outcome compare(input_stream& player, input_stream& answer)
    {
        return compare_number_sequences<Rule, Count>(player, answer);
    }
};

struct single_number_comparison {
    static constexpr rule_scope scope = rule_scope::whole_file;

    // Its steps pass over nothing in bulk, so counting them costs nothing.
    template <step_count>
    static comparison_outcome compare(input_stream& player, input_stream& answer)
    {
        return compare_single_number(player, answer);
    }
};
