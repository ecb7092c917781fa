// The token rules' comparison on the edge table at every kernel level, and on what the table
// cannot hold: the settings no fixed rule has, tokens and runs of white space across buffers,
// and the common prefix of a token that runs across refills.

#include "model/token_model.hpp"
#include "support/edge_table_checks.hpp"
#include "support/outcome_text.hpp"
#include "support/token_settings.hpp"
#include "tokens/token_comparison.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(TokenRules, GiveTheVerdictAndStepOfEveryEdgeCase)
{
    expect_edge_table_outcomes(rule_family::token);
}

} // namespace

namespace {

std::vector<std::string> all_strings_up_to(std::size_t length, const std::string& alphabet)
{
    std::vector<std::string> strings{""};
    for (std::size_t from = 0; from < strings.size(); ++from) {
        if (strings[from].size() < length) {
            for (const char c : alphabet) {
                strings.push_back(strings[from] + c);
            }
        }
    }
    return strings;
}

comparison_outcome judged(const std::string& player_output, const std::string& standard_answer,
                          const token_rule_settings& settings, const std::vector<std::size_t>& blocks,
                          std::size_t buffer)
{
    memory_source player_source(player_output, blocks);
    memory_source answer_source(standard_answer, blocks);
    input_stream player(player_source, buffer);
    input_stream answer(answer_source, buffer);
    return compare_tokens(player, answer, settings);
}

// Every pair of short strings over letters of both cases, digits, a point and the white space the
// spacings tell apart, under every setting and at every level: one byte a block, and behind
// shared prefixes that take the scan's rounds and end inside a token or a run of white space, in
// buffers small enough to be replaced inside them.
TEST(TokenRules, AgreeWithTheModelOnEveryShortPairUnderEverySetting)
{
    const std::vector<std::string> strings = all_strings_up_to(2, "aA1. \n\r");
    std::string words;
    while (words.size() < 150) {
        words += "Ab 12\t3.5 \r\n x ";
    }
    const std::vector<std::string> prefixes{"", words, words + "tok", words + " \n ", std::string(200, 'q')};
    at_every_kernel_level([&](kernel_level level) {
        for (const token_setting_pair& setting : every_token_setting()) {
            for (const std::string& prefix : prefixes) {
                for (const std::string& player_tail : strings) {
                    for (const std::string& answer_tail : strings) {
                        const std::string player = prefix + player_tail;
                        const std::string answer = prefix + answer_tail;
                        const comparison_outcome expected =
                            checker_model::compare_token_files(player, answer, setting.model);
                        const std::vector<std::size_t> blocks =
                            prefix.empty() ? std::vector<std::size_t>{1} : std::vector<std::size_t>{};
                        const std::size_t buffer = prefix.empty() ? 4096 : 37;
                        EXPECT_EQ(described(judged(player, answer, setting.real, blocks, buffer)), described(expected))
                            << setting.name << ", " << name_of(level) << ": " << quoted_bytes(player) << " against "
                            << quoted_bytes(answer);
                    }
                }
            }
        }
    });
}

} // namespace

namespace {

// Long tokens that differ far after their start, in buffers far smaller than their common prefix:
// the prefix fed across refills must give the verdict and the places that the whole tokens give.
TEST(TokenRules, JudgeTokensThatDifferAfterACommonPrefixAcrossRefills)
{
    const std::string zeros(300, '0');
    const std::string threes(300, '3');
    struct long_case {
        std::string player;
        std::string answer;
        std::string why;
    };
    const std::vector<long_case> cases{
        {"x 1." + zeros + "1\n", "x 1\n", "a long fraction within the tolerance"},
        {"x 0." + threes + "4\n", "x 0." + threes + " y\n", "a common prefix of 302 digits"},
        {"1" + zeros + " 2", "1" + zeros.substr(1) + "1 2", "a whole number off by one in 301 digits"},
        {"1" + zeros + "e-300", "1" + zeros + "e-299", "exponents after a long mantissa"},
        {"ab" + zeros + "x", "ab" + zeros + "y", "text that differs at its end"},
        {"-" + threes, "-" + threes + "3", "a number one digit longer"},
    };
    at_every_kernel_level([&](kernel_level level) {
        for (const token_setting_pair& setting : every_token_setting()) {
            for (const long_case& each : cases) {
                const comparison_outcome expected =
                    checker_model::compare_token_files(each.player, each.answer, setting.model);
                for (const std::size_t buffer : {16U, 64U, 100U}) {
                    EXPECT_EQ(described(judged(each.player, each.answer, setting.real, {}, buffer)),
                              described(expected))
                        << each.why << ", " << setting.name << ", buffer " << buffer << ", " << name_of(level);
                }
            }
        }
    });
}

} // namespace
