#pragma once

#include "comparisons/any_rule.hpp"
#include "model/edge_cases.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <gtest/gtest.h>
#include <string>

// Judges one row with the rule's comparison under every block layout and several buffer sizes:
// the row's verdict, and its deciding step where it gives one.
inline void expect_row_outcome(const rule_info& rule, const checker_model::rule_row& each, kernel_level level)
{
    for (const auto& layout : block_layouts()) {
        for (const std::size_t capacity : {1U, 3U, 16U, 17U, 64U, 100U, 4096U}) {
            memory_source player_source(each.row.player, layout);
            memory_source answer_source(each.row.answer, layout);
            input_stream player(player_source, capacity);
            input_stream answer(answer_source, capacity);
            const comparison_outcome outcome = compare_by_rule(rule.id, player, answer);
            const std::string context = program_name(rule) + ": " + each.row.why + " (" + describe_layout(layout) +
                                        ", buffer " + std::to_string(capacity) + ", " + name_of(level) + ")";
            EXPECT_STREQ(verdict_name(outcome.result), verdict_name(each.expectation.expected)) << context;
            if (each.expectation.step != 0) {
                EXPECT_EQ(outcome.step, each.expectation.step) << context;
            }
        }
    }
}

// Judges every row of the edge table that names a rule of `family` at every kernel level.
inline void expect_edge_table_outcomes(rule_family family)
{
    at_every_kernel_level([&](kernel_level level) {
        for (const rule_info& rule : all_rules) {
            if (rule.family != family) {
                continue;
            }
            for (const checker_model::rule_row& each : checker_model::edge_rows_of(rule.id)) {
                expect_row_outcome(rule, each, level);
            }
        }
    });
}
