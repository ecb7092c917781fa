#pragma once

// compare_by for the text rules of core/rules.def.
#include "comparisons/compare_by.hpp"
#include "text/comparison.hpp"
#include "text/reading_rules.hpp"

#define CHECKER_FAMILY_text CHECKER_RULE_OF_THE_FAMILY
#define CHECKER_FAMILY_number CHECKER_RULE_OF_ANOTHER_FAMILY
#define CHECKER_FAMILY_token CHECKER_RULE_OF_ANOTHER_FAMILY
#include "comparisons/family_rules.def"
