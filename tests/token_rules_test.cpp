// The token rules' comparison on the edge table at every kernel level, and on what the table
// cannot hold: the settings no fixed rule has, tokens and runs of white space across buffers,
// and the common prefix of a token that runs across refills.

#include "model/token_model.hpp"
#include "support/each_kernel_level.hpp"
#include "support/edge_table_checks.hpp"
#include "support/outcome_text.hpp"
#include "support/token_settings.hpp"
#include "tokens/token_comparison.hpp"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(TokenRules, GiveTheVerdictAndStepOfEveryEdgeCase)
{
    expect_edge_table_outcomes(rule_family::token);
}

// The real-number rows, as the model judges them and at every level.
TEST(TokenRules, GiveTheVerdictAndStepOfEveryRealNumberRow)
{
    at_every_kernel_level([&](kernel_level level) {
        for (const checker_model::edge_row& row : checker_model::real_number_table()) {
            for (const checker_model::rule_verdict& each : row.verdicts) {
                const auto rule = std::find_if(all_rules.begin(), all_rules.end(),
                                               [&](const rule_info& info) { return info.id == each.rule; });
                ASSERT_NE(rule, all_rules.end());
                const comparison_outcome modelled =
                    checker_model::model_rule_of(program_name(*rule))(row.player, row.answer);
                EXPECT_STREQ(verdict_name(modelled.result), verdict_name(each.expected))
                    << program_name(*rule) << ", the model: " << row.why;
                expect_row_outcome(*rule, {.row = row, .expectation = each}, level);
            }
        }
    });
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

namespace {

// The text of the block sweep: short tokens of letters of both cases, digits and points on
// lines, more of them than a round of the pass over tokens spaced otherwise takes (two blocks),
// with a token longer than a round among them.
std::string sweep_text()
{
    return "ab C1 d.5 EfG 7 hi\nJk 0.25 L mn Op 3e1 q\nR s T Uu vV 4 w.x Yz\n5 AbC d 6.0 Ee f\nGh 7 i " +
           std::string(140, 'u') + " Vw 12 x.Y z\nAa bB 9 .5 cc D\nee F 1 g";
}

// The same tokens and lines with other white space: doubled spaces and tabs, CR LF.
std::string respaced(const std::string& text)
{
    std::string out;
    bool tab = false;
    for (const char byte : text) {
        if (byte == ' ') {
            out += tab ? "\t" : "  ";
            tab = !tab;
        } else if (byte == '\n') {
            out += " \r\n";
        } else {
            out += byte;
        }
    }
    return out + "\n";
}

bool is_letter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool is_blank(char byte)
{
    return byte == ' ' || byte == '\n';
}

// One change of the text at `at`, or nothing where it does not apply there.
struct sweep_change {
    const char* name;
    std::optional<std::string> (*apply)(std::string text, std::size_t at);
};

const std::vector<sweep_change>& sweep_changes()
{
    static const std::vector<sweep_change> changes{
        {"a byte changed",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             text[at] = is_blank(text[at]) ? 'q' : '#';
             return text;
         }},
        {"a letter's case flipped",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             if (!is_letter(text[at])) {
                 return std::nullopt;
             }
             text[at] = static_cast<char>(text[at] ^ 0x20);
             return text;
         }},
        {"a space inserted",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             text.insert(at, 1, ' ');
             return text;
         }},
        {"a space made a line feed",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             if (text[at] != ' ') {
                 return std::nullopt;
             }
             text[at] = '\n';
             return text;
         }},
        {"a line feed made a space",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             if (text[at] != '\n') {
                 return std::nullopt;
             }
             text[at] = ' ';
             return text;
         }},
        {"a token boundary moved",
         [](std::string text, std::size_t at) -> std::optional<std::string> {
             if (at == 0 || at + 1 >= text.size() || text[at] != ' ' || is_blank(text[at - 1]) ||
                 is_blank(text[at + 1])) {
                 return std::nullopt;
             }
             std::swap(text[at - 1], text[at]);
             return text;
         }},
    };
    return changes;
}

// The pass over tokens spaced otherwise, at every level: the player's text changed at each of
// its bytes in turn (so that the deciding byte falls at every offset of the blocks), against the
// same tokens respaced, whole and in buffers and pieces that end inside blocks; every outcome as
// the model's.
TEST(TokenRules, PassTokensSpacedOtherwiseAsTheModelDoesWhereverTheyDiffer)
{
    const std::string text = sweep_text();
    const std::string answer = respaced(text);
    struct reading {
        std::vector<std::size_t> blocks;
        std::size_t buffer;
    };
    const std::vector<reading> readings{{{}, 4096}, {{}, 97}, {{13, 64, 5}, 4096}};
    const std::vector<token_setting_pair> settings = every_token_setting();
    at_every_kernel_level([&](kernel_level level) {
        for (const token_setting_pair& setting : settings) {
            for (const sweep_change& change : sweep_changes()) {
                for (std::size_t at = 0; at <= text.size(); ++at) {
                    const std::optional<std::string> player =
                        at == text.size() ? std::optional<std::string>(text) : change.apply(text, at);
                    if (!player) {
                        continue;
                    }
                    const comparison_outcome expected =
                        checker_model::compare_token_files(*player, answer, setting.model);
                    for (const reading& each : readings) {
                        EXPECT_EQ(described(judged(*player, answer, setting.real, each.blocks, each.buffer)),
                                  described(expected))
                            << change.name << " at " << at << ", " << setting.name << ", buffer " << each.buffer << ", "
                            << name_of(level) << ": " << quoted_bytes(*player);
                    }
                }
            }
        }
    });
}

} // namespace

