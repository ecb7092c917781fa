#pragma once

#include "comparisons/any_rule.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct text_case {
    std::string player;
    std::string answer;
    verdict expected;
    const char* why;
};

// Judges every case with the given text rule at every kernel level, under every block layout and
// several buffer sizes, so that each boundary falls inside runs, before line ends and between
// the two sides' steps.
inline void expect_verdicts(rule_id rule, const std::vector<text_case>& cases)
{
    at_every_kernel_level([&](kernel_level level) {
        for (const text_case& each : cases) {
            for (const auto& layout : block_layouts()) {
                for (const std::size_t capacity : {1U, 3U, 16U, 17U, 64U, 4096U}) {
                    memory_source player_source(each.player, layout);
                    memory_source answer_source(each.answer, layout);
                    input_stream player(player_source, capacity);
                    input_stream answer(answer_source, capacity);
                    const verdict result = compare_by_rule(rule, player, answer).result;
                    EXPECT_STREQ(verdict_name(result), verdict_name(each.expected))
                        << each.why << " (" << describe_layout(layout) << ", buffer " << capacity << ", "
                        << name_of(level) << ")";
                }
            }
        }
    });
}
