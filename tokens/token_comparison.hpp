#pragma once

#include "core/outcome.hpp"
#include "core/processor_features.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"
#include "tokens/token_pair.hpp"
#include "tokens/token_rule_settings.hpp"
#include "tokens/token_scan.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace token_detail {

// One side's white space from where it stands to its next token or its end.
struct skipped_space {
    bool token_follows = false;
    bool skipped_any = false;
    std::uint64_t newlines = 0;
};

inline skipped_space skip_space(input_stream& side)
{
    skipped_space skipped;
    while (side.fill()) {
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        while (position != end && is_space(*position)) {
            skipped.newlines += *position == '\n' ? 1U : 0U;
            ++position;
        }
        skipped.skipped_any = skipped.skipped_any || position != side.begin();
        side.consume_to(position);
        if (position != end) {
            skipped.token_follows = true;
            return skipped;
        }
    }
    return skipped;
}

// Where the walk over both sides stands: the tokens begun so far, whether the last byte passed
// over belongs to a token, where each side's current token or run of white space began, and
// the common prefix of the current token, kept across refills.
struct token_walk {
    std::uint64_t steps = 0;
    bool in_token = false;
    std::uint64_t player_run = 0;
    std::uint64_t answer_run = 0;
    token_prefix prefix;

    // After `count` bytes at `player`, the same on both sides under the case setting, were
    // passed over from the offsets given.
    void passed_over(const unsigned char* player, std::size_t count, std::uint64_t player_offset,
                     std::uint64_t answer_offset)
    {
        const bool last_is_space = is_space(player[count - 1]);
        std::size_t run = count - 1;
        while (run != 0 && is_space(player[run - 1]) == last_is_space) {
            --run;
        }
        if (run != 0 || last_is_space == in_token) {
            player_run = player_offset + run;
            answer_run = answer_offset + run;
            if (!last_is_space) {
                prefix.reset();
            }
        }
        if (!last_is_space) {
            prefix.feed(player + run, player + count);
        }
        in_token = !last_is_space;
    }

    void at_run_start(const input_stream& player, const input_stream& answer)
    {
        in_token = false;
        player_run = player.offset();
        answer_run = answer.offset();
        prefix.reset();
    }
};

inline side_place token_at(std::uint64_t offset, bool token)
{
    return {.offset = offset, .held = token ? held_kind::token : held_kind::ended};
}

// A side's place at a difference of white space: where its run began, or its token or end when
// the run is empty there.
inline side_place space_at(const input_stream& side, std::uint64_t run_start, bool token_follows)
{
    if (run_start < side.offset()) {
        return {.offset = run_start, .held = held_kind::white_space};
    }
    return token_at(run_start, token_follows);
}

// Decides what the white space between two tokens, or after the last ones, gives, when the two
// sides' bytes differ there or a side has ended: each side's run is read to its end. Gives the
// outcome when this decides; otherwise both sides stand at a token, the walk at the start of a
// run that has not begun.
inline std::optional<comparison_outcome> judge_between_tokens(input_stream& player, input_stream& answer,
                                                              token_walk& walk, const token_rule_settings& settings)
{
    const skipped_space from_player = skip_space(player);
    const skipped_space from_answer = skip_space(answer);
    const bool runs_differ =
        settings.spacing == token_spacing::exact
            ? from_player.skipped_any || from_answer.skipped_any
            : settings.spacing == token_spacing::lines && from_player.newlines != from_answer.newlines;
    const std::uint64_t step = walk.steps + 1;
    const auto spacing_difference = [&] {
        return comparison_outcome{.result = verdict::differs,
                                  .step = step,
                                  .player = space_at(player, walk.player_run, from_player.token_follows),
                                  .answer = space_at(answer, walk.answer_run, from_answer.token_follows)};
    };
    if (from_player.token_follows != from_answer.token_follows) {
        return comparison_outcome{.result = verdict::differs,
                                  .step = step,
                                  .player = token_at(player.offset(), from_player.token_follows),
                                  .answer = token_at(answer.offset(), from_answer.token_follows)};
    }
    if (!from_player.token_follows) {
        if (settings.spacing == token_spacing::exact && runs_differ) {
            return spacing_difference();
        }
        return comparison_outcome{.result = verdict::right,
                                  .step = step,
                                  .player = token_at(player.offset(), false),
                                  .answer = token_at(answer.offset(), false)};
    }
    if (runs_differ) {
        return spacing_difference();
    }
    walk.player_run = player.offset();
    walk.answer_run = answer.offset();
    return std::nullopt;
}

