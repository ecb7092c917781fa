/*
 * Expands the rule list so that number rules gain a comparison_of specialization with a scope
 * check, while text and token rules expand to nothing.
 */
#pragma once

// compare_by for the number rules of core/rules.def.
#include "comparisons/compare_by.hpp"
#include "numbers/number_comparison.hpp"

#define CHECKER_FAMILY_text(name, scope, comparison) CHECKER_RULE_OF_ANOTHER_FAMILY(name, scope, comparison)
#define CHECKER_FAMILY_number(name, scope, comparison) CHECKER_RULE_OF_THE_FAMILY(name, scope, comparison)
#define CHECKER_FAMILY_token(name, scope, comparison) CHECKER_RULE_OF_ANOTHER_FAMILY(name, scope, comparison)
#include "comparisons/family_rules.def"
