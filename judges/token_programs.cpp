#include "judges/token_programs.hpp"

#include "judges/check.hpp"
#include "judges/frontends.hpp"
#include "judges/report.hpp"
#include "tokens/token_comparison.hpp"
#include "written_files/written_file.hpp"

#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The settings of the one check a program makes, fixed before the comparison starts, and the
// judgement of the pair that decided it, for the report.
token_rule_settings program_settings;
token_judgement deciding_pair;

comparison_outcome compare_by_program_settings(input_stream& player, input_stream& answer)
{
    return compare_tokens<step_count::kept>(player, answer, program_settings, deciding_pair);
}

// "absolute error 0.1 > 1e-06": an error and the tolerance it broke.
std::string broken_tolerance(std::string_view kind, const decimal_estimate& error, const decimal_tolerance& tolerance)
{
    std::string text(kind);
    text += " error ";
    text += format_estimate(error).view();
    text += " > ";
    text += format_estimate(estimate_of(tolerance)).view();
    return text;
}

// What the deciding pair of tokens came to, where it is more than two texts that differ.
std::string deciding_pair_words(const comparison_outcome& outcome)
{
    if (outcome.player.held != held_kind::token || outcome.answer.held != held_kind::token) {
        return {};
    }
    switch (deciding_pair.difference) {
    case token_difference::not_a_number:
        return "a number expected";
    case token_difference::integers_differ:
        return "integers compared exactly";
    case token_difference::outside_tolerance: {
        std::string text;
        if (deciding_pair.absolute_broken) {
            text = broken_tolerance("absolute", deciding_pair.absolute_error, *program_settings.pair.absolute);
        }
        if (deciding_pair.relative_broken) {
            text += text.empty() ? "" : ", ";
            text += broken_tolerance("relative", deciding_pair.relative_error, *program_settings.pair.relative);
        }
        return text;
    }
    case token_difference::none:
    case token_difference::strings_differ:
        break;
    }
    return {};
}

// Takes the settings that `words` give; returns why they are wrong, or an empty text.
std::string settings_refusal(const std::vector<std::string_view>& words)
{
    const parsed_token_settings parsed = parse_token_arguments(words);
    if (!parsed.settings) {
        return "Wrong settings: " + parsed.error;
    }
    program_settings = *parsed.settings;
    set_token_difference_words(deciding_pair_words);
    return {};
}

// The same, false with a FAIL line on standard error when they are wrong.
bool take_settings(const std::vector<std::string_view>& words)
{
    const std::string refusal = settings_refusal(words);
    if (!refusal.empty()) {
        write_whole(STDERR_FILENO, "FAIL " + refusal + "\n");
        return false;
    }
    return true;
}

// The settings built into the ICPC validator, which its arguments add to.
std::string_view validator_fixed_settings;

std::string take_validator_arguments(std::span<char* const> arguments)
{
    std::vector<std::string_view> words = token_setting_words(validator_fixed_settings);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return settings_refusal(words);
}

} // namespace

int run_token_icpc_validator(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings)
{
    validator_fixed_settings = fixed_settings;
    return run_icpc_validator(argc, argv, rule, compare_by_program_settings, take_validator_arguments);
}

int run_token_testlib_checker(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings)
{
    constexpr int fail = 3;
    return take_settings(token_setting_words(fixed_settings))
               ? run_testlib_checker(argc, argv, rule, compare_by_program_settings)
               : fail;
}

int run_token_cms_checker(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings)
{
    constexpr int failed = 1;
    return take_settings(token_setting_words(fixed_settings))
               ? run_cms_checker(argc, argv, rule, compare_by_program_settings)
               : failed;
}
