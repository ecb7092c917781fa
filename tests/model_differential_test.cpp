// Every pair of short inputs over an alphabet that holds one byte of each class the rules tell
// apart, judged by the real comparison code, one byte per block and in whole buffers, and by
// the plain model. The fuzzers search far larger inputs; this sweep runs with every build.

#include "model/checker_model.hpp"
#include "numbers/number_comparison.hpp"
#include "support/memory_source.hpp"
#include "text/comparison.hpp"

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

// Runs `real` on every pair under two reader setups and expects the model's verdict.
template <class Real>
void expect_model_verdicts(const std::string& alphabet, const char* name, Real real,
                           comparison_outcome (*model)(const std::string&, const std::string&))
{
    const std::vector<std::string> strings = all_strings_up_to(3, alphabet);
    const std::pair<std::vector<std::size_t>, std::size_t> setups[] = {{{1}, 2}, {{}, 4096}};
    int failures = 0;
    for (const std::string& player_output : strings) {
        for (const std::string& standard_answer : strings) {
            const verdict expected = model(player_output, standard_answer).result;
            for (const auto& [blocks, buffer_size] : setups) {
                memory_source player_source(player_output, blocks);
                memory_source answer_source(standard_answer, blocks);
                input_stream player(player_source, buffer_size);
                input_stream answer(answer_source, buffer_size);
                if (real(player, answer) != expected && ++failures <= 10) {
                    ADD_FAILURE() << name << " on '" << player_output << "' against '" << standard_answer
                                  << "', buffer " << buffer_size;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << name;
}

template <class Rule>
verdict text_rule(input_stream& player, input_stream& answer)
{
    return compare_text<Rule>(player, answer) == text_verdict::right ? verdict::right : verdict::differs;
}

template <sequence_rule Rule>
verdict sequence(input_stream& player, input_stream& answer)
{
    return compare_number_sequences(Rule, player, answer) == number_verdict::right ? verdict::right : verdict::differs;
}

verdict single(input_stream& player, input_stream& answer)
{
    return compare_single_number(player, answer) == number_verdict::right ? verdict::right : verdict::differs;
}

// Visible bytes, white space, a line end and a byte that folds to newline (0xFF, as the end of
// data does).
const std::string text_alphabet = "ab \n\xFF";
// Digits, both signs, white space and text that is not a number.
const std::string number_alphabet = "10-+ x";

TEST(ModelDifferential, TextRulesAgreeWithTheModelOnEveryShortPair)
{
    expect_model_verdicts(text_alphabet, "chk_line_verbatim", text_rule<exact_reading_rule>,
                          checker_model::line_verbatim);
    expect_model_verdicts(text_alphabet, "chk_page_verbatim", text_rule<newline_skipping_reading_rule>,
                          checker_model::page_verbatim);
    expect_model_verdicts(text_alphabet, "chk_page_visible", text_rule<visible_reading_rule>,
                          checker_model::page_visible);
    expect_model_verdicts(text_alphabet, "chk_line_visible", text_rule<visible_or_newline_reading_rule>,
                          checker_model::line_visible);
}

TEST(ModelDifferential, NumberRulesAgreeWithTheModelOnEveryShortPair)
{
    expect_model_verdicts(number_alphabet, "chk_grid_numbers", sequence<sequence_rule::grid>,
                          checker_model::grid_numbers);
    expect_model_verdicts(number_alphabet, "chk_column_numbers", sequence<sequence_rule::column>,
                          checker_model::column_numbers);
    expect_model_verdicts(number_alphabet, "chk_row_numbers", sequence<sequence_rule::row>, checker_model::row_numbers);
    expect_model_verdicts(number_alphabet, "chk_single_number", single, checker_model::single_number);
}

} // namespace