// Where both sides stand between tokens in their buffers and the bytes differ there, passes over
// the tokens that are the same bytes (under the case setting) with white space between them that
// the spacing takes for the same: tokens of a few bytes each with other spacing would otherwise
// take the slow steps one by one. Stops before the first token it cannot pass whole within the
// buffers, or whose white space counts; gives how many it passed over.
template <token_bytes Bytes>
[[gnu::always_inline]] inline std::uint64_t pass_alike_tokens(input_stream& player, input_stream& answer,
                                                              token_walk& walk, token_spacing spacing)
{
    const unsigned char* p = player.begin();
    const unsigned char* a = answer.begin();
    const unsigned char* const player_end = player.end();
    const unsigned char* const answer_end = answer.end();
    const auto same = [](unsigned from_player, unsigned from_answer) {
        return Bytes == token_bytes::exact ? from_player == from_answer : folded(from_player) == folded(from_answer);
    };
    std::uint64_t passed = 0;
    const unsigned char* player_kept = p;
    const unsigned char* answer_kept = a;
    for (;;) {
        std::uint64_t newlines = 0;
        for (; p != player_end && is_space(*p); ++p) {
            newlines += *p == '\n' ? 1U : 0U;
        }
        for (; a != answer_end && is_space(*a); ++a) {
            newlines -= *a == '\n' ? 1U : 0U;
        }
        if (p == player_end || a == answer_end || (spacing == token_spacing::lines && newlines != 0)) {
            break;
        }
        for (; p != player_end && a != answer_end && !is_space(*p) && same(*p, *a); ++p, ++a) {
        }
        if (p == player_end || a == answer_end || !is_space(*p) || !is_space(*a)) {
            break;
        }
        ++passed;
        player_kept = p;
        answer_kept = a;
    }
    if (passed != 0) {
        player.consume_to(player_kept);
        answer.consume_to(answer_kept);
        walk.steps += passed;
        walk.player_run = player.offset();
        walk.answer_run = answer.offset();
    }
    return passed;
}

// The comparison at one level: identical stretches (under the case setting) are passed over by
// the scan, which counts the tokens that begin in them; where the bytes differ, the current
// token, or the white space between tokens, is judged on its own, and the scan goes on.
template <token_bytes Bytes, step_count Count, kernel_level Level>
[[gnu::always_inline]] inline comparison_outcome compare_tokens_at(input_stream& player, input_stream& answer,
                                                                   const token_rule_settings& settings,
                                                                   token_judgement& deciding)
{
    token_walk walk;
    for (;;) {
        if (player.fill() && answer.fill()) {
            const std::size_t length = std::min(player.available(), answer.available());
            const token_stretch stretch = find_token_stretch<Level, Bytes, Count == step_count::kept>(
                player.begin(), answer.begin(), length, !walk.in_token);
            walk.steps += stretch.token_starts;
            if (stretch.stop != 0) {
                walk.passed_over(player.begin(), stretch.stop, player.offset(), answer.offset());
                player.consume(stretch.stop);
                answer.consume(stretch.stop);
            }
            if (stretch.stop == length) {
                continue;
            }
        }
        if (walk.in_token) {
            deciding = judge_token_pair(walk.prefix, player, answer, settings.pair);
            if (deciding.difference != token_difference::none) {
                return comparison_outcome{.result = verdict::differs,
                                          .step = walk.steps,
                                          .player = {.offset = walk.player_run, .held = held_kind::token},
                                          .answer = {.offset = walk.answer_run, .held = held_kind::token}};
            }
            walk.at_run_start(player, answer);
            continue;
        }
        if (settings.spacing != token_spacing::exact && player.fill() && answer.fill() &&
            pass_alike_tokens<Bytes>(player, answer, walk, settings.spacing) != 0) {
            continue;
        }
        const std::uint64_t player_before = player.offset();
        const std::uint64_t answer_before = answer.offset();
        if (const std::optional<comparison_outcome> outcome = judge_between_tokens(player, answer, walk, settings)) {
            return *outcome;
        }
        if (player.offset() == player_before && answer.offset() == answer_before) {
            // Two tokens that begin with different bytes: judged here, since the scan would stop
            // at once.
            ++walk.steps;
            deciding = judge_token_pair(token_prefix{}, player, answer, settings.pair);
            if (deciding.difference != token_difference::none) {
                return comparison_outcome{.result = verdict::differs,
                                          .step = walk.steps,
                                          .player = {.offset = player_before, .held = held_kind::token},
                                          .answer = {.offset = answer_before, .held = held_kind::token}};
            }
            walk.at_run_start(player, answer);
        }
    }
}

