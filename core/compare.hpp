#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"
#include "numbers/number_comparison.hpp"
#include "text/comparison.hpp"
#include "tokens/token_comparison.hpp"

template <rule_id>
inline constexpr bool always_false = false;

// Compares the player's output with the standard answer by one rule, read forward from the two
// streams as far as the verdict needs. Writes nothing and never ends the process: the
// front-ends turn the outcome into their judge's files and exit status.
template <rule_id Rule, step_count Count = step_count::kept>
comparison_outcome compare_by(input_stream& player, input_stream& answer)
{
#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    if constexpr (Rule == rule_id::name) {                                                                             \
        return comparison::template compare<Count>(player, answer);                                                    \
    } else
#include "core/rules.def"
#undef CHECKER_RULE
    {
        static_assert(always_false<Rule>, "a rule without a comparison");
    }
}

// The list's scope of each rule is the one its comparison has.
#define CHECKER_RULE(name, family, listed_scope, comparison)                                                           \
    static_assert(comparison::scope == rule_scope::listed_scope, "the scope of " #name " in the list");
#include "core/rules.def"
#undef CHECKER_RULE

// The same, for a rule chosen at run time (tests and fuzzers; each program is built for one).
inline comparison_outcome compare_by_rule(rule_id rule, input_stream& player, input_stream& answer,
                                          step_count count = step_count::kept)
{
    switch (rule) {
#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    case rule_id::name:                                                                                                \
        return count == step_count::kept ? compare_by<rule_id::name, step_count::kept>(player, answer)                 \
                                         : compare_by<rule_id::name, step_count::skipped>(player, answer);
#include "core/rules.def"
#undef CHECKER_RULE
    }
    return {};
}
