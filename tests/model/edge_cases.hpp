#pragma once

// The edge cases of every checker in one table: a pair of player's output and standard answer,
// the verdict each rule named in the row gives it and, where the row is about it, the deciding
// step, and why. The same rows check the model, the real rules at every kernel level (in
// text_rules_test and number_rules_test) and seed the fuzzers.

#include "core/rules.hpp"
#include "model/checker_model.hpp"
#include "model/token_model.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace checker_model {

// What one rule gives for a row's pair. A step of 0 leaves the deciding step unchecked.
struct rule_verdict {
    rule_id rule;
    verdict expected;
    std::uint64_t step = 0;
};

struct edge_row {
    std::vector<rule_verdict> verdicts;
    std::string player;
    std::string answer;
    std::string why;
};

// Every row of the table, each pair with the verdicts that the rules it names give it.
const std::vector<edge_row>& edge_table();

// The real-number rows, kept out of the edge table: the front-ends' reports of a number pair add
// its errors, which the lines that their tests expect of the table's rows do not hold.
const std::vector<edge_row>& real_number_table();

// The rows of the table that name `rule`, with that rule's expectation.
struct rule_row {
    const edge_row& row;
    rule_verdict expectation;
};

std::vector<rule_row> edge_rows_of(rule_id rule);

// The table by checker, as the front-end tests read it.
struct edge_case {
    std::string player;
    std::string answer;
    verdict expected;
};

struct checker_cases {
    std::string checker;
    std::vector<edge_case> cases;
};

std::vector<checker_cases> edge_case_tables();

// The model's rule for a checker, by the checker's name.
using model_rule = comparison_outcome (*)(const std::string&, const std::string&);

model_rule model_rule_of(const std::string& checker);
model_rule model_rule_of(rule_id rule);

} // namespace checker_model
