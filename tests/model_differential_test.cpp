// Every pair of short inputs over an alphabet that holds one byte of each class the rules tell
// apart, judged by the real comparison code and by the plain model, which must agree on the
// whole outcome: the verdict, the deciding step and where each side stood. The pairs run one
// byte per block, in whole buffers, and behind a long shared prefix that takes the bulk paths
// and their step counts. The fuzzers search far larger inputs; this sweep runs with every build.

#include "core/compare.hpp"
#include "model/edge_cases.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> all_strings_up_to(std::size_t length, const std::string& alphabet)
{
    std::vector<std::string> strings{""};
    for (std::size_t from = 0; from < strings.size(); ++from) {
        if (strings[from].size() == length) {
            continue;
        }
        for (const char c : alphabet) {
            strings.push_back(strings[from] + c);
        }
    }
    return strings;
}

struct reader_setup {
    std::vector<std::size_t> blocks;
    std::size_t buffer_size;
};

comparison_outcome judge(rule_id rule, const std::string& player_output, const std::string& standard_answer,
                         const reader_setup& setup, step_count count = step_count::kept)
{
    memory_source player_source(player_output, setup.blocks);
    memory_source answer_source(standard_answer, setup.blocks);
    input_stream player(player_source, setup.buffer_size);
    input_stream answer(answer_source, setup.buffer_size);
    return compare_by_rule(rule, player, answer, count);
}

// Visible bytes, white space, a line end and a byte that folds to newline (0xFF, as the end of
// data does).
const std::string text_alphabet = "ab \n\xFF";
// Digits, both signs, white space and text that is not a number.
const std::string number_alphabet = "10-+ x";

// Shared prefixes long enough for the vector loops and the counts they keep on the way, with no
// line end and no text that stops a number rule, so that the pair after them decides: one of
// short tokens, and one that ends inside a long token (a number that the pair may go on).
std::vector<std::string> long_prefixes(rule_family family)
{
    std::string tokens;
    while (tokens.size() < 150) {
        tokens += family == rule_family::text ? "ab cd\tef " : "12 -3 +45 6\t78 ";
    }
    std::string long_token = family == rule_family::text ? "ab " : "12 -3 ";
    while (long_token.size() < 150) {
        long_token += "1234567890";
    }
    return {tokens, long_token};
}

void expect_model_outcomes(const rule_info& rule)
{
    const std::string program = program_name(rule);
    const bool text = rule.family == rule_family::text;
    const std::vector<std::string> strings = all_strings_up_to(3, text ? text_alphabet : number_alphabet);
    const checker_model::model_rule model = checker_model::model_rule_of(program);
    const std::vector<std::string> prefixes = long_prefixes(rule.family);
    const reader_setup setups[] = {{{1}, 2}, {{}, 4096}};
    int failures = 0;
    for (const std::string& player_output : strings) {
        for (const std::string& standard_answer : strings) {
            const comparison_outcome expected = model(player_output, standard_answer);
            for (const reader_setup& setup : setups) {
                const comparison_outcome real = judge(rule.id, player_output, standard_answer, setup);
                if (real != expected && ++failures <= 10) {
                    ADD_FAILURE() << program << " on '" << player_output << "' against '" << standard_answer
                                  << "', buffer " << setup.buffer_size << ": " << described(real) << ", the model says "
                                  << described(expected);
                }
            }
            for (const std::string& prefix : prefixes) {
                const std::string long_player = prefix + player_output;
                const std::string long_answer = prefix + standard_answer;
                const comparison_outcome long_expected = model(long_player, long_answer);
                const comparison_outcome long_real = judge(rule.id, long_player, long_answer, setups[1]);
                if (long_real != long_expected && ++failures <= 10) {
                    ADD_FAILURE() << program << " on '" << player_output << "' against '" << standard_answer
                                  << "' behind '" << prefix << "': " << described(long_real) << ", the model says "
                                  << described(long_expected);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << program;
}

TEST(ModelDifferential, EveryRuleAgreesWithTheModelOnEveryShortPair)
{
    for (const rule_info& rule : all_rules) {
        expect_model_outcomes(rule);
    }
}

// The programs that report no step leave the bulk counts out; the verdict and the places must
// not change with that.
TEST(ModelDifferential, LeavingTheStepCountOutKeepsVerdictAndPlaces)
{
    for (const rule_info& rule : all_rules) {
        const std::string prefix = long_prefixes(rule.family).front();
        const std::vector<std::string> strings =
            all_strings_up_to(2, rule.family == rule_family::text ? text_alphabet : number_alphabet);
        for (const std::string& player_output : strings) {
            for (const std::string& standard_answer : strings) {
                const std::string long_player = prefix + player_output;
                const std::string long_answer = prefix + standard_answer;
                const comparison_outcome skipped =
                    judge(rule.id, long_player, long_answer, {{}, 4096}, step_count::skipped);
                const comparison_outcome kept = judge(rule.id, long_player, long_answer, {{}, 4096});
                EXPECT_EQ(described({skipped.result, 0, skipped.player, skipped.answer}),
                          described({kept.result, 0, kept.player, kept.answer}))
                    << program_name(rule) << " on '" << player_output << "' against '" << standard_answer << "'";
            }
        }
    }
}

// Long identical stretches, whose counts are kept in lanes that must be summed before they
// overflow, then a difference, an end or a stand-still near the end; in whole buffers and in
// buffers smaller than a stretch.
TEST(ModelDifferential, LongStretchesKeepTheirStepCounts)
{
    for (const rule_info& rule : all_rules) {
        const bool text = rule.family == rule_family::text;
        std::string body;
        for (unsigned token = 0; body.size() < 200000; ++token) {
            body +=
                text ? std::string(1 + token % 7, static_cast<char>('a' + token % 26)) + (token % 5 == 0 ? "\t" : " ")
                     : std::to_string(token * 7919U % 100003U) + (token % 9 == 0 ? "\r\n" : " ");
        }
        const std::string endings[][2] = {{"", ""}, {"1 2", "1 3"}, {"x", "x"}, {"ab", "a"}, {"7", "7 7"}};
        for (const auto& [player_end, answer_end] : endings) {
            const std::string player_output = body + player_end;
            const std::string standard_answer = body + answer_end;
            const comparison_outcome expected =
                checker_model::model_rule_of(program_name(rule))(player_output, standard_answer);
            for (const reader_setup& setup :
                 {reader_setup{{}, input_stream::default_capacity}, reader_setup{{}, 5000}}) {
                const comparison_outcome real = judge(rule.id, player_output, standard_answer, setup);
                EXPECT_EQ(described(real), described(expected))
                    << program_name(rule) << " ending '" << player_end << "' against '" << answer_end << "', buffer "
                    << setup.buffer_size;
            }
        }
    }
}

} // namespace