// The loop once for each level and byte comparison, each compiled whole for its instructions.
template <token_bytes Bytes, step_count Count>
[[gnu::flatten]] comparison_outcome compare_tokens_plain(input_stream& player, input_stream& answer,
                                                         const token_rule_settings& settings, token_judgement& deciding)
{
    return compare_tokens_at<Bytes, Count, kernel_level::plain>(player, answer, settings, deciding);
}

#if defined(__x86_64__)
template <token_bytes Bytes, step_count Count>
[[gnu::flatten]] comparison_outcome compare_tokens_sse2(input_stream& player, input_stream& answer,
                                                        const token_rule_settings& settings, token_judgement& deciding)
{
    return compare_tokens_at<Bytes, Count, kernel_level::sse2>(player, answer, settings, deciding);
}

template <token_bytes Bytes, step_count Count>
[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::flatten]] comparison_outcome
compare_tokens_avx2(input_stream& player, input_stream& answer, const token_rule_settings& settings,
                    token_judgement& deciding)
{
    return compare_tokens_at<Bytes, Count, kernel_level::avx2>(player, answer, settings, deciding);
}
#endif

#if defined(__aarch64__)
template <token_bytes Bytes, step_count Count>
[[gnu::flatten]] comparison_outcome compare_tokens_neon(input_stream& player, input_stream& answer,
                                                        const token_rule_settings& settings, token_judgement& deciding)
{
    return compare_tokens_at<Bytes, Count, kernel_level::neon>(player, answer, settings, deciding);
}
#endif

using token_comparison_function = comparison_outcome (*)(input_stream&, input_stream&, const token_rule_settings&,
                                                         token_judgement&);

// The loops by level, indexed by kernel_level; SSSE3 runs SSE2's, which need no shuffle, and
// AVX-512 runs AVX2's.
template <token_bytes Bytes, step_count Count>
inline constexpr std::array<token_comparison_function, kernel_level_count> token_comparisons
{
    compare_tokens_plain<Bytes, Count>,
#if defined(__x86_64__)
        compare_tokens_sse2<Bytes, Count>, compare_tokens_sse2<Bytes, Count>, compare_tokens_avx2<Bytes, Count>,
        compare_tokens_avx2<Bytes, Count>, nullptr,
#elif defined(__aarch64__)
        nullptr, nullptr, nullptr, nullptr, compare_tokens_neon<Bytes, Count>,
#else
        nullptr, nullptr, nullptr, nullptr, nullptr,
#endif
};

} // namespace token_detail

// Compares the two sides' tokens one for one under `settings`, with the kernels of the level
// chosen for this processor. The deciding step is the ordinal of the deciding token (or of the
// token whose absence, or the white space before which, decided). `deciding` gets the judgement of
// the last pair judged on its own: where a pair decided, that pair's.
template <step_count Count = step_count::kept>
comparison_outcome compare_tokens(input_stream& player, input_stream& answer, const token_rule_settings& settings,
                                  token_judgement& deciding)
{
    using namespace token_detail;
    const auto level = static_cast<std::size_t>(chosen_kernel_level());
    if (settings.pair.case_sensitive) {
        return token_comparisons<token_bytes::exact, Count>[level](player, answer, settings, deciding);
    }
    return token_comparisons<token_bytes::case_folded, Count>[level](player, answer, settings, deciding);
}

template <step_count Count = step_count::kept>
comparison_outcome compare_tokens(input_stream& player, input_stream& answer, const token_rule_settings& settings)
{
    token_judgement unused;
    return compare_tokens<Count>(player, answer, settings, unused);
}

// The text of a token rule's fixed settings, as a template argument: the arguments that
// chk_tokens_icpc takes, separated by spaces.
template <std::size_t Size>
struct token_settings_text {
    char text[Size];

    constexpr token_settings_text(const char (&given)[Size]) // NOLINT(google-explicit-constructor)
    {
        std::copy(given, given + Size, text);
    }
    [[nodiscard]] constexpr std::string_view view() const { return {text, Size - 1}; }
};

// A token rule as the core's list names it: its fixed settings, parsed at each comparison.
template <token_settings_text Settings>
struct token_comparison {
    static constexpr rule_scope scope = rule_scope::whole_file;
    static constexpr std::string_view settings_text = Settings.view();

    template <step_count Count>
    static comparison_outcome compare(input_stream& player, input_stream& answer)
    {
        return compare_tokens<Count>(player, answer, *parse_token_settings_text(settings_text).settings);
    }
};
