#include "model/token_pair_model.hpp"
#include "support/memory_source.hpp"
#include "tokens/token_pair.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

token_model::verdict verdict_of(token_difference difference)
{
    switch (difference) {
    case token_difference::none:
        return token_model::verdict::accepted;
    case token_difference::strings_differ:
        return token_model::verdict::strings_differ;
    case token_difference::not_a_number:
        return token_model::verdict::not_a_number;
    case token_difference::outside_tolerance:
        return token_model::verdict::outside_tolerance;
    case token_difference::integers_differ:
        return token_model::verdict::integers_differ;
    }
    return token_model::verdict::accepted;
}

const char* name_of(token_model::verdict verdict)
{
    switch (verdict) {
    case token_model::verdict::accepted:
        return "accepted";
    case token_model::verdict::strings_differ:
        return "strings differ";
    case token_model::verdict::not_a_number:
        return "not a number";
    case token_model::verdict::outside_tolerance:
        return "outside the tolerance";
    case token_model::verdict::integers_differ:
        return "integers differ";
    }
    return "?";
}

token_settings settings_of(const token_model::settings& rules)
{
    token_settings settings;
    settings.case_sensitive = rules.case_sensitive;
    settings.integers_exact = rules.integers_exact;
    if (rules.absolute) {
        settings.absolute = parse_tolerance(*rules.absolute);
        EXPECT_TRUE(settings.absolute) << *rules.absolute;
    }
    if (rules.relative) {
        settings.relative = parse_tolerance(*rules.relative);
        EXPECT_TRUE(settings.relative) << *rules.relative;
    }
    return settings;
}

std::size_t common_prefix_length(const std::string& left, const std::string& right)
{
    return static_cast<std::size_t>(
        std::mismatch(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(std::min(left.size(), right.size())),
                      right.begin())
            .first -
        left.begin());
}

// One run of the judgement as the token loop makes it: the first `prefix` bytes (which both tokens
// hold alike) fed in two pieces, each stream at the byte after them in blocks of `layout`, and a
// white space and more text after each token. Checks that each stream is left at that white space.
token_judgement judge_split(const std::string& output, const std::string& answer, const token_settings& settings,
                            std::size_t prefix, const std::vector<std::size_t>& layout)
{
    token_prefix common;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(answer.data());
    common.feed(bytes, bytes + prefix / 2);
    common.feed(bytes + prefix / 2, bytes + prefix);
    memory_source output_source(output.substr(prefix) + "\nnext", layout);
    memory_source answer_source(answer.substr(prefix) + " next", layout);
    input_stream output_stream(output_source, 4096);
    input_stream answer_stream(answer_source, 4096);
    const token_judgement judgement = judge_token_pair(common, output_stream, answer_stream, settings);
    EXPECT_EQ(output_stream.peek(), '\n') << "the output's stream must stand just after its token";
    EXPECT_EQ(answer_stream.peek(), ' ') << "the answer's stream must stand just after its token";
    return judgement;
}

std::string describe(const std::string& output, const std::string& answer, const token_model::settings& rules)
{
    const auto shown = [](const std::string& text) {
        return text.size() <= 60 ? "'" + text + "'"
                                 : "'" + text.substr(0, 30) + "...' (" + std::to_string(text.size()) + " bytes)";
    };
    std::string text = "output " + shown(output) + ", answer " + shown(answer);
    text += rules.case_sensitive ? "" : ", any case";
    text += rules.absolute ? ", absolute " + *rules.absolute : "";
    text += rules.relative ? ", relative " + *rules.relative : "";
    text += rules.integers_exact ? ", integers exact" : "";
    return text;
}

// Judges the pair at every split of the common prefix in `splits` and each layout, and expects
// `expected` from each.
void expect_everywhere(const std::string& output, const std::string& answer, const token_model::settings& rules,
                       token_model::verdict expected, const std::vector<std::size_t>& splits,
                       const std::vector<std::vector<std::size_t>>& layouts)
{
    const token_settings settings = settings_of(rules);
    for (const std::size_t prefix : splits) {
        for (const auto& layout : layouts) {
            const token_model::verdict got =
                verdict_of(judge_split(output, answer, settings, prefix, layout).difference);
            ASSERT_EQ(name_of(got), name_of(expected))
                << describe(output, answer, rules) << ", prefix " << prefix << ", " << describe_layout(layout);
        }
    }
}

std::vector<std::size_t> every_split(const std::string& output, const std::string& answer)
{
    std::vector<std::size_t> splits(common_prefix_length(output, answer) + 1);
    for (std::size_t index = 0; index != splits.size(); ++index) {
        splits[index] = index;
    }
    return splits;
}

