/*
 * Judges two whole texts and reports the verdict, the deciding step and where each side stood.
 * Each text is cut once into token spans, which a small view per side reads back as the k-th token
 * or the white space before it. One loop walks both sides with the same k and stops at the first
 * difference or at the common end, leaving the judgement of two tokens to the pair model. The
 * named rules at the end differ only in the settings they pass to that loop.
 */
#pragma once

// The plain model of the token rules, for tests only: both files split into their tokens first,
// then compared token for token, with the white space before each token (and after the last)
// compared by the rule's spacing. It shares no code with the comparison.

#include "core/outcome.hpp"
#include "model/token_pair_model.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace checker_model {

// `tokens` ignores white space altogether, `exact` compares its bytes, and `lines` compares only
// how many newlines stand before a token.
enum class model_spacing { tokens, exact, lines };

struct token_model_settings {
    model_spacing spacing = model_spacing::tokens;
    token_model::settings pair{.case_sensitive = false, .absolute = {}, .relative = {}, .integers_exact = false};
};

// The six bytes are listed, so the result does not hang on the locale as `std::isspace` does. Any
// other byte, NUL and 0xFF included, belongs to a token.
constexpr bool is_token_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Offsets into the data, with `end` one past the token's last byte.
struct token_span {
    std::size_t start;
    std::size_t end;
};

// "a  bc" gives {0, 1} and {3, 5}; empty data or nothing but white space gives no spans.
inline std::vector<token_span> tokens_of(const std::string& data)
{
    std::vector<token_span> found;
    for (std::size_t at = 0; at < data.size();) {
        if (is_token_space(data[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < data.size() && !is_token_space(data[at])) {
            ++at;
        }
        found.push_back({start, at});
    }
    return found;
}

// One side at the k-th token (counted from 0): the white space before it, and whether it has one.
struct token_side {
    // References, not copies: the text and its spans must outlive this view.
    const std::string& data;
    const std::vector<token_span>& tokens;

    [[nodiscard]] bool has(std::size_t k) const { return k < tokens.size(); }
    // Holds for k up to the number of tokens, where the run is the one after the last token. A
    // larger k would read past the spans.
    [[nodiscard]] std::size_t run_start(std::size_t k) const { return k == 0 ? 0 : tokens[k - 1].end; }
    [[nodiscard]] std::size_t run_end(std::size_t k) const { return has(k) ? tokens[k].start : data.size(); }
    [[nodiscard]] std::string_view run(std::size_t k) const
    {
        return std::string_view(data).substr(run_start(k), run_end(k) - run_start(k));
    }
    // Needs `has(k)`, unlike the run functions, which also accept the k just past the last token.
    [[nodiscard]] std::string_view token(std::size_t k) const
    {
        return std::string_view(data).substr(tokens[k].start, tokens[k].end - tokens[k].start);
    }
    [[nodiscard]] side_place token_place(std::size_t k) const
    {
        return has(k) ? side_place{tokens[k].start, held_kind::token} : side_place{data.size(), held_kind::ended};
    }
    // The place is where the run starts, not its first differing byte. An empty run has no white
    // space to point at, so the kind names what stands there instead: the next token or the end.
    [[nodiscard]] side_place run_place(std::size_t k) const
    {
        return run(k).empty() ? side_place{run_start(k), has(k) ? held_kind::token : held_kind::ended}
                              : side_place{run_start(k), held_kind::white_space};
    }
};

inline std::size_t newlines_in(std::string_view run)
{
    std::size_t count = 0;
    for (const char c : run) {
        count += c == '\n' ? 1 : 0;
    }
    return count;
}

// Each round checks in a fixed order: whether both sides have a token, the spacing before it, the
// common end, then the tokens. "1 2" against "1 3" passes k = 0 and differs at step 2, with both
// sides at the token at offset 2.
inline comparison_outcome compare_token_files(const std::string& player_output, const std::string& standard_answer,
                                              const token_model_settings& settings)
{
    const std::vector<token_span> player_tokens = tokens_of(player_output);
    const std::vector<token_span> answer_tokens = tokens_of(standard_answer);
    const token_side player{player_output, player_tokens};
    const token_side answer{standard_answer, answer_tokens};
    for (std::size_t k = 0;; ++k) {
        const std::uint64_t step = k + 1;
        // Comes before the spacing, so a surplus token is reported as token against end whatever
        // white space precedes it. From here on both sides have a k-th token or neither has.
        if (player.has(k) != answer.has(k)) {
            return {verdict::differs, step, player.token_place(k), answer.token_place(k)};
        }
        // At the end `lines` skips the check and `exact` does not: "1\n" against "1" is right by
        // lines, but by exact spacing differs at step 2.
        const bool runs_differ = settings.spacing == model_spacing::exact ? player.run(k) != answer.run(k)
                                 : settings.spacing == model_spacing::lines
                                     ? player.has(k) && newlines_in(player.run(k)) != newlines_in(answer.run(k))
                                     : false;
        if (runs_differ) {
            return {verdict::differs, step, player.run_place(k), answer.run_place(k)};
        }
        // Reaching the common end is a step of its own: n matching tokens give step n + 1, and two
        // empty texts step 1.
        if (!player.has(k)) {
            return {verdict::right, step, player.token_place(k), answer.token_place(k)};
        }
        if (token_model::judge(player.token(k), answer.token(k), settings.pair) != token_model::verdict::accepted) {
            return {verdict::differs, step, player.token_place(k), answer.token_place(k)};
        }
    }
}

inline comparison_outcome tokens(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(player_output, standard_answer, {});
}

inline comparison_outcome tokens_case_sensitive(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(
        player_output, standard_answer,
        {.pair = {.case_sensitive = true, .absolute = {}, .relative = {}, .integers_exact = false}});
}

inline comparison_outcome token_lines(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(
        player_output, standard_answer,
        {.spacing = model_spacing::lines,
         .pair = {.case_sensitive = true, .absolute = {}, .relative = {}, .integers_exact = false}});
}

// Absolute or relative tolerance, up to ASCII case otherwise.
inline token_model_settings reals_within(const std::string& tolerance)
{
    // One text serves as both tolerances, and meeting either is enough: 1e-4 allows an error of
    // 0.0001 near zero and of 0.01 against an answer of 100.
    return {.spacing = model_spacing::tokens,
            .pair = {.case_sensitive = false, .absolute = tolerance, .relative = tolerance, .integers_exact = false}};
}

inline comparison_outcome reals_1e4(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(player_output, standard_answer, reals_within("1e-4"));
}

inline comparison_outcome reals_1e6(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(player_output, standard_answer, reals_within("1e-6"));
}

inline comparison_outcome reals_1e9(const std::string& player_output, const std::string& standard_answer)
{
    return compare_token_files(player_output, standard_answer, reals_within("1e-9"));
}

} // namespace checker_model
