#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"

// The type whose compare<step_count>(player, answer) judges a rule, as its line in core/rules.def
// names it. Only the header of the rule's family (comparisons/<family>_rules.hpp) defines it, so
// that a program takes in the reading code of its own family and no other.
template <rule_id Rule>
struct comparison_of;

// Compares the player's output with the standard answer by one rule, read forward from the two
// streams as far as the verdict needs. Writes nothing and never ends the process: the
// front-ends turn the outcome into their judge's files and exit status.
template <rule_id Rule, step_count Count = step_count::kept>
comparison_outcome compare_by(input_stream& player, input_stream& answer)
{
    return comparison_of<Rule>::type::template compare<Count>(player, answer);
}

// A family's header expands the list through comparisons/family_rules.def with each family's
// CHECKER_FAMILY_<family>(name, scope, comparison) defined as one of these: its own rules are
// defined, with the list's scope of each held to the one its comparison has, and the others'
// passed over, whose comparisons it does not declare.
#define CHECKER_RULE_OF_THE_FAMILY(name, listed_scope, comparison)                                                     \
    template <>                                                                                                        \
    struct comparison_of<rule_id::name> {                                                                              \
        using type = comparison;                                                                                       \
    };                                                                                                                 \
    static_assert(comparison::scope == rule_scope::listed_scope, "the scope of " #name " in the list");
#define CHECKER_RULE_OF_ANOTHER_FAMILY(name, listed_scope, comparison)