const std::vector<std::vector<std::size_t>>& short_layouts()
{
    static const std::vector<std::vector<std::size_t>> layouts{{1}, {2}, {3, 1, 5}, {}};
    return layouts;
}

void expect_as_model(const std::string& output, const std::string& answer, const token_model::settings& rules)
{
    expect_everywhere(output, answer, rules, token_model::judge(output, answer, rules), every_split(output, answer),
                      short_layouts());
}

struct pair_case {
    std::string output;
    std::string answer;
    token_model::settings rules;
    token_model::verdict expected;
};

using token_model::verdict;

// Settings with the tolerances given (nullptr: not set).
token_model::settings rules(const char* absolute, const char* relative, bool integers_exact = false,
                            bool case_sensitive = true)
{
    token_model::settings settings;
    settings.case_sensitive = case_sensitive;
    settings.integers_exact = integers_exact;
    if (absolute != nullptr) {
        settings.absolute = absolute;
    }
    if (relative != nullptr) {
        settings.relative = relative;
    }
    return settings;
}

const token_model::settings strings = rules(nullptr, nullptr);
const token_model::settings any_case = rules(nullptr, nullptr, false, false);
const token_model::settings absolute_6 = rules("1e-6", nullptr);
const token_model::settings relative_6 = rules(nullptr, "1e-6");
const token_model::settings both_6 = rules("1e-6", "1e-6");
const token_model::settings integers = rules(nullptr, nullptr, true);
const token_model::settings integers_absolute = rules("0.5", nullptr, true);