namespace {

std::string random_digits(std::mt19937& random, std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += static_cast<char>('0' + random() % 10);
    }
    return text;
}

// A real number as programs print them, at least 1 in magnitude with 7 to 12 decimals, or now
// and then in a rarer form: no integer part, an exponent, an integer, more digits than an
// integer of 64 bits holds. Gives whether a change of its last decimal stays within 1e-6.
std::pair<std::string, bool> random_real(std::mt19937& random)
{
    std::string real = random() % 3 == 0 ? "-" : "";
    switch (random() % 12) {
    case 0:
        return {real + "." + random_digits(random, 1 + random() % 12), false};
    case 1:
        return {real + random_digits(random, 1 + random() % 3) + "." + random_digits(random, 4) + "e-" +
                    random_digits(random, 1 + random() % 2),
                false};
    case 2:
        return {real + random_digits(random, 1 + random() % 21), false};
    default:
        real += static_cast<char>('1' + random() % 9);
        return {real + random_digits(random, random() % 4) + "." + random_digits(random, 7 + random() % 6), true};
    }
}

// The answer's real as an output within 1e-6 of it might give it: the same, with its last
// decimal changed, with a zero more, or with a plus sign; an integer, now and then, as a real
// within 1e-6 of it.
std::string printed_within(const std::pair<std::string, bool>& real, std::mt19937& random)
{
    std::string printed = real.first;
    switch (random() % 4) {
    case 0:
        break;
    case 1:
        if (real.second) {
            printed.back() = static_cast<char>('0' + random() % 10);
        } else if (printed.find_first_of(".e") == std::string::npos && random() % 8 == 0) {
            printed += ".0000001"; // within the tolerance, but no longer the same integer
        }
        break;
    case 2:
        if (const std::size_t exponent = printed.find('e'); exponent != std::string::npos) {
            printed.insert(exponent, 1, '0');
        } else {
            printed += printed.find('.') == std::string::npos ? ".0" : "0";
        }
        break;
    default:
        if (printed[0] != '-') {
            printed.insert(0, 1, '+');
        }
        break;
    }
    return printed;
}

// The answer's real as a wrong output gives it, one of three ways: a digit more in front, a sign
// more or a word.
std::string printed_wrong(const std::string& real, unsigned way)
{
    switch (way % 3) {
    case 0:
        return real.front() == '-' ? "-1" + real.substr(1) : "1" + real;
    case 1:
        return "-" + real;
    default:
        return "x" + real;
    }
}

// Rows of reals that differ within the tolerance in nearly every token, one byte of white space
// between them, in some rows now and then another, in half of them one wrong number: every pair
// is judged straight after the last, in buffers that cut the numbers and at every level, and
// the verdict, the step and the places must be the model's.
TEST(TokenRules, JudgeRowsOfRealsThatDifferInEveryTokenAsTheModelDoes)
{
    std::vector<token_setting_pair> settings;
    const std::pair<token_spacing, checker_model::model_spacing> spacings[] = {
        {token_spacing::tokens, checker_model::model_spacing::tokens},
        {token_spacing::exact, checker_model::model_spacing::exact},
        {token_spacing::lines, checker_model::model_spacing::lines}};
    const std::pair<const char*, const char*> tolerances[] = {{"1e-6", nullptr}, {nullptr, "1e-6"}, {"1e-3", "1e-9"}};
    for (const auto& [real_spacing, model_spacing] : spacings) {
        for (const auto& [absolute, relative] : tolerances) {
            for (const bool integers_exact : {false, true}) {
                token_setting_pair each;
                each.real.spacing = real_spacing;
                each.model.spacing = model_spacing;
                each.real.pair.integers_exact = each.model.pair.integers_exact = integers_exact;
                if (absolute != nullptr) {
                    each.real.pair.absolute = parse_tolerance(absolute);
                    each.model.pair.absolute = absolute;
                }
                if (relative != nullptr) {
                    each.real.pair.relative = parse_tolerance(relative);
                    each.model.pair.relative = relative;
                }
                each.name = std::to_string(static_cast<int>(real_spacing)) + " " + (absolute ? absolute : "-") + " " +
                            (relative ? relative : "-") + (integers_exact ? " integers" : "");
                settings.push_back(std::move(each));
            }
        }
    }
    std::mt19937 random(20261219);
    std::vector<std::pair<std::string, std::string>> files;
    for (int file = 0; file < 24; ++file) {
        const std::uint_fast32_t tokens = 400;
        const auto wrong_at = random() % (tokens + tokens); // none in half the files
        const bool other_spaces = file % 4 == 0;
        std::string player;
        std::string answer;
        for (std::uint_fast32_t token = 0; token < tokens; ++token) {
            const std::pair<std::string, bool> real = random_real(random);
            const char space = random() % 4 == 0 ? ' ' : '\n';
            answer += real.first + space;
            player += token == wrong_at ? printed_wrong(real.first, static_cast<unsigned>(random()))
                                        : printed_within(real, random);
            player += other_spaces && random() % 50 == 0 ? '\t' : space;
        }
        files.emplace_back(std::move(player), std::move(answer));
    }
    at_every_kernel_level([&](kernel_level level) {
        for (const token_setting_pair& setting : settings) {
            for (const auto& [player, answer] : files) {
                const comparison_outcome expected = checker_model::compare_token_files(player, answer, setting.model);
                for (const std::size_t buffer : {std::size_t{4096}, std::size_t{61}}) {
                    EXPECT_EQ(described(judged(player, answer, setting.real, {}, buffer)), described(expected))
                        << setting.name << ", buffer " << buffer << ", " << name_of(level);
                }
            }
        }
    });
}

} // namespace

