/*
 * Checks the verdicts of judge_token_pair against those of token_model::judge, and checks that
 * they do not depend on how the bytes arrive. judge_split feeds the start that both tokens share
 * to a token_prefix and leaves the rest to two input streams; expect_at and expect_everywhere
 * repeat that over splits, block layouts and endings, and expect_as_model supplies the model's
 * verdict as the one to meet. The table, the long numbers and the random tokens go through the
 * model, while huge exponents, error estimates and comparison kinds have their results written out
 * by hand. Two tests pin cases where the judgement accepts a pair that the model puts outside the
 * tolerance.
 */
#include "model/token_pair_model.hpp"
#include "support/memory_source.hpp"
#include "tokens/token_pair.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Brings the judgement's result into the model's own type, so that both sides can be compared and
// printed by the same code. The switch has no default label, which lets a compiler that warns
// about unhandled enumerators point here when one is added.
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

// The assertions compare these texts rather than the enumerators, so that a failure prints words.
// Two verdicts with the same text would pass as equal, so each text must stay distinct.
std::string name_of(token_model::verdict verdict)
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

// The tolerances go through parse_tolerance, so a row's settings are read by the same parser that
// ReadsTolerancesExactly tests. A tolerance that the model's settings leave out stays unset here,
// which is not the same as a tolerance of zero.
token_settings settings_of(const token_model::settings& rules)
{
    token_settings settings;
    settings.case_sensitive = rules.case_sensitive;
    settings.integers_exact = rules.integers_exact;
    if (rules.absolute) {
        settings.absolute = parse_tolerance(*rules.absolute);
        // A non-fatal check, because the ASSERT macros return without a value and so cannot stand
        // in a function that returns something.
        EXPECT_TRUE(settings.absolute) << *rules.absolute;
    }
    if (rules.relative) {
        settings.relative = parse_tolerance(*rules.relative);
        EXPECT_TRUE(settings.relative) << *rules.relative;
    }
    return settings;
}

// Counts the leading bytes that are equal byte for byte, with no folding of case: "abc" and "abcd"
// give 3, "ABC" and "abc" give 0. It is the longest prefix that judge_split may be given for the
// pair.
std::size_t common_prefix_length(const std::string& left, const std::string& right)
{
    // This form of std::mismatch takes no end for the right side and reads as many bytes there as
    // the left range holds. Cutting the left range to the shorter length keeps it from running
    // past the end of a shorter right string.
    return static_cast<std::size_t>(
        std::mismatch(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(std::min(left.size(), right.size())),
                      right.begin())
            .first -
        left.begin());
}

// What follows each token: white space and more text, or nothing (the token ends the data).
enum class token_ending { followed, data_end };

// One run of the judgement as the token loop makes it: the first `prefix` bytes (which both tokens
// hold alike) fed in two pieces, each stream at the byte after them in blocks of `layout`, and
// after each token what `ending` says. Checks that each stream is left just after its token.
token_judgement judge_split(const std::string& output, const std::string& answer, const token_settings& settings,
                            std::size_t prefix, const std::vector<std::size_t>& layout,
                            token_ending ending = token_ending::followed)
{
    // The prefix is taken from the answer, which is right for both tokens only while `prefix` is
    // at most their common length. Halving it tests that the state carries over between calls of
    // feed: 5 bytes arrive as 2 and 3, 1 byte as none and 1, and a prefix of 0 as two empty
    // ranges.
    token_prefix common;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(answer.data());
    common.feed(bytes, bytes + prefix / 2);
    common.feed(bytes + prefix / 2, bytes + prefix);
    const bool followed = ending == token_ending::followed;
    // Different white space follows the two tokens, a line break and a space, so the peeks below
    // also tell which separator each stream stands at. When the prefix is the whole token, the
    // stream starts with the separator, or holds nothing at all if the data ends there.
    memory_source output_source(output.substr(prefix) + (followed ? "\nnext" : ""), layout);
    memory_source answer_source(answer.substr(prefix) + (followed ? " next" : ""), layout);
    input_stream output_stream(output_source, 4096);
    input_stream answer_stream(answer_source, 4096);
    const token_judgement judgement = judge_token_pair(common, output_stream, answer_stream, settings);
    // The judgement must stop before the separator without consuming it, even when the verdict was
    // settled early in the token, or the next pair would be read from the wrong place. At the end
    // of the data peek gives -1.
    EXPECT_EQ(output_stream.peek(), followed ? '\n' : -1) << "the output's stream must stand just after its token";
    EXPECT_EQ(answer_stream.peek(), followed ? ' ' : -1) << "the answer's stream must stand just after its token";
    return judgement;
}