// Each row is judged by the model too, so a row whose expectation is wrong shows as a model failure.
TEST(TokenPair, JudgesTheTableAsTheModelDoes)
{
    const std::vector<pair_case> cases{
        {"abc", "abc", strings, verdict::accepted},
        {"abc", "abd", strings, verdict::strings_differ},
        {"abc", "abcd", strings, verdict::strings_differ},
        {"abcd", "abc", strings, verdict::strings_differ},
        {"ABC", "abc", strings, verdict::strings_differ},
        {"ABC", "abc", any_case, verdict::accepted},
        {"A[c", "a{C", any_case, verdict::strings_differ},
        {"\xC3\x80", "\xC3\xA0", any_case, verdict::strings_differ},
        {"1.0", "1", strings, verdict::strings_differ},
        {"1.0", "1", absolute_6, verdict::accepted},
        {".5", "0.5", absolute_6, verdict::accepted},
        {"5.", "5", absolute_6, verdict::accepted},
        {"+.5e-3", "0.0005", absolute_6, verdict::accepted},
        {"5e-4", "+.5e-3", both_6, verdict::accepted},
        {"1e400", "1e400", absolute_6, verdict::accepted},
        {"1e400", "1.0e400", absolute_6, verdict::accepted},
        {"1e400", "1.000000000000001e400", relative_6, verdict::accepted},
        {"1e400", "2e400", relative_6, verdict::outside_tolerance},
        {"1e-400", "-1e-400", absolute_6, verdict::accepted},
        {"1e-400", "-1e-400", relative_6, verdict::outside_tolerance},
        {"8", "0x1p3", absolute_6, verdict::strings_differ},
        {"0x1p3", "8", absolute_6, verdict::not_a_number},
        {"-0", "0", absolute_6, verdict::accepted},
        {"-0", "0", strings, verdict::strings_differ},
        {"-0", "0", integers, verdict::accepted},
        {"inf", "inf", absolute_6, verdict::accepted},
        {"INF", "inf", absolute_6, verdict::strings_differ},
        {"nan", "1", absolute_6, verdict::not_a_number},
        {"1e", "1", absolute_6, verdict::not_a_number},
        {"1", "1e", absolute_6, verdict::strings_differ},
        {"e5", "1e5", absolute_6, verdict::not_a_number},
        {".", "0", absolute_6, verdict::not_a_number},
        {"+", "0", absolute_6, verdict::not_a_number},
        {"-", "-", absolute_6, verdict::accepted},
        {"1.2.3", "1.2", absolute_6, verdict::not_a_number},
        {"1.2.3", "1.2.4", absolute_6, verdict::strings_differ},
        {"1e+", "1", absolute_6, verdict::not_a_number},
        {"1E5", "1e5", absolute_6, verdict::accepted},
        {"1E5", "1e5", any_case, verdict::accepted},
        {"1e5", "100000", absolute_6, verdict::accepted},
        {"1e5", "100000", strings, verdict::strings_differ},
        // The exact boundaries: |s - a| = abs and |s - a| = rel * |a|, and one digit past them.
        {"1.000001", "1", absolute_6, verdict::accepted},
        {"1.0000010000000000000000000000001", "1", absolute_6, verdict::outside_tolerance},
        {"0.999999", "1", absolute_6, verdict::accepted},
        {"0.9999989999999999999999999999999", "1", absolute_6, verdict::outside_tolerance},
        {"123456.789124", "123456.789123", absolute_6, verdict::accepted},
        {"123456.7891240000001", "123456.789123", absolute_6, verdict::outside_tolerance},
        {"2.000002", "2", relative_6, verdict::accepted},
        {"2.0000020001", "2", relative_6, verdict::outside_tolerance},
        {"-3.000003", "-3", relative_6, verdict::accepted},
        {"-2.999997", "-3", relative_6, verdict::accepted},
        {"-2.9999969", "-3", relative_6, verdict::outside_tolerance},
        {"1.000001", "1", relative_6, verdict::accepted},
        {"1000001", "1000000", relative_6, verdict::accepted},
        {"1000001.000000001", "1000000", relative_6, verdict::outside_tolerance},
        {"1000001.000000001", "1000000", both_6, verdict::outside_tolerance},
        {"0.0000015", "0.0000005", both_6, verdict::accepted},
        {"0.0000015000000001", "0.0000005", both_6, verdict::outside_tolerance},
        {"1e-7", "0", relative_6, verdict::outside_tolerance},
        {"0", "0.0", relative_6, verdict::accepted},
        {"1e-7", "0", both_6, verdict::accepted},
        {"1", "-1", rules("2", nullptr), verdict::accepted},
        {"1", "-1.0000000000000000000000001", rules("2", nullptr), verdict::outside_tolerance},
        {"1", "-1", rules(nullptr, "2"), verdict::accepted},
        {"1.1", "1", rules("0", nullptr), verdict::outside_tolerance},
        {"1.00", "1", rules("0", nullptr), verdict::accepted},
        // Integers exact, alone and with a tolerance.
        {"007", "7", integers, verdict::accepted},
        {"+5", "5", integers, verdict::accepted},
        {"5.0", "5", integers, verdict::accepted},
        {"6", "5", integers, verdict::integers_differ},
        {"5.5", "5", integers, verdict::integers_differ},
        {"five", "5", integers, verdict::not_a_number},
        {"5.0", "5.00", integers, verdict::strings_differ},
        {"5.25", "5.0", integers_absolute, verdict::accepted},
        {"5.25", "5", integers_absolute, verdict::integers_differ},
        {"4", "5", integers_absolute, verdict::integers_differ},
        {"18446744073709551617", "1", integers, verdict::integers_differ},
        {"-18446744073709551616", "-18446744073709551616", integers, verdict::accepted},
        {"-018446744073709551616", "-18446744073709551616", integers, verdict::accepted},
        {"-18446744073709551616", "18446744073709551616", integers, verdict::integers_differ},
        // Mixed case: the setting folds letters only, and numbers read either mark.
        {"Yes", "YES", any_case, verdict::accepted},
        {"Yes", "YES", absolute_6, verdict::strings_differ},
        {"2E0", "2e0", rules(nullptr, "0", false, false), verdict::accepted},
    };
    for (const pair_case& row : cases) {
        ASSERT_EQ(name_of(token_model::judge(row.output, row.answer, row.rules)), name_of(row.expected))
            << "the model disagrees with the row: " << describe(row.output, row.answer, row.rules);
        expect_as_model(row.output, row.answer, row.rules);
    }
}

TEST(TokenPair, ReadsTolerancesExactly)
{
    struct tolerance_case {
        std::string text;
        std::optional<decimal_tolerance> expected;
    };
    const std::vector<tolerance_case> cases{
        {"1e-6", decimal_tolerance{1, -6}},
        {"0.000001", decimal_tolerance{1, -6}},
        {"1.50", decimal_tolerance{15, -1}},
        {".5", decimal_tolerance{5, -1}},
        {"5.", decimal_tolerance{5, 0}},
        {"+2500", decimal_tolerance{25, 2}},
        {"0", decimal_tolerance{}},
        {"0.000e5", decimal_tolerance{}},
        {"9999999999999999999", decimal_tolerance{9999999999999999999U, 0}},
        {"1e100000000000000000", decimal_tolerance{1, 100000000000000000}},
        {"1E-0000000000000000000000001", decimal_tolerance{1, -1}},
        {"-1", std::nullopt},
        {"-1e-6", std::nullopt},
        {"", std::nullopt},
        {"1e", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12345678901234567891", std::nullopt},
        {"1e1000000000000000000", std::nullopt},
    };
    for (const tolerance_case& row : cases) {
        EXPECT_EQ(parse_tolerance(row.text), row.expected) << row.text;
    }
}

} // namespace
