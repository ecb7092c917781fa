#pragma once

// Every rule chosen at run time, for the tests, fuzzers and benchmarks; each program is built for
// one rule and includes its family's header alone.
#include "comparisons/compare_by.hpp"

// Each rule's comparison is compiled once, in a source of its own that the build makes
// (comparisons/rule_instances.cpp.in), and not again in every file that judges any rule.
#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    extern template comparison_outcome compare_by<rule_id::name, step_count::kept>(input_stream&, input_stream&);      \
    extern template comparison_outcome compare_by<rule_id::name, step_count::skipped>(input_stream&, input_stream&);
#include "core/rules.def"
#undef CHECKER_RULE

comparison_outcome compare_by_rule(rule_id rule, input_stream& player, input_stream& answer,
                                   step_count count = step_count::kept);
