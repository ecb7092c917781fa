// Every pair of short inputs over an alphabet that holds one byte of each class the rules tell
// apart, judged by the real comparison code and by the plain model, which must agree on the
// whole outcome: the verdict, the deciding step and where each side stood. The pairs run one
// byte per block, in whole buffers, and behind a long shared prefix that takes the bulk paths
// and their step counts; a second sweep puts pairs of edge bytes at every offset of a 64-byte
// vector behind such prefixes. Both run at every kernel level. The fuzzers search far larger
// inputs; these sweeps run with every build.

#include "comparisons/any_rule.hpp"
#include "model/edge_cases.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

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
            std::vector<comparison_outcome> long_expected;
            long_expected.reserve(prefixes.size());
            for (const std::string& prefix : prefixes) {
                long_expected.push_back(model(prefix + player_output, prefix + standard_answer));
            }
            at_every_kernel_level([&](kernel_level level) {
                for (const reader_setup& setup : setups) {
                    const comparison_outcome real = judge(rule.id, player_output, standard_answer, setup);
                    if (real != expected && ++failures <= 10) {
                        ADD_FAILURE() << program << " at " << name_of(level) << " on '" << player_output
                                      << "' against '" << standard_answer << "', buffer " << setup.buffer_size << ": "
                                      << described(real) << ", the model says " << described(expected);
                    }
                }
                for (std::size_t index = 0; index < prefixes.size(); ++index) {
                    const std::string& prefix = prefixes[index];
                    const comparison_outcome long_real =
                        judge(rule.id, prefix + player_output, prefix + standard_answer, setups[1]);
                    if (long_real != long_expected[index] && ++failures <= 10) {
                        ADD_FAILURE() << program << " at " << name_of(level) << " on '" << player_output
                                      << "' against '" << standard_answer << "' behind '" << prefix
                                      << "': " << described(long_real) << ", the model says "
                                      << described(long_expected[index]);
                    }
                }
            });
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

// The bytes of the sweep behind long prefixes: the ends of the ranges that the rules and the
// vector classifications tell apart (0x7F and 0x80, the last visible byte and the first that
// ends a verbatim line; 0x21, the first visible byte after the space), 0xFF, the white space
// that the rules treat differently (newline, carriage return, tab, space), digits at both ends
// of their range and both signs.
const std::string edge_alphabet = "\x7F\x80\xFF\n\r\t !09+-";

// The pairs of the sweep behind long prefixes: strings of up to two bytes over the alphabet (157
// of them), each with every string that has at most one byte or the same first byte, 5641
// pairs. Two two-byte strings that differ in their first byte are left out, and so are three
// bytes: 24649 or 3.5 million pairs at each of 64 offsets would take minutes.
const std::vector<std::pair<std::string, std::string>>& edge_pairs()
{
    static const std::vector<std::pair<std::string, std::string>> pairs = [] {
        const std::vector<std::string> strings = all_strings_up_to(2, edge_alphabet);
        std::vector<std::pair<std::string, std::string>> made;
        for (const std::string& player : strings) {
            for (const std::string& answer : strings) {
                if (player.size() <= 1 || answer.size() <= 1 || player[0] == answer[0]) {
                    made.emplace_back(player, answer);
                }
            }
        }
        return made;
    }();
    return pairs;
}

// The two sides' prefixes, cut to each length of the sweep: they decide nothing, and are long
// enough for the vector loops and the 64-byte windows of numbers to run before the pair. With
// the tail after the pair, those loops and windows reach past it too.
struct prefix_kind {
    const char* name;
    rule_family family;
    std::string player;
    std::string answer;
    bool reals_only = false; // for the rules of reals within a tolerance
};

std::string repeated_up_to(const std::string& piece, std::size_t length)
{
    std::string text;
    while (text.size() < length) {
        text += piece;
    }
    return text.substr(0, length);
}

constexpr std::size_t shortest_prefix = 96;
constexpr std::size_t vector_width = 64;