namespace {

// The decision on a pair by the decimals' shared prefix, at one level: whether it accepted, and
// where it put each token's end. Each token stands in a buffer of 64 bytes and more, ended by
// the byte given and then by letters that the window must not take for the token.
struct prefix_decision {
    bool accepted = false;
    std::size_t player_length = 0;
    std::size_t answer_length = 0;
};

template <kernel_level Level>
prefix_decision decided_by_prefix(const std::string& output, const std::string& answer, const token_settings& pair)
{
    const std::string player_bytes = output + std::string(80, 'z');
    const std::string answer_bytes = answer + std::string(80, 'z');
    const auto* const player = reinterpret_cast<const unsigned char*>(player_bytes.data());
    const auto* const standard = reinterpret_cast<const unsigned char*>(answer_bytes.data());
    const std::optional<shared_prefix_acceptance> accepted =
        accepted_by_shared_prefix<Level>(player, standard, shared_fraction_digits_for(pair));
    if (!accepted) {
        return {};
    }
    return {.accepted = true,
            .player_length = static_cast<std::size_t>(accepted->player_end - player),
            .answer_length = static_cast<std::size_t>(accepted->answer_end - standard)};
}

token_settings pair_settings(const char* absolute, const char* relative)
{
    token_settings pair;
    pair.absolute = absolute != nullptr ? parse_tolerance(absolute) : std::nullopt;
    pair.relative = relative != nullptr ? parse_tolerance(relative) : std::nullopt;
    return pair;
}

token_model::settings model_settings(const char* absolute, const char* relative)
{
    token_model::settings rules;
    if (absolute != nullptr) {
        rules.absolute = absolute;
    }
    if (relative != nullptr) {
        rules.relative = relative;
    }
    return rules;
}

// Pairs at the thresholds of each tolerance: a pair is passed by its prefix only where every
// output that shares it is within the tolerance, and it takes each token whole, to its white
// space. The tokens below are each ended by the byte after them.
TEST(TokenRules, AcceptPairsByTheirSharedPrefixOnlyWhereItSettlesThem)
{
    struct prefix_case {
        const char* output;
        const char* answer;
        const char* absolute;
        const char* relative;
        bool accepted;
    };
    const prefix_case cases[] = {
        {"865.136006\n", "865.136006205\n", "1e-6", nullptr, true},
        {"865.136006205\n", "865.136006\n", "1e-6", nullptr, true},
        {"-865.136006 ", "-865.136006205 ", "1e-6", nullptr, true},
        {"+5.1234567\t", "+5.1234561\t", "1e-6", nullptr, true},
        {"865.13600\n", "865.136006205\n", "1e-6", nullptr, false}, // five decimals shared: 6.2e-6 apart
        {"865.136016\n", "865.136006205\n", "1e-6", nullptr, false},
        {"-865.136006\n", "865.136006205\n", "1e-6", nullptr, false},
        {"865.136006e1\n", "865.136006205\n", "1e-6", nullptr, false},
        {"865.136006\n", "865.136006e1\n", "1e-6", nullptr, false},
        {"865.1360061x\n", "865.136006205\n", "1e-6", nullptr, false},
        {"865.136006\x01\n", "865.136006205\n", "1e-6", nullptr, false}, // a control byte is no white space
        {".1234567\n", ".1234568\n", "1e-6", nullptr, true},
        {".\n", ".\n", "10", nullptr, false},
        {"-.\n", "-.\n", "10", nullptr, false},
        {"5.\n", "5.9\n", "1", nullptr, true},
        {"5.1\n", "6.1\n", "10", nullptr, false},
        {"5.1\n", "5.2\n", "10", nullptr, true},
        {"1.123456\n", "1.1234569\n", "2.5e-6", nullptr, true},
        {"1.12345\n", "1.1234569\n", "2.5e-6", nullptr, false},
        {"865.1360\n", "865.13605\n", nullptr, "1e-6", true}, // 5e-5 apart, within 8.6e-4
        {"865.136\n", "865.1369\n", nullptr, "1e-6", false},
        {"1.000\n", "1.0005\n", nullptr, "1e-3", true},
        {"1.00\n", "1.0099\n", nullptr, "1e-3", false},
        {"0.1234\n", "0.12345\n", nullptr, "1e-3", false}, // no leading digit to bound the answer by
        {"0.1234\n", "0.12345\n", "1e-6", "1e-3", false},
        {"0.123456\n", "0.1234569\n", "1e-6", "1e-3", true},
        {"865.136006\n", "865.136006205\n", "0", nullptr, false},
        {"865.136006\n", "865.136006205\n", nullptr, nullptr, false},
        {"1.00000000000000000000000000000000000000000000000000000000000000001\n",
         "1.00000000000000000000000000000000000000000000000000000000000000002\n", "1e-6", nullptr, false},
    };
    at_each_level([&]<kernel_level Level>(level_constant<Level> /*level*/) {
        for (const prefix_case& each : cases) {
            const std::string output = each.output;
            const std::string answer = each.answer;
            const prefix_decision decision =
                decided_by_prefix<Level>(output, answer, pair_settings(each.absolute, each.relative));
            const std::string shown = quoted_bytes(output) + " against " + quoted_bytes(answer);
            EXPECT_EQ(decision.accepted, each.accepted) << shown;
            if (decision.accepted) {
                EXPECT_EQ(decision.player_length, output.size() - 1) << shown;
                EXPECT_EQ(decision.answer_length, answer.size() - 1) << shown;
            }
        }
    });
}

// Decimals that share prefixes of every length, under tolerances around each length's bound:
// whatever the prefix accepts, the model must accept.
TEST(TokenRules, AcceptByTheSharedPrefixNothingTheModelRejects)
{
    const std::pair<const char*, const char*> tolerances[] = {
        {"1e-6", nullptr}, {"9.9e-7", nullptr}, {"1.5e-4", nullptr}, {nullptr, "1e-6"},
        {nullptr, "2e-5"}, {"1e-9", "1e-7"},    {"0.5", nullptr},    {nullptr, "0.3"}};
    std::mt19937 random(20261220);
    const auto digits = [&](std::size_t count) {
        std::string text;
        for (std::size_t index = 0; index < count; ++index) {
            text += static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    at_each_level([&]<kernel_level Level>(level_constant<Level> /*level*/) {
        std::size_t accepted = 0;
        for (int round = 0; round < 20'000; ++round) {
            const std::string sign = random() % 3 == 0 ? "-" : "";
            const std::string answer = sign + digits(random() % 5) + "." + digits(1 + random() % 14);
            const std::size_t kept = std::min(answer.size(), static_cast<std::size_t>(random() % (answer.size() + 1)));
            const std::string output = answer.substr(0, kept) + digits(random() % 6);
            const auto& [absolute, relative] = tolerances[random() % std::size(tolerances)];
            const prefix_decision decision =
                decided_by_prefix<Level>(output + "\n", answer + "\n", pair_settings(absolute, relative));
            if (decision.accepted) {
                ++accepted;
                EXPECT_EQ(token_model::judge(output, answer, model_settings(absolute, relative)),
                          token_model::verdict::accepted)
                    << output << " against " << answer << ", " << (absolute ? absolute : "-") << " "
                    << (relative ? relative : "-");
            }
        }
        EXPECT_GT(accepted, 1000U) << "the sweep must reach pairs that the prefix settles";
    });
}

// Rows of reals that the shared prefix accepts: long ones, which the pairs of a block take one
// by one, and short ones, which four pairs at once take.
struct real_rows {
    const char* output;
    const char* answer;
};
constexpr real_rows long_rows{"7.1234567890123\n", "7.12345678901234\n"};
constexpr real_rows short_rows{"-7.123456\n", "-7.1234567\n"};

// A pair of reals as it comes in a block of them: after a pair that starts the pass over the
// reals that follow, a lead `width` bytes wider and `rows` pairs that the shared prefix accepts,
// parted from what follows by the separators given, and with rows after it.
std::pair<std::string, std::string> among_reals(const std::string& output, const std::string& answer, std::size_t width,
                                                std::size_t rows, std::string_view separators,
                                                const real_rows& each_row)
{
    // The lead is accepted by the pass after it at every tolerance below, and the rows by the
    // shared prefix.
    std::string player = "3.00000001" + std::string(width, '0') + "\n";
    std::string standard = "3.0" + std::string(width, '0') + "\n";
    const auto add_rows = [&](std::size_t count) {
        for (std::size_t row = 0; row < count; ++row) {
            player += each_row.output;
            standard += each_row.answer;
        }
    };
    add_rows(rows);
    player += output + separators[0];
    standard += answer + separators[1];
    add_rows(12);
    return {player, standard};
}

struct block_case {
    const char* output;
    const char* answer;
    const char* absolute;
    const char* relative;
};

const block_case block_cases[] = {
    {"0.123456", "0.1234569999", "1e-6", nullptr}, // six decimals shared: within
    {"0.123456", "0.123457", "1e-6", nullptr},     // the tolerance exactly, by value
    {"0.123456", "0.1234571", "1e-6", nullptr},    // a tenth of the last place beyond
    {"865.1360", "865.13605", nullptr, "1e-6"},    // three integer digits: four decimals do
    {"865.136", "865.1368", nullptr, "1e-6"},      // 8e-4 within 8.65e-4, by value
    {"865.136", "865.1369", nullptr, "1e-6"},      // 9e-4 beyond
    {"86.5136", "86.51369", nullptr, "1e-6"},      // two integer digits: 9e-5 beyond 8.65e-5
    {"-865.1360", "-865.13605", nullptr, "1e-6"},
    {"-865.136", "-865.1369", nullptr, "1e-6"}, // the sign is no digit of the bound
    {"+865.1360", "865.13605", nullptr, "1e-6"},
    {"-865.1360", "865.13605", nullptr, "1e-6"},
    {"0.0000000", "0.000000001", "1e-6", nullptr}, // a zero answer, within the absolute tolerance
    {"0.0000000", "0.000000001", nullptr, "1e-6"}, // and beyond the relative one
    {"0.000123", "0.0001239", nullptr, "1e-6"},    // a zero first digit bounds nothing
    {"00.1234567", "00.1234568", nullptr, "1e-6"},
    {".1234567", ".1234568", "1e-6", nullptr},
    {"-.1234567", "-.1234568", "1e-6", nullptr},
    {".", ".5", "10", nullptr}, // no digit shared, and no number
    {"5.", "5.9", "1", nullptr},
    {"5.1", "6.1", "10", "10"},
    {"1.5e-7", "1.5e-70", "1e-6", nullptr},
    {"1.2345678", "1.2345678x", "1e-6", nullptr},
    {"1.2345678.9", "1.2345678.91", "1e-6", nullptr},
    {"1x2345678", "1x23456789", "1e-6", nullptr},
    {"1.2345678", "1.2345678", "1e-6", nullptr},
    {"1.2345678\x01", "1.23456789\x01", "1e-6", nullptr},
    {"1.2345678", "1.234567800000000000000000000000000000000000000000000000000000000x", "1e-6", nullptr},
    {"1.234567800000000000000000000000000000000000000000000000000000000x", "1.2345678", "1e-6", nullptr},
    {"1.2345678901234567890123456789012345678901234567890123456789012345",
     "1.23456789012345678901234567890123456789012345678901234567890123456", "1e-6", nullptr},
};

// Each case after `row_counts` counts of rows (from none) of the kind given, and leads 0 to 63
// bytes wider by threes: the verdict, the step and the places must be the model's at every
// level, where the separator after the pair is the same on both sides and where it is not.
void expect_judged_as_model_among_reals(const std::vector<block_case>& cases, std::size_t row_counts,
                                        const real_rows& each_row)
{
    const std::pair<token_spacing, checker_model::model_spacing> spacings[] = {
        {token_spacing::tokens, checker_model::model_spacing::tokens},
        {token_spacing::exact, checker_model::model_spacing::exact}};
    constexpr std::size_t lead_widths = 22;
    at_every_kernel_level([&](kernel_level level) {
        for (const block_case& each : cases) {
            for (const auto& [real_spacing, model_spacing] : spacings) {
                token_setting_pair setting;
                setting.real.spacing = real_spacing;
                setting.model.spacing = model_spacing;
                setting.real.pair = pair_settings(each.absolute, each.relative);
                setting.model.pair = model_settings(each.absolute, each.relative);
                for (const std::string_view separators : {"\n\n", "\t "}) {
                    for (std::size_t at = 0; at < row_counts * lead_widths; ++at) {
                        const std::size_t rows = at / lead_widths;
                        const std::size_t width = at % lead_widths * 3;
                        const auto [player, answer] =
                            among_reals(each.output, each.answer, width, rows, separators, each_row);
                        EXPECT_EQ(described(judged(player, answer, setting.real, {}, 4096)),
                                  described(checker_model::compare_token_files(player, answer, setting.model)))
                            << quoted_bytes(each.output) << " against " << quoted_bytes(each.answer) << " after "
                            << rows << " rows and a lead " << width << " bytes wider, spacing "
                            << static_cast<int>(real_spacing) << ", " << name_of(level);
                    }
                }
            }
        }
    });
}

// Pairs at the edges of the judgement of a block of reals, with their tokens at every place of a
// block and across its end, after 0 to 4 rows that the pairs of a block take one by one.
TEST(TokenRules, JudgeEachPairOfABlockOfRealsAsTheModelDoes)
{
    expect_judged_as_model_among_reals({std::begin(block_cases), std::end(block_cases)}, 5, long_rows);
}

// Pairs at the edges of a slot of 16 bytes, where four pairs are judged at once: tokens that
// fill it or run past it, pairs alike as text, and a carry across the point.
const block_case slot_cases[] = {
    {"1.2345678901234", "1.234567890123", "1e-6", nullptr}, // 15 bytes against 14
    {"1.2345678901234", "1.23456789012345", "1e-6", nullptr},
    {"1.23456789012345", "1.2345678901234", "1e-6", nullptr},
    {"-1.234567890123", "-1.2345678901234", "1e-6", nullptr},
    {"12.123456", "12.123456", "1e-6", nullptr},
    {"-12.1234567", "-12.1234567", nullptr, "1e-6"},
    {"1.000000", "0.9999995", "1e-6", nullptr},
    {"1.000000", "0.9999989", "1e-6", nullptr},
    {"10.00000", "9.999990", nullptr, "1e-6"},
    {"0.000001", "0.0000019", "1e-6", nullptr},
    {"0.000001", "0.0000020", "1e-6", nullptr},
    {"0.000001", "0.0000021", "1e-6", nullptr},
    {"123.4567", "123.45679", nullptr, "1e-6"},
    {"123.456", "123.45679", nullptr, "1e-6"},
    {"9.999999", "9.9999999", nullptr, "1e-7"},
    {"9.999999", "9.99999999", nullptr, "1e-7"},
};

// The same pairs, and those at the edges of a slot, among short reals that four pairs at once
// take: after 0 to 7 rows, so that the pair stands in every slot of a group, with leads that move
// the group through every place of a block and across its end.
TEST(TokenRules, JudgeEachPairOfFourAtOnceAsTheModelDoes)
{
    std::vector<block_case> cases(std::begin(block_cases), std::end(block_cases));
    cases.insert(cases.end(), std::begin(slot_cases), std::end(slot_cases));
    expect_judged_as_model_among_reals(cases, 8, short_rows);
}

// Where the spacing tells a separator apart among short reals that four pairs at once take, the
// pass stops there: the separator falls at each place of a group and between one group and the
// next, with groups taken before and after it in one run of the buffers.
TEST(TokenRules, StopFourPairsAtOnceAtASeparatorTheSpacingTellsApart)
{
    const std::pair<token_spacing, checker_model::model_spacing> spacings[] = {
        {token_spacing::exact, checker_model::model_spacing::exact},
        {token_spacing::lines, checker_model::model_spacing::lines}};
    const std::string row_output = std::string(short_rows.output).substr(0, 9);
    const std::string row_answer = std::string(short_rows.answer).substr(0, 10);
    constexpr std::size_t rows_after = 40;
    at_every_kernel_level([&](kernel_level level) {
        for (const auto& [real_spacing, model_spacing] : spacings) {
            token_setting_pair setting;
            setting.real.spacing = real_spacing;
            setting.model.spacing = model_spacing;
            setting.real.pair = pair_settings("1e-6", nullptr);
            setting.model.pair = model_settings("1e-6", nullptr);
            for (std::size_t rows = 0; rows != 16; ++rows) {
                for (std::size_t width = 0; width != 8; ++width) {
                    std::string player = "3.00000001" + std::string(width, '0') + "\n";
                    std::string answer = "3.0" + std::string(width, '0') + "\n";
                    for (std::size_t row = 0; row != rows; ++row) {
                        player += short_rows.output;
                        answer += short_rows.answer;
                    }
                    player += row_output + " ";
                    answer += row_answer + "\n";
                    for (std::size_t row = 0; row != rows_after; ++row) {
                        player += short_rows.output;
                        answer += short_rows.answer;
                    }
                    EXPECT_EQ(described(judged(player, answer, setting.real, {}, 4096)),
                              described(checker_model::compare_token_files(player, answer, setting.model)))
                        << "a space against a line feed after " << rows << " rows and a lead " << width
                        << " bytes wider, spacing " << static_cast<int>(real_spacing) << ", " << name_of(level);
                }
            }
        }
    });
}

// Four pairs at once must take the common rows whole, and take no group whose pairs are not
// each accepted by the model: each case in each slot of a group of the short rows.
TEST(TokenRules, TakeFourPairsAtOnceOnlyWhereEachIsAccepted)
{
    const auto slots_of = [](const std::vector<std::string>& tokens) {
        std::string bytes;
        for (const std::string& token : tokens) {
            bytes += token + std::string(16 - token.size() % 16, ' ');
        }
        return bytes + std::string(64, ' ');
    };
    const auto quarters_of = [](const std::string& bytes) {
        const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
        return simd::quarters{.at = {start, start + 16, start + 32, start + 48}};
    };
    std::vector<block_case> cases(std::begin(block_cases), std::end(block_cases));
    cases.insert(cases.end(), std::begin(slot_cases), std::end(slot_cases));
    at_each_level([&]<kernel_level Level>(level_constant<Level> /*level*/) {
        // As the pass takes them: a level without a pass of its own runs the one below.
        constexpr kernel_level Serving = simd::serving_level(Level, token_detail::shared_prefix_levels);
        const std::string row_output = std::string(short_rows.output).substr(0, 9);
        const std::string row_answer = std::string(short_rows.answer).substr(0, 10);
        for (const auto& [absolute, relative] :
             {std::pair<const char*, const char*>{"1e-6", nullptr}, {nullptr, "1e-6"}, {"1e-6", "1e-6"}}) {
            const slot_thresholds needed{
                shared_bytes_needed(shared_fraction_digits_for(pair_settings(absolute, relative)))};
            EXPECT_TRUE(four_pairs_accepted<Serving>(quarters_of(slots_of(std::vector<std::string>(4, row_output))),
                                                     quarters_of(slots_of(std::vector<std::string>(4, row_answer))),
                                                     needed))
                << "the short rows under " << (absolute ? absolute : "-") << " " << (relative ? relative : "-");
        }
        for (const block_case& each : cases) {
            const token_settings pair = pair_settings(each.absolute, each.relative);
            const slot_thresholds needed{shared_bytes_needed(shared_fraction_digits_for(pair))};
            const std::vector<std::string> rows(4, row_output);
            const std::vector<std::string> answer_rows(4, row_answer);
            const bool model_accepts =
                token_model::judge(each.output, each.answer, model_settings(each.absolute, each.relative)) ==
                token_model::verdict::accepted;
            for (std::size_t slot = 0; slot != 4; ++slot) {
                std::vector<std::string> outputs = rows;
                std::vector<std::string> answers = answer_rows;
                outputs[slot] = each.output;
                answers[slot] = each.answer;
                if (std::string(each.output).size() >= 16 || std::string(each.answer).size() >= 16) {
                    continue;
                }
                const std::string player_bytes = slots_of(outputs);
                const std::string answer_bytes = slots_of(answers);
                if (four_pairs_accepted<Serving>(quarters_of(player_bytes), quarters_of(answer_bytes), needed)) {
                    EXPECT_TRUE(model_accepts && std::string(each.output) != each.answer)
                        << quoted_bytes(each.output) << " against " << quoted_bytes(each.answer) << " in slot " << slot;
                }
            }
        }
    });
}
} // namespace

namespace {

// A run of white space of `length` bytes with line feeds at `line_feeds`, the rest spaces, tabs
// and carriage returns from `fill` on.
std::string white_run(std::size_t length, const std::vector<std::size_t>& line_feeds, std::size_t fill)
{
    std::string run;
    for (std::size_t at = 0; at < length; ++at) {
        run +=
            std::find(line_feeds.begin(), line_feeds.end(), at) != line_feeds.end() ? '\n' : " \t \r"[(fill + at) % 4];
    }
    return run;
}

// Tokens parted by runs of white space of every length about a block's and longer than the pass
// compresses at once, with no line feed, one at either end or in the middle, or two.
struct spaced_file {
    std::vector<std::string> tokens;
    std::vector<std::string> runs;

    [[nodiscard]] std::string text() const
    {
        std::string text;
        for (std::size_t index = 0; index < tokens.size(); ++index) {
            text += tokens[index] + runs[index];
        }
        return text;
    }
};

spaced_file long_runs_file(bool respaced)
{
    spaced_file file;
    const char* const tokens[] = {"Ab", "1", "c.5", "D7e", "xyzzy"};
    std::size_t index = 0;
    for (const std::size_t length : {1U, 3U, 63U, 64U, 65U, 130U, 4500U}) {
        const std::vector<std::vector<std::size_t>> placings{{}, {0}, {length - 1}, {length / 2}, {0, length - 1}};
        for (const std::vector<std::size_t>& line_feeds : placings) {
            // Respaced: as long or a byte longer or shorter, the line feeds elsewhere.
            const std::size_t other_length = std::max<std::size_t>(length + index % 3, 2) - 1;
            std::vector<std::size_t> moved;
            moved.reserve(line_feeds.size());
            for (const std::size_t at : line_feeds) {
                moved.push_back(std::min(other_length - 1, length - 1 - at));
            }
            if (line_feeds.size() == 2 && moved[0] == moved[1]) {
                moved[1] = moved[0] - 1;
            }
            file.tokens.emplace_back(tokens[index % std::size(tokens)]);
            file.runs.push_back(respaced ? white_run(other_length, moved, index + 1)
                                         : white_run(length, line_feeds, index));
            ++index;
        }
    }
    return file;
}

// The pass over tokens spaced otherwise across long runs of white space: the same tokens and
// line breaks against the respaced file, and with a line feed added to or taken from each run in
// turn, or the token after it changed; every outcome as the model's, at every level.
TEST(TokenRules, PassLongRunsOfWhiteSpaceAsTheModelDoes)
{
    const spaced_file file = long_runs_file(false);
    const std::string answer = long_runs_file(true).text();
    std::vector<std::pair<std::string, std::string>> players{{"the same", file.text()}};
    for (std::size_t run = 0; run < file.runs.size(); ++run) {
        spaced_file changed = file;
        changed.runs[run].insert(changed.runs[run].size() / 2, 1, '\n');
        players.emplace_back("a line feed added to run " + std::to_string(run), changed.text());
        if (const std::size_t line_feed = file.runs[run].find('\n'); line_feed != std::string::npos) {
            changed = file;
            changed.runs[run][line_feed] = ' ';
            players.emplace_back("a line feed taken from run " + std::to_string(run), changed.text());
        }
        if (run + 1 < file.tokens.size()) {
            changed = file;
            changed.tokens[run + 1].back() = '#';
            players.emplace_back("the token after run " + std::to_string(run) + " changed", changed.text());
        }
    }
    std::vector<token_setting_pair> settings = every_token_setting();
    std::erase_if(settings, [](const token_setting_pair& each) { return each.real.spacing == token_spacing::exact; });
    std::vector<comparison_outcome> expected;
    for (const token_setting_pair& setting : settings) {
        for (const auto& player : players) {
            expected.push_back(checker_model::compare_token_files(player.second, answer, setting.model));
        }
    }
    at_every_kernel_level([&](kernel_level level) {
        auto modelled = expected.begin();
        for (const token_setting_pair& setting : settings) {
            for (const auto& [name, player] : players) {
                EXPECT_EQ(described(judged(player, answer, setting.real, {}, std::size_t{1} << 16)),
                          described(*modelled))
                    << name << ", " << setting.name << ", " << name_of(level);
                EXPECT_EQ(described(judged(player, answer, setting.real, {13, 64, 5}, 4096)), described(*modelled))
                    << name << ", " << setting.name << ", in pieces, " << name_of(level);
                ++modelled;
            }
        }
    });
}

} // namespace

namespace {

// Identical stretches of thousands of tokens and line ends, more in each byte lane than a lane
// of the scan's counts holds, then a difference at every offset of the last rounds: the step of
// the deciding token, and its places, as the model gives them, at every level, with letters of
// the other case in the answer as well.
TEST(TokenRules, CountTheTokensOfLongIdenticalStretchesAsTheModelDoes)
{
    const auto repeated = [](const std::string& piece, std::size_t count) {
        std::string text;
        for (std::size_t each = 0; each < count; ++each) {
            text += piece;
        }
        return text;
    };
    const std::vector<std::pair<std::string, std::string>> stretches{
        {"one-byte tokens", repeated("a ", 6000)},
        {"one-byte tokens on lines of their own", repeated("a\n", 6000)},
        {"line ends only, then a token", repeated("\n", 12000) + "z"},
        {"mixed white space", repeated("ab\tc\r\nd \x0B"
                                       "e\x0C"
                                       "1.5  \n\n",
                                       900)},
        {"white space first", " " + repeated("x ", 6000)}};
    std::vector<token_setting_pair> settings = every_token_setting();
    std::erase_if(settings, [](const token_setting_pair& each) { return each.real.spacing != token_spacing::exact; });
    struct changed_pair {
        std::string name;
        std::string player;
        std::string answer;
    };
    std::vector<changed_pair> pairs;
    for (const auto& [name, stretch] : stretches) {
        for (std::size_t from_end = 1; from_end <= 300; ++from_end) {
            const std::size_t at = stretch.size() - from_end;
            std::string answer = stretch;
            answer[at] = answer[at] == '#' ? '%' : '#';
            pairs.push_back({name + ", changed at " + std::to_string(at), stretch, answer});
        }
        std::string other_case = stretch;
        std::transform(other_case.begin(), other_case.end(), other_case.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        pairs.push_back({name + ", letters of the other case", stretch, other_case + "#"});
    }
    std::vector<comparison_outcome> expected;
    for (const token_setting_pair& setting : settings) {
        for (const changed_pair& pair : pairs) {
            expected.push_back(checker_model::compare_token_files(pair.player, pair.answer, setting.model));
        }
    }
    at_every_kernel_level([&](kernel_level level) {
        auto modelled = expected.begin();
        for (const token_setting_pair& setting : settings) {
            for (const changed_pair& pair : pairs) {
                EXPECT_EQ(described(judged(pair.player, pair.answer, setting.real, {}, std::size_t{1} << 16)),
                          described(*modelled))
                    << pair.name << ", " << setting.name << ", " << name_of(level);
                ++modelled;
            }
        }
    });
}

} // namespace
