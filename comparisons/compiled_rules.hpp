#pragma once

// Every rule's comparison, compiled once in a source of its own that the build makes
// (comparisons/rule_instances.cpp.in), and not again in each file that calls it: the programs the
// build makes and compare_by_rule link those instances.
#include "comparisons/compare_by.hpp"

#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    extern template comparison_outcome compare_by<rule_id::name, step_count::kept>(input_stream&, input_stream&);      \
    extern template comparison_outcome compare_by<rule_id::name, step_count::skipped>(input_stream&, input_stream&);
#include "core/rules.def"
#undef CHECKER_RULE
