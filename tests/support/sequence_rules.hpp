#pragma once

#include "comparisons/any_rule.hpp"
#include "numbers/number_sequences.hpp"

// The program's rule that steps by a sequence rule, so that the tests that go through every
// sequence rule and step count reach each comparison compiled once, in any_rule.
inline rule_id rule_of(sequence_rule rule)
{
    switch (rule) {
    case sequence_rule::grid:
        return rule_id::grid_numbers;
    case sequence_rule::column:
        return rule_id::column_numbers;
    case sequence_rule::row:
        return rule_id::row_numbers;
    }
    return rule_id::grid_numbers;
}

inline comparison_outcome compare_by_sequence_rule(sequence_rule rule, step_count count, input_stream& player,
                                                   input_stream& answer)
{
    return compare_by_rule(rule_of(rule), player, answer, count);
}
