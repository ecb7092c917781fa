/*
 * Maps a rule chosen at run time to its compiled compare_by instance: the rule list expands into
 * one case per rule.
 */
#include "comparisons/any_rule.hpp"

comparison_outcome compare_by_rule(rule_id rule, input_stream& player, input_stream& answer, step_count count)
{
    switch (rule) {
#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    case rule_id::name:                                                                                                \
        return count == step_count::kept ? compare_by<rule_id::name, step_count::kept>(player, answer)                 \
                                         : compare_by<rule_id::name, step_count::skipped>(player, answer);
#include "core/rules.def"
#undef CHECKER_RULE
    }
    // A value outside the list lands here; the default outcome is differs at step 0, not right.
    return {};
}
