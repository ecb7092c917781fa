#pragma once

// Every rule chosen at run time, for the tests, fuzzers and benchmarks.
#include "comparisons/compiled_rules.hpp"

comparison_outcome compare_by_rule(rule_id rule, input_stream& player, input_stream& answer,
                                   step_count count = step_count::kept);