const std::vector<prefix_kind>& prefix_kinds()
{
    constexpr std::size_t longest = shortest_prefix + vector_width - 1;
    static const std::vector<prefix_kind> kinds = [] {
        const std::string words = repeated_up_to("ab cd\tef gh ", longest);
        const std::string numbers = repeated_up_to("12 -3 +45\n6 789 0 ", longest);
        std::string numbers_spaced_otherwise = numbers;
        std::replace(numbers_spaced_otherwise.begin(), numbers_spaced_otherwise.end(), ' ', '\n');
        // Words, integers and reals, so that every token rule passes some of them by its scan,
        // its spacing pass or its reading of reals; tabs for spaces keep the lines.
        const std::string tokens = repeated_up_to("ab 1.25 -3\nCd 4.5e1 0.125000 ", longest);
        std::string tokens_spaced_otherwise = tokens;
        std::replace(tokens_spaced_otherwise.begin(), tokens_spaced_otherwise.end(), ' ', '\t');
        // Reals as long on both sides that differ in their last decimal, within every tolerance
        // of the rules: each is passed by the shared prefix, most a block of them at a time, up
        // to the pair and on through the tail.
        const std::string reals = repeated_up_to("7.123456789012340 -0.5000000000001\n", longest);
        const std::string reals_otherwise = repeated_up_to("7.123456789012345 -0.5000000000002\n", longest);
        return std::vector<prefix_kind>{
            {"the same words", rule_family::text, words, words},
            {"the same numbers", rule_family::number, numbers, numbers},
            {"numbers spaced otherwise", rule_family::number, numbers, numbers_spaced_otherwise},
            {"the same tokens", rule_family::token, tokens, tokens},
            {"tokens spaced otherwise", rule_family::token, tokens, tokens_spaced_otherwise},
            {"reals that differ in their last decimal", rule_family::token, reals, reals_otherwise, true},
        };
    }();
    return kinds;
}

// After a space, so that the tail starts a new word or number whatever the pair ends with.
std::string after_a_space(const std::string& text)
{
    std::string spaced(1, ' ');
    spaced += text;
    return spaced;
}

// For tokens, longer than the two blocks that the pass over reals reads from the separator
// before the pair.
const std::string& shared_tail(rule_family family)
{
    static const std::string words = after_a_space(repeated_up_to("ab cd\tef gh ", 100));
    static const std::string numbers = after_a_space(repeated_up_to("1 22 -3 +4\n", 100));
    static const std::string tokens = after_a_space(repeated_up_to("1 22 -3 +4\n", 140));
    return family == rule_family::text ? words : family == rule_family::token ? tokens : numbers;
}

// One rule and a quarter of the offsets, so that the sweep spreads over parallel test runs.
constexpr std::size_t offsets_per_run = vector_width / 4;
using sweep_part = std::tuple<rule_info, std::size_t>;

class ModelDifferentialBehindPrefixes : public testing::TestWithParam<sweep_part> {};

// Judges every pair of the sweep between the two prefixes and the tail, at every kernel level and
// by the model; reports the first few that disagree and adds up how many did.
void sweep_pairs_between(const rule_info& rule, const std::string& player_prefix, const std::string& answer_prefix,
                         const std::string& tail, const std::string& where, int& failures)
{
    const checker_model::model_rule model = checker_model::model_rule_of(rule.id);
    for (const std::pair<std::string, std::string>& pair_of : edge_pairs()) {
        const std::string player_output = player_prefix + pair_of.first + tail;
        const std::string standard_answer = answer_prefix + pair_of.second + tail;
        const comparison_outcome expected = model(player_output, standard_answer);
        at_every_kernel_level([&](kernel_level level) {
            const comparison_outcome real = judge(rule.id, player_output, standard_answer, {{}, 4096});
            if (real != expected && ++failures <= 10) {
                ADD_FAILURE() << program_name(rule) << " at " << name_of(level) << " on " << quoted_bytes(pair_of.first)
                              << " against " << quoted_bytes(pair_of.second) << " " << where << ": " << described(real)
                              << ", the model says " << described(expected);
            }
        });
    }
}

// Every pair of the sweep, behind every prefix length from 96 to 159 (so that the pair's first
// byte falls on every offset of a 64-byte vector), at the end of the data and before a shared
// tail, judged at every kernel level and by the model.
TEST_P(ModelDifferentialBehindPrefixes, AgreeOnEveryPairAtEveryOffsetAndLevel)
{
    const rule_info& rule = std::get<0>(GetParam());
    const std::size_t first_offset = std::get<1>(GetParam());
    int failures = 0;
    for (const prefix_kind& kind : prefix_kinds()) {
        if (kind.family != rule.family || (kind.reals_only && !std::string_view(rule.name).starts_with("reals"))) {
            continue;
        }
        for (std::size_t length = shortest_prefix + first_offset;
             length < shortest_prefix + first_offset + offsets_per_run; ++length) {
            for (const std::string& tail : {std::string(), shared_tail(rule.family)}) {
                const std::string where = "behind " + std::to_string(length) + " bytes of " + kind.name +
                                          (tail.empty() ? ", at the end" : ", before the tail");
                sweep_pairs_between(rule, kind.player.substr(0, length), kind.answer.substr(0, length), tail, where,
                                    failures);
            }
        }
    }
    EXPECT_EQ(failures, 0) << program_name(rule);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, ModelDifferentialBehindPrefixes,
                         testing::Combine(testing::ValuesIn(all_rules),
                                          testing::Values(0, offsets_per_run, 2 * offsets_per_run,
                                                          3 * offsets_per_run)),
                         [](const testing::TestParamInfo<sweep_part>& info) {
                             return std::string(std::get<0>(info.param).name) + "_offsets_" +
                                    std::to_string(std::get<1>(info.param)) + "_up";
                         });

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