// Builds the text for failure messages, naming only the settings that differ from a plain
// case-sensitive string comparison.
std::string describe(const std::string& output, const std::string& answer, const token_model::settings& rules)
{
    const auto shown = [](const std::string& text) {
        // The long tests use tokens of up to a million digits, so anything over 60 bytes is cut to
        // its first 30 and its size.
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

// A pair of tokens, its settings and the verdict expected of it.
struct expected_pair {
    // The strings and settings are references, so whatever they refer to must outlive the pair.
    // The callers here build the pair in the call itself from named objects, which keeps that
    // true. The verdict is held by value, as it often comes straight from a call to the model.
    const std::string& output;
    const std::string& answer;
    const token_model::settings& rules;
    token_model::verdict expected;
};

// Judges the pair behind a prefix of `prefix` bytes in `layout` with each ending, and expects its
// verdict from each.
void expect_at(const expected_pair& pair, std::size_t prefix, const std::vector<std::size_t>& layout,
               const std::vector<token_ending>& endings)
{
    // Converted once and used for both endings, so a tolerance that fails to parse is reported
    // once per call.
    const token_settings settings = settings_of(pair.rules);
    for (const token_ending ending : endings) {
        const token_model::verdict got =
            verdict_of(judge_split(pair.output, pair.answer, settings, prefix, layout, ending).difference);
        // A fatal failure returns from this function alone, leaving out the remaining endings. The
        // caller has to ask HasFatalFailure to learn of it.
        ASSERT_EQ(name_of(got), name_of(pair.expected))
            << describe(pair.output, pair.answer, pair.rules) << ", prefix " << prefix << ", "
            << describe_layout(layout) << (ending == token_ending::followed ? "" : ", at the end of the data");
    }
}

// Judges the pair at every split of the common prefix in `splits`, each layout and each ending, and
// expects its verdict from each.
void expect_everywhere(const expected_pair& pair, const std::vector<std::size_t>& splits,
                       const std::vector<std::vector<std::size_t>>& layouts,
                       const std::vector<token_ending>& endings = {token_ending::followed, token_ending::data_end})
{
    // The work is the product of the three lists. For "abc" against "abd" the common prefix is 2
    // bytes long, so every_split gives 3 splits, and with the 4 short layouts and 2 endings the
    // pair is judged 24 times.
    for (const std::size_t prefix : splits) {
        for (const auto& layout : layouts) {
            expect_at(pair, prefix, layout, endings);
            // Stops at the first failure, since the same wrong verdict would otherwise be printed
            // again for many of the remaining combinations. The flag belongs to the whole running
            // test, so it is also true when an earlier pair failed.
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

// Lists the lengths from 0 up to and including the common length, hence the one added to the size.
// "1.0" and "1" share one byte and give 0 and 1; at 1 the answer lies wholly in the prefix and its
// stream has nothing left of it.
std::vector<std::size_t> every_split(const std::string& output, const std::string& answer)
{
    std::vector<std::size_t> splits(common_prefix_length(output, answer) + 1);
    for (std::size_t index = 0; index != splits.size(); ++index) {
        splits[index] = index;
    }
    return splits;
}

// Small and uneven blocks make signs, points and exponent marks fall on both sides of a block's
// edge. The static local is built on the first call and lives on, so the returned reference stays
// valid.
const std::vector<std::vector<std::size_t>>& short_layouts()
{
    static const std::vector<std::vector<std::size_t>> layouts{{1}, {2}, {3, 1, 5}, {}};
    return layouts;
}

// The model is asked once, with whole tokens, and knows nothing of prefixes or blocks. A verdict
// that changes with the way the bytes arrive therefore cannot match it in each combination.
void expect_as_model(const std::string& output, const std::string& answer, const token_model::settings& rules)
{
    expect_everywhere({output, answer, rules, token_model::judge(output, answer, rules)}, every_split(output, answer),
                      short_layouts());
}

// Owns its strings and settings, unlike expected_pair, because the rows of a table have to last as
// long as the loop that reads them.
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
    // nullptr and "0" mean different things. With "0" the tokens are still compared as numbers, so
    // "1.00" matches "1"; with both tolerances left out "1.0" and "1" are compared as strings and
    // differ.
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
// Folding covers ASCII letters only. '[' and '{' are 0x20 apart just as 'A' and 'a' are, so a fold
// that flips that bit without checking for a letter would match "A[c" with "a{C"; the table has
// that row, and one with two non-ASCII bytes that must stay different.
const token_model::settings any_case = rules(nullptr, nullptr, false, false);
// The bound itself is accepted: 1.000001 against 1 is off by exactly 1e-6 and passes, while one
// more nonzero digit 31 places after the point fails. Binary floating point could not tell those
// two apart.
const token_model::settings absolute_6 = rules("1e-6", nullptr);
// The bound scales with the size of the answer, not of the output. An answer of 2 allows 0.000002,
// so 2.000002 passes and 2.0000020001 fails. An answer of 0 allows nothing but zero.
const token_model::settings relative_6 = rules(nullptr, "1e-6");
// Meeting the absolute tolerance is enough when both are set: 1e-7 against 0 breaks the relative
// one, whose bound is 0 there, and is still accepted.
const token_model::settings both_6 = rules("1e-6", "1e-6");
// With no tolerance beside it, the integer rule covers only answers written as integers. "5.0"
// against "5" is equal as a number, but "5.0" against "5.00" falls back to strings and differs.
const token_model::settings integers = rules(nullptr, nullptr, true);
// The integer rule goes ahead of the tolerance when the answer is an integer: 5.25 is refused
// against "5" though it is within 0.5, and accepted against "5.0", which is judged as a real
// number.
const token_model::settings integers_absolute = rules("0.5", nullptr, true);

// Each row is judged by the model too, so a row whose expectation is wrong shows as a model failure.
TEST(TokenPair, JudgesTheTableAsTheModelDoes)
{
    // The form of the answer picks the comparison, so swapping a pair can change its verdict. "8"
    // against "0x1p3" is a string comparison, because that answer is not a decimal number; "0x1p3"
    // against "8" reports an output that is not a number. Equal bytes are accepted even when they
    // are no number, as with "-" against "-".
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
        // Checked before the judgement runs, so that a wrong row ends the test here and is not
        // blamed on the code under test.
        ASSERT_EQ(name_of(token_model::judge(row.output, row.answer, row.rules)), name_of(row.expected))
            << "the model disagrees with the row: " << describe(row.output, row.answer, row.rules);
        // The loop goes on after a failure in here. HasFatalFailure stays true for the rest of the
        // test, though, so each later row is then judged only at its first split and layout.
        expect_as_model(row.output, row.answer, row.rules);
    }
}

// Tolerances are held as a whole significand and a power of ten, with no rounding, since the exact
// bounds in the other tests depend on it.
TEST(TokenPair, ReadsTolerancesExactly)
{
    struct tolerance_case {
        std::string text;
        std::optional<decimal_tolerance> expected;
    };
    // Trailing zeros move into the exponent, so one value has one form: "1.50" becomes 15 and -1,
    // "+2500" becomes 25 and 2, and each spelling of zero becomes the default value. Nineteen
    // nines are accepted, but 12345678901234567891 is refused although it would fit in 64 unsigned
    // bits. An exponent of 10^17 is accepted and one of 10^18 refused, while leading zeros in an
    // exponent do not count. Signs below zero, stray spaces, hexadecimal, "inf" and "nan" give no
    // value.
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
        {"1e9999999999999999999", std::nullopt},
    };
    for (const tolerance_case& row : cases) {
        EXPECT_EQ(parse_tolerance(row.text), row.expected) << row.text;
    }
}

} // namespace

namespace {

// The digits depend only on the count and the seed, so a failure can be repeated. The standard
// fixes the output of mt19937 but not that of its distributions, which is why the remainder is
// taken directly.
std::string digits_of(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string digits(count, '0');
    for (char& digit : digits) {
        digit = static_cast<char>('0' + random() % 10);
    }
    // A nonzero first digit makes `count` the number of significant digits and keeps the number
    // free of leading zeros. The count must be at least 1, as front() needs a character to refer
    // to.
    digits.front() = '7';
    return digits;
}

// A few splits of a long pair's common prefix: none, some, all.
std::vector<std::size_t> some_splits(const std::string& output, const std::string& answer)
{
    const std::size_t common = common_prefix_length(output, answer);
    // Trying each split of a million-digit token would read it a million times over. When the
    // tokens share nothing, all three values are 0 and the same split is judged three times.
    return {0, common / 2, common};
}

// 4093 is a little under the 4096 that judge_split gives to its streams, and 1000 and 3 do not
// divide it evenly either, so the edges of the blocks drift against multiples of it.
const std::vector<std::vector<std::size_t>>& long_layouts()
{
    static const std::vector<std::vector<std::size_t>> layouts{{4093}, {1000, 3}, {}};
    return layouts;
}

// Leaves out the ending at the end of the data to save time: three splits and three layouts
// already make nine judgements for each pair.
void expect_long_as_model(const std::string& output, const std::string& answer, const token_model::settings& rules)
{
    expect_everywhere({output, answer, rules, token_model::judge(output, answer, rules)}, some_splits(output, answer),
                      long_layouts(), {token_ending::followed});
}

} // namespace

// Numbers of 10^5 to 10^6 digits, far more than the judgement keeps, crossing many buffers.
TEST(TokenPair, JudgesLongNumbersAsTheModelDoes)
{
    for (const std::size_t length : {std::size_t{100'000}, std::size_t{1'000'000}}) {
        const std::string digits = digits_of(length, static_cast<std::uint32_t>(length));
        std::string changed_last = digits;
        // Changes the number by exactly one unit in its last place: up by one, or down from 9 to
        // 8, so that no carry reaches the other digits.
        changed_last.back() = static_cast<char>(changed_last.back() == '9' ? '8' : changed_last.back() + 1);
        std::string changed_middle = digits;
        // The digit becomes 0, or 1 if it was 0, so it always changes. The two long numbers then
        // agree for half their length before they part.
        changed_middle[length / 2] = static_cast<char>(changed_middle[length / 2] == '0' ? '1' : '0');
        const std::string fraction = "0." + digits;
        // Writes the same value as `fraction` with another exponent: the digits 7123456 would give
        // 712.3456e-3, which is 0.7123456.
        const std::string shifted = digits.substr(0, 3) + "." + digits.substr(3) + "e-3";
        // Covers equal values in other spellings (leading zeros, a plus sign) and values that
        // differ in the last digit, in the middle, in sign or by a factor of ten.
        const std::vector<std::pair<std::string, std::string>> integer_pairs{
            {digits, digits},       {changed_last, digits}, {digits, changed_middle}, {"000" + digits, digits},
            {"-" + digits, digits}, {digits + "0", digits}, {"+" + digits, digits},
        };
        for (const auto& [output, answer] : integer_pairs) {
            expect_long_as_model(output, answer, integers);
        }
        // `fraction` with the exponent `length` equals `digits` as an integer, so that pair has
        // one value in two very different spellings. The last rows put a long run of zeros or
        // nines next to the bound of 1e-6, so only a digit far along the number tells whether the
        // difference is on it, just under it or just past it.
        const std::vector<std::pair<std::string, std::string>> real_pairs{
            {fraction, "0." + changed_last},
            {"0." + changed_middle, fraction},
            {fraction + "0000", fraction},
            {shifted, digits.substr(0, 3) + "." + changed_last.substr(3) + "e-3"},
            {fraction + "e" + std::to_string(length), digits},
            {fraction + "e" + std::to_string(length), changed_last},
            // |s - a| = 1e-6 exactly behind many digits, and a digit past it.
            {"1.000001" + digits, "1.000000" + digits},
            {"1.000001" + changed_last, "1.000000" + digits},
            {"1.000001" + digits, "1.000000" + changed_last},
            {"0.999999" + digits, "1.000000" + digits},
            {"1", "0.999999" + digits},
            {"1.000001", "1." + std::string(length, '0')},
            {"1.0000010" + std::string(length, '0') + "1", "1"},
            {"1.0000009" + std::string(length, '9'), "1"},
            {"1" + std::string(length, '0') + ".000001", "1" + std::string(length, '0')},
            {"1" + std::string(length, '0') + ".0000010000001", "1" + std::string(length, '0')},
            {"1" + std::string(length, '0') + ".0000009999999", "1" + std::string(length, '0')},
        };
        for (const auto& [output, answer] : real_pairs) {
            // The same pairs are judged under both kinds of tolerance, because one bound is fixed
            // and the other grows with the answer: against 10^length an error of 0.000001 sits on
            // the absolute bound and is tiny beside the relative one.
            expect_long_as_model(output, answer, absolute_6);
            expect_long_as_model(output, answer, relative_6);
        }
    }
}

// Where the two numbers' powers of ten differ and each has more significant digits than are kept,
// the digits past the kept ones are paired in different places and cannot be compared in fixed
// memory: a difference there that the kept digits cannot settle goes to the output.
TEST(TokenPair, GivesTheOutputTheBenefitOfTheDoubtBeyondTheKeptDigitsOfDifferentPowers)
{
    // The verdict expected of the model needs the last digit to be raised. The difference is then
    // 1e-6 plus one unit at the 5006th place, just past the bound. With a seed whose last digit is
    // 9, the digit would drop to 8 and the difference would fall within the bound.
    const std::string digits = digits_of(5'000, 5);
    std::string changed_last = digits;
    changed_last.back() = static_cast<char>(changed_last.back() == '9' ? '8' : changed_last.back() + 1);
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"0.999999" + digits, "1.000000" + changed_last},
        {"1.000000" + changed_last, "0.999999" + digits},
    };
    for (const auto& [output, answer] : pairs) {
        // Shows that the exact answer really is outside the tolerance, so that the acceptance
        // expected below comes from the limit on kept digits and not from the numbers.
        EXPECT_EQ(name_of(token_model::judge(output, answer, absolute_6)), name_of(verdict::outside_tolerance));
        expect_everywhere({output, answer, absolute_6, verdict::accepted}, some_splits(output, answer), long_layouts());
    }
}

// A relative tolerance of an answer with more significant digits than are kept bounds the error
// by more digits than are kept: the output gets the benefit of the doubt there too.
TEST(TokenPair, GivesTheOutputTheBenefitOfTheDoubtBeyondTheKeptDigitsOfARelativeBound)
{
    // The outputs are built as the answer times 1.000001, which is exactly the relative bound.
    // With the single digit 5 the answer would be 1.5, and 15 times 1000001 is 15000015; seven
    // places make it 1.5000015, off by 1.5e-6. The second output adds a further digit 1 and one
    // more place, 1.50000151, and so goes just past the bound.
    const std::string digits = digits_of(5'000, 6);
    const std::string answer = "1." + digits;
    const std::string places = std::to_string(digits.size() + 6);
    const std::string on_bound = token_model::multiply("1" + digits, "1000001") + "e-" + places;
    const std::string past_bound =
        token_model::multiply("1" + digits, "1000001") + "1e-" + std::to_string(digits.size() + 7);
    // The model tells the two outputs apart, while the judgement is expected to accept both.
    // Keeping more digits in the judgement could turn the second verdict, and this test would then
    // have to change with it.
    EXPECT_EQ(name_of(token_model::judge(on_bound, answer, relative_6)), name_of(verdict::accepted));
    EXPECT_EQ(name_of(token_model::judge(past_bound, answer, relative_6)), name_of(verdict::outside_tolerance));
    for (const std::string& output : {on_bound, past_bound}) {
        expect_everywhere({output, answer, relative_6, verdict::accepted}, some_splits(output, answer), long_layouts());
    }
}

// Exponents beyond the model's arithmetic, with verdicts that follow from the sizes alone.
TEST(TokenPair, DecidesHugeExponentsBySize)
{
    // An exponent of a hundred digits fits no built-in integer. As every_split also cuts inside
    // the exponent, its digits are divided between the prefix and the stream at each possible
    // place.
    const std::string huge(100, '7');
    // The expected verdicts need no arithmetic on the exponents. A tiny output against 0 passes an
    // absolute tolerance but not a relative one, whose bound is 0. Against 1 it is off by just
    // under 1, so it passes an absolute tolerance of 1 and fails 1e-6. A zero significand stays
    // zero whatever its exponent.
    const std::vector<pair_case> cases{
        {"1e" + huge, "1e" + huge, absolute_6, verdict::accepted},
        {"1.0e" + huge, "1e" + huge, relative_6, verdict::accepted},
        {"1", "1e" + huge, absolute_6, verdict::outside_tolerance},
        {"1", "1e" + huge, relative_6, verdict::outside_tolerance},
        {"1e" + huge, "1", both_6, verdict::outside_tolerance},
        {"-1e" + huge, "1e" + huge, relative_6, verdict::outside_tolerance},
        {"0", "1e-" + huge, absolute_6, verdict::accepted},
        {"0", "1e-" + huge, relative_6, verdict::outside_tolerance},
        {"-1e-" + huge, "1e-" + huge, absolute_6, verdict::accepted},
        {"1e-" + huge, "0", absolute_6, verdict::accepted},
        {"1e-" + huge, "0", relative_6, verdict::outside_tolerance},
        {"1e-" + huge, "1", absolute_6, verdict::outside_tolerance},
        {"1e-" + huge, "1", rules("1", nullptr), verdict::accepted},
        {"1e" + huge, "1e" + huge, integers, verdict::accepted},
        {"1e" + huge, "1", integers, verdict::integers_differ},
        {"1e-" + huge, "0", integers, verdict::integers_differ},
        {"0e" + huge, "0", integers, verdict::accepted},
    };
    for (const pair_case& row : cases) {
        expect_everywhere({row.output, row.answer, row.rules, row.expected}, every_split(row.output, row.answer),
                          short_layouts());
    }
}

TEST(TokenPair, FormatsEstimatesAsShortDecimals)
{
    struct format_case {
        decimal_estimate estimate;
        std::string text;
    };
    // An estimate is a three-digit significand times a power of ten, with a flag for infinity: 667
    // and -4 give 0.0667. The texts follow the style of printf's %.3g, which drops trailing zeros
    // and changes to an exponent from 1000 up and below 0.0001. The exponents here also go far
    // past what a double could hold.
    const std::vector<format_case> cases{
        {{100, -2, false}, "1"},      {{123, -2, false}, "1.23"},
        {{120, -1, false}, "12"},     {{999, 0, false}, "999"},
        {{100, 1, false}, "1e+03"},   {{150, 18, false}, "1.5e+20"},
        {{667, -4, false}, "0.0667"}, {{100, -6, false}, "0.0001"},
        {{100, -8, false}, "1e-06"},  {{100, -1'000'000'000'000'000'002, false}, "1e-1000000000000000000"},
        {{0, 0, false}, "0"},         {{0, 0, true}, "inf"},
    };
    for (const format_case& row : cases) {
        EXPECT_EQ(format_estimate(row.estimate).view(), row.text)
            << row.estimate.significand << "e" << row.estimate.exponent;
    }
    EXPECT_EQ(estimate_of(decimal_tolerance{1, -6}), (decimal_estimate{100, -8, false}));
    // Rounding always leaves three digits. 12345 becomes 123 with exponent 2 and 12350 becomes
    // 124; 99950 rounds up to 1000, which has to be carried into 100 with exponent 3; 7 is widened
    // to 700 and its exponent lowered by 2 to keep the value.
    EXPECT_EQ(round_estimate(12'345, 0), (decimal_estimate{123, 2, false}));
    EXPECT_EQ(round_estimate(12'350, 0), (decimal_estimate{124, 2, false}));
    EXPECT_EQ(round_estimate(99'950, 0), (decimal_estimate{100, 3, false}));
    EXPECT_EQ(round_estimate(7, -3), (decimal_estimate{700, -5, false}));
}

// Exponents of more digits than 64 bits hold, which the model's arithmetic refuses, stay huge
// or tiny: 19 nines overflow a count that multiplies before it saturates.
TEST(TokenPair, KeepsExponentsPastSixtyFourBitsHugeOrTiny)
{
    struct exponent_case {
        std::string output;
        std::string answer;
        token_difference expected;
    };
    // 9999999999999999999 fits in 64 unsigned bits but not in 64 signed ones, where it would wrap
    // to -8446744073709551617. The huge first output would then look tiny and be accepted against
    // 0, and the tiny second one would look huge.
    const std::vector<exponent_case> cases{
        {"1e9999999999999999999", "0", token_difference::outside_tolerance},
        {"1e-9999999999999999999", "0", token_difference::none},
        {"-1e99999999999999999999999", "1", token_difference::outside_tolerance},
        {"0", "1e9999999999999999999", token_difference::outside_tolerance},
    };
    const token_settings settings = settings_of(absolute_6);
    for (const exponent_case& row : cases) {
        EXPECT_EQ(judge_split(row.output, row.answer, settings, 0, {}).difference, row.expected)
            << row.output << " against " << row.answer;
    }
}

TEST(TokenPair, ReportsBothErrorsAndTheTolerancesBroken)
{
    struct error_case {
        std::string output;
        std::string answer;
        token_model::settings rules;
        std::string absolute_error;
        std::string relative_error;
    };
    // The relative error is the absolute one divided by the size of the answer: 0.1 / 1.5 gives
    // 0.0667, and an answer of 0 gives inf. In the last row the error is 2.0000001e-6, which
    // prints as 2e-06 just like the relative tolerance and still breaks it, so the verdict cannot
    // be drawn from the rounded estimates.
    const std::vector<error_case> cases{
        {"1.6", "1.5", both_6, "0.1", "0.0667"},
        {"1e-5", "0", both_6, "1e-05", "inf"},
        {"-2", "2", absolute_6, "4", "2"},
        {"2e999999999999999999", "1e999999999999999999", relative_6, "1e+999999999999999999", "1"},
        {"1", "3e-999999999999999999", absolute_6, "1", "3.33e+999999999999999998"},
        {"1.0000020000001", "1", rules("0.000001", "0.000002"), "2e-06", "2e-06"},
    };
    for (const error_case& row : cases) {
        const token_settings settings = settings_of(row.rules);
        const token_judgement judgement = judge_split(row.output, row.answer, settings, 0, {});
        // The errors are looked at only for a pair outside the tolerance, so any other verdict
        // ends the test before them.
        ASSERT_EQ(judgement.difference, token_difference::outside_tolerance)
            << describe(row.output, row.answer, row.rules);
        EXPECT_EQ(judgement.compared_as, answer_kind::real);
        EXPECT_EQ(format_estimate(judgement.absolute_error).view(), row.absolute_error) << row.output;
        EXPECT_EQ(format_estimate(judgement.relative_error).view(), row.relative_error) << row.output;
        // In these rows each tolerance that is set is also broken, so the flag must equal whether
        // it was set. One that was not given must not be reported as broken.
        EXPECT_EQ(judgement.absolute_broken, row.rules.absolute.has_value()) << row.output;
        EXPECT_EQ(judgement.relative_broken, row.rules.relative.has_value()) << row.output;
    }
}

TEST(TokenPair, TellsHowTheAnswerWasCompared)
{
    struct kind_case {
        std::string output;
        std::string answer;
        token_model::settings rules;
        answer_kind kind;
    };
    // The kind follows from the answer and the settings, whatever the output holds: "x" against
    // "5" is still an integer comparison, and against "5.0" a real one if a tolerance is set.
    // Without a tolerance "5.0" is compared as a string.
    const std::vector<kind_case> cases{
        {"5", "5", strings, answer_kind::string},
        {"5", "5", absolute_6, answer_kind::real},
        {"5", "5", integers, answer_kind::integer},
        {"5", "5.0", integers, answer_kind::string},
        {"x", "5", integers_absolute, answer_kind::integer},
        {"x", "5.0", integers_absolute, answer_kind::real},
        {"x", "y", absolute_6, answer_kind::string},
    };
    for (const kind_case& row : cases) {
        // The kind has to come out the same wherever the prefix ends, including the split where
        // the answer lies wholly in the prefix and its stream has no byte of it left.
        for (const std::size_t prefix : every_split(row.output, row.answer)) {
            EXPECT_EQ(judge_split(row.output, row.answer, settings_of(row.rules), prefix, {}).compared_as, row.kind)
                << describe(row.output, row.answer, row.rules) << ", prefix " << prefix;
        }
    }
}

namespace {

// A short token near the grammar: signs, digits with leading zeros, points and exponent marks,
// and now and then a byte that leaves it.
// cppcheck-suppress constParameter ; drawing a number changes the engine
std::string random_token(std::mt19937& random)
{
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    // Gives from none to `most` digits, so a part of the number may be empty. That is how forms at
    // the edge of the grammar arise, such as "5.", ".5", "." or "1e+".
    const auto digits = [&](unsigned most) {
        std::string text(random() % (most + 1), '0');
        for (char& digit : text) {
            // Four digits in ten are drawn from 0 and 1 alone, which makes leading zeros, trailing
            // zeros and zero values far more common than even draws would.
            digit = static_cast<char>(chance(40) ? '0' + random() % 2 : '0' + random() % 10);
        }
        return text;
    };
    std::string token;
    token += chance(30) ? (chance(50) ? "-" : "+") : "";
    token += digits(4);
    token += chance(50) ? "." + digits(4) : "";
    // At most two digits are drawn for the exponent, which keeps the numbers within reach of the
    // model's exact arithmetic.
    token += chance(25) ? std::string(chance(50) ? "e" : "E") + (chance(40) ? (chance(50) ? "-" : "+") : "") + digits(2)
                        : "";
    if (chance(8)) {
        const std::string odd = "x.+-eEA";
        token.insert(random() % (token.size() + 1), 1, odd[random() % odd.size()]);
    }
    // Each part can come out empty at once, and a token needs at least one byte.
    return token.empty() ? "0" : token;
}

// The answer's token changed a little: a byte replaced, added or removed, or a zero put in.
// cppcheck-suppress constParameter ; drawing a number changes the engine
std::string changed_token(std::string token, std::mt19937& random)
{
    const std::string bytes = "0123456789.-+eE";
    // The position may be one past the last byte, which suits an insertion at the end. Replacing
    // or erasing there does nothing, so some pairs stay equal and the accepting path is tested
    // too.
    const std::size_t at = random() % (token.size() + 1);
    switch (random() % 4) {
    case 0:
        if (at < token.size()) {
            token[at] = bytes[random() % bytes.size()];
        }
        break;
    case 1:
        token.insert(at, 1, bytes[random() % bytes.size()]);
        break;
    case 2:
        // The last remaining byte is never erased, so the token cannot become empty.
        if (at < token.size() && token.size() > 1) {
            token.erase(at, 1);
        }
        break;
    default:
        // A zero can keep the value or change it, depending on where it lands: "5" becomes "05",
        // still 5, or "50".
        token.insert(at, 1, '0');
        break;
    }
    return token;
}

} // namespace

TEST(TokenPair, AgreesWithTheModelOnRandomShortTokens)
{
    // Mixes single and double tolerances, zero ones, wide ones such as 0.5 and 0.25 that short
    // random numbers can really meet, and the integer rule with and without them.
    const std::vector<token_model::settings> all_rules{
        strings,
        any_case,
        absolute_6,
        relative_6,
        both_6,
        integers,
        integers_absolute,
        rules("0.5", nullptr),
        rules(nullptr, "0.25"),
        rules("0.01", "0.1", false, false),
        rules("0", nullptr),
        rules(nullptr, "0", true),
        rules("1e-2", "1e-3", true),
    };
    // A fixed seed, so a failing round comes up again when the same build is run again.
    std::mt19937 random(20261219);
    for (int round = 0; round < 20'000; ++round) {
        const std::string answer = random_token(random);
        // Two unrelated tokens would nearly always differ by a lot, so three outputs in four are
        // the answer with one small change. These land near the bounds and share a prefix worth
        // splitting.
        const std::string output = random() % 4 == 0 ? random_token(random) : changed_token(answer, random);
        const token_model::settings& rules_used = all_rules[random() % all_rules.size()];
        expect_as_model(output, answer, rules_used);
        // A failure inside the helpers does not end this loop by itself. Without the check, the
        // remaining rounds would go on and could bury the first failing pair in messages.
        if (HasFatalFailure()) {
            return;
        }
    }
}
