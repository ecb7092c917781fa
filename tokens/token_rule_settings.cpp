/*
 * Turns a token rule's arguments, given as a list of words or as one text split at spaces, into
 * settings that start from the defaults. The first word that can't be taken ends the parse, and
 * the result then holds an error and no settings.
 */
#include "tokens/token_rule_settings.hpp"

#include <algorithm>

namespace {

// Words of our own for what the validator flags lack; the quarn_ prefix keeps them apart from
// any flag a package format may add.
constexpr std::string_view lines_word = "quarn_lines";
constexpr std::string_view integers_exact_word = "quarn_integers_exact";

parsed_token_settings wrong(std::string error)
{
    return {.settings = std::nullopt, .error = std::move(error)};
}

} // namespace

parsed_token_settings parse_token_arguments(std::span<const std::string_view> words)
{
    token_rule_settings settings;
    // Shared by both spacing words, so either one after the other is refused, as is a repeat.
    bool spacing_given = false;
    bool both_tolerances_given = false;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string_view word = words[index];
        if (word == "case_sensitive") {
            settings.pair.case_sensitive = true;
        } else if (word == "space_change_sensitive" || word == lines_word) {
            if (spacing_given) {
                return wrong("the spacing is given twice: " + std::string(word));
            }
            spacing_given = true;
            settings.spacing = word == lines_word ? token_spacing::lines : token_spacing::exact;
        } else if (word == integers_exact_word) {
            settings.pair.integers_exact = true;
        } else if (word == "float_absolute_tolerance" || word == "float_relative_tolerance" ||
                   word == "float_tolerance") {
            // Checked before the value is read, since ++index would otherwise run past the end of
            // the list.
            if (index + 1 == words.size()) {
                return wrong(std::string(word) + " needs a value");
            }
            const std::string_view value = words[++index];
            const std::optional<decimal_tolerance> tolerance = parse_tolerance(value);
            if (!tolerance) {
                return wrong(std::string(word) + " takes a non-negative number, not '" + std::string(value) + "'");
            }
            // float_tolerance makes both flags true, so its one value fills both tolerances.
            const bool absolute = word != "float_relative_tolerance";
            const bool relative = word != "float_absolute_tolerance";
            // An absolute and a relative tolerance may stand together, but float_tolerance after
            // either, or either after it, is refused.
            if (both_tolerances_given || (absolute && settings.pair.absolute) || (relative && settings.pair.relative)) {
                return wrong("a tolerance is given twice: " + std::string(word));
            }
            both_tolerances_given = absolute && relative;
            if (absolute) {
                settings.pair.absolute = tolerance;
            }
            if (relative) {
                settings.pair.relative = tolerance;
            }
        } else {
            return wrong("unknown argument '" + std::string(word) + "'");
        }
    }
    return {.settings = settings, .error = {}};
}

// The words are views into `text`, which must outlive them. Only a space separates, so a tab stays
// inside a word.
std::vector<std::string_view> token_setting_words(std::string_view text)
{
    std::vector<std::string_view> words;
    for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;
         start = text.find_first_not_of(' ', start)) {
        // The last word has no space after it: find gives npos, which min brings down to the size.
        // For "a  b" the words span 0 to 1 and 3 to 4, and the search from 4 then ends the loop.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

parsed_token_settings parse_token_settings_text(std::string_view text)
{
    return parse_token_arguments(token_setting_words(text));
}
