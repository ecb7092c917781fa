#pragma once

#include "tokens/token_pair.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a token rule compares the white space between tokens.
enum class token_spacing : unsigned char {
    tokens, // any run of white space equals any other; leading and trailing runs are ignored
    exact,  // every run, leading and trailing ones included, must be the same bytes on both sides
    lines,  // the tokens must stand on the same lines: each run holds as many newlines on both
            // sides, and the runs after the last tokens are ignored
};

// The pair settings of the validator with no arguments: ASCII letter case ignored, nothing else.
constexpr token_settings ascii_case_ignored()
{
    token_settings settings;
    settings.case_sensitive = false;
    return settings;
}

struct token_rule_settings {
    token_spacing spacing = token_spacing::tokens;
    token_settings pair = ascii_case_ignored();
};

// The settings that a list of arguments asks for, from the defaults (tokens only, letter case
// ignored, no tolerance), or why they are wrong.
struct parsed_token_settings {
    std::optional<token_rule_settings> settings;
    std::string error;
};

parsed_token_settings parse_token_arguments(std::span<const std::string_view> words);

// The arguments written in one text, separated by spaces.
std::vector<std::string_view> token_setting_words(std::string_view text);

// The settings that such a text asks for.
parsed_token_settings parse_token_settings_text(std::string_view text);
