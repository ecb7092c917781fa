/*
 * Judges pairs of player and answer texts with the number comparisons and checks the verdict. Most
 * tests collect rows holding the expected verdict for the grid, column and row rules, and one
 * shared function judges each row at every kernel level, block layout and buffer size. The tests
 * differ in how they build the texts: long equal stretches with one deciding place, equal numbers
 * with different spacing, and random pieces. The random test has no expected verdicts and compares
 * a run in single bytes with runs in larger buffers instead.
 */
#include "numbers/number_comparison.hpp"
#include "support/edge_table_checks.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"
#include "support/sequence_rules.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr verdict right = verdict::right;
constexpr verdict differs = verdict::differs;

using comparison = std::function<comparison_outcome(input_stream&, input_stream&)>;

// Binds a rule to a comparison of two streams, so judge need not know about rules. The rule is
// captured by value because the returned function outlives this call.
comparison sequences(sequence_rule rule)
{
    return [rule](input_stream& player, input_stream& answer) {
        return compare_by_sequence_rule(rule, step_count::kept, player, answer);
    };
}

// Every call builds its own sources and streams, as a comparison consumes both sides. The sources
// are declared first, so they outlive the streams that are built on them.
verdict judge(const comparison& compare, const std::string& player_text, const std::string& answer_text,
              const std::vector<std::size_t>& layout, std::size_t capacity)
{
    memory_source player_source(player_text, layout);
    memory_source answer_source(answer_text, layout);
    input_stream player(player_source, capacity);
    input_stream answer(answer_source, capacity);
    return compare(player, answer).result;
}

// One row per pair of files: the verdict of each program, in the order grid, column, row.
struct sequence_case {
    std::string player;
    std::string answer;
    // The cases expect right when one side simply ends and the other goes on with -1, but differs
    // when an x stops the first side instead.
    verdict grid;
    // Here the cases expect a side without a number to count as -1, whether it has ended or is
    // stopped by an x.
    verdict column;
    // Here a side without a number keeps its last one: "5 5" against "5" is right, while a further
    // -1 on the other side differs.
    verdict row;
};

// Judges every row under every block layout and several buffer sizes, so that each block
// boundary falls inside digit runs, after signs, inside white space and between the sides.
void expect_sequence_verdicts(const std::vector<sequence_case>& cases)
{
    at_every_kernel_level([&](kernel_level level) {
        for (const sequence_case& each : cases) {
            // Ties each verdict of the row to its rule, so the loops below need no separate code
            // for the three rules.
            const std::pair<sequence_rule, verdict> expected[] = {
                {sequence_rule::grid, each.grid}, {sequence_rule::column, each.column}, {sequence_rule::row, each.row}};
            for (const auto& [rule, expected_verdict] : expected) {
                for (const auto& layout : block_layouts()) {
                    for (const std::size_t capacity : {1U, 3U, 16U, 64U, 100U, 4096U}) {
                        // Compares names instead of enum values, so a failure prints readable
                        // verdicts.
                        EXPECT_STREQ(verdict_name(judge(sequences(rule), each.player, each.answer, layout, capacity)),
                                     verdict_name(expected_verdict))
                            << (rule == sequence_rule::grid     ? "grid"
                                : rule == sequence_rule::column ? "column"
                                                                : "row")
                            << " on '" << each.player.substr(0, 60) << "' against '" << each.answer.substr(0, 60)
                            << "' (" << describe_layout(layout) << ", buffer " << capacity << ", " << name_of(level)
                            << ")";
                    }
                }
            }
        }
    });
}

// The number rows of the edge table, through each rule's comparison.
TEST(NumberRules, GiveTheVerdictAndStepOfEveryEdgeCase)
{
    expect_edge_table_outcomes(rule_family::number);
}

// Long stretches of equal bytes, where whole runs of steps are passed over at once, with
// the one place that decides before, at and after the stretch's edges.
TEST(NumberSequenceRules, EqualStretchesDecideLikeSingleSteps)
{
    std::string numbers;
    for (int index = 0; numbers.size() < 3000; ++index) {
        // Yields a few hundred numbers of mixed sign, starting -50000, -42081, -34162, with a line
        // break after the first and then after every fifth. The text ends in white space, so
        // whatever a case appends starts a new number.
        numbers += std::to_string(index * 7919 % 100003 - 50000) + (index % 5 == 0 ? "\n" : " ");
    }
    // The last row ends in a chain of lone signs. Each read there fails and consumes one sign, on
    // both sides alike, so the comparison has to get through all of them to reach the 3 against
    // the 4.
    std::vector<sequence_case> cases{
        {numbers, numbers, right, right, right},
        {numbers + "7", numbers + "7\n", right, right, right},
        {numbers + "x", numbers + "x", right, right, right},
        {numbers, numbers + "-1 -1", right, right, differs},
        {numbers + "5", numbers + "+5", right, right, right},
        {numbers + "5", numbers + "55", differs, differs, differs},
        {numbers + "55", numbers + "5", differs, differs, differs},
        {numbers + "5 5", numbers + "5", differs, differs, right},
        {numbers + "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+- 3",
         numbers + "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+- 4", differs, differs, differs},
    };
    // The places are the start, both sides of byte 16, the middle, and the last digit, which is at
    // size minus 2 because a separator comes behind it.
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{17}, numbers.size() / 2, numbers.size() - 2}) {
        std::string digit_changed = numbers;
        // The place may hold a sign or a space, so the search moves on to the next digit. At 0 it
        // skips the minus and changes the 5 of -50000 to 6.
        const std::size_t digit = numbers.find_first_of("0123456789", at);
        ASSERT_NE(digit, std::string::npos);
        digit_changed[digit] = numbers[digit] == '9' ? '0' : static_cast<char>(numbers[digit] + 1);
        cases.push_back({digit_changed, numbers, differs, differs, differs});
        cases.push_back({numbers, digit_changed, differs, differs, differs});

        std::string stopped = numbers;
        // Neither side can read past the '#'. When both hold it at the same place they stop alike
        // and the verdict is right, but against the unchanged text it differs.
        stopped.insert(stopped.begin() + static_cast<std::ptrdiff_t>(at), '#');
        cases.push_back({stopped, stopped, right, right, right});
        cases.push_back({stopped, numbers, differs, differs, differs});
    }
    expect_sequence_verdicts(cases);
}

// Gives the same list on every run because the seed is fixed. The random shift by up to 49 bits
// spreads the lengths from one digit to fifteen, and every third number gets a minus sign.
std::vector<std::string> sample_numbers(std::size_t count)
{
    std::vector<std::string> numbers;
    std::mt19937_64 random(7);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string digits = std::to_string(random() % 1000000000000000ULL >> (random() % 50));
        numbers.push_back(index % 3 == 0 ? "-" + digits : digits);
    }
    // The fixed entries need a count above zero, and one large enough to keep their places apart.
    // With 300 they land at 150, 100, 75, 60, 50 and 42, so none overwrites another.
    numbers[count / 2] = "0";
    numbers[count / 3] = "1234567890123456"; // 16 digits
    numbers[count / 4] = "-123456789012345"; // sign and 15 digits
    numbers[count / 5] = "12345678901234567890";
    numbers[count / 6] = "-1234567890123456789012345678901"; // sign and 31 digits
    numbers[count / 7] = "12345678901234567890123456789012"; // 32 digits
    return numbers;
}

// Numbers one a line on one side, spaced and broken by CR LF on the other.
std::string one_a_line(const std::vector<std::string>& numbers)
{
    std::string text;
    for (const std::string& number : numbers) {
        text += number + "\n";
    }
    return text;
}

std::string spaced(const std::vector<std::string>& numbers)
{
    std::string text;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        // Every tenth number is followed by CR LF. With 300 numbers the last one is too, so an
        // appended tail is not glued to it.
        text += numbers[index] + (index % 10 == 9 ? "\r\n" : " ");
    }
    return text;
}

// The same numbers spaced differently, where runs of equal numbers are passed over a window
// at a time, with the one number that decides at several places in the run.
TEST(NumberSequenceRules, EqualNumbersSpacedDifferentlyDecideLikeSingleSteps)
{
    const std::vector<std::string> numbers = sample_numbers(300);
    // In the third row the player has one final 7 and the answer three spellings of it. Only the
    // row rule accepts this, since the player's last number goes on counting after its text has
    // ended.
    std::vector<sequence_case> cases{
        {one_a_line(numbers), spaced(numbers), right, right, right},
        {spaced(numbers), one_a_line(numbers), right, right, right},
        {one_a_line(numbers) + "007", spaced(numbers) + "7 +7 0007\n", differs, differs, right},
        {one_a_line(numbers) + "-0", spaced(numbers) + "0 +0 -0\n", differs, differs, right},
        {one_a_line(numbers) + "-0", spaced(numbers) + "0 +0 -1\n", differs, differs, differs},
        // The last of the passed-over numbers is the value a side keeps when it has no number.
        {one_a_line(numbers) + "007 x" + std::string(100, ' '), spaced(numbers) + "007 7 x" + std::string(100, ' '),
         differs, differs, right},
        {one_a_line(numbers) + "-0 x" + std::string(100, ' '), spaced(numbers) + "-0 0 x" + std::string(100, ' '),
         differs, differs, right},
        {one_a_line(numbers) + "-123456789012345678901234567 x" + std::string(100, ' '),
         spaced(numbers) + "-123456789012345678901234567 -0123456789012345678901234567 x" + std::string(100, ' '),
         differs, differs, right},
        {one_a_line(numbers) + "-123456789012345678901234567 x" + std::string(100, ' '),
         spaced(numbers) + "-123456789012345678901234567 -123456789012345678901234568 x" + std::string(100, ' '),
         differs, differs, differs},
        {one_a_line(numbers) + "-0 x" + std::string(100, ' '), spaced(numbers) + "-0 -1 x" + std::string(100, ' '),
         differs, right, differs},
    };
    for (const std::size_t at : {0U, 1U, 5U, 6U, 77U, 150U, 299U}) {
        const std::pair<std::string, std::string> replacements[] = {{"7", "+7"},     {"0", "-0"},  {"7", "007"},
                                                                    {"-7", "-0007"}, {"12", "21"}, {"5", "55"},
                                                                    {"-5", "5"},     {"5", "5 x"}};
        for (const auto& [mine, theirs] : replacements) {
            std::vector<std::string> player = numbers;
            std::vector<std::string> answer = numbers;
            player[at] = mine;
            answer[at] = theirs;
            // Works only because no unequal pair starts with 7, 0 or -7. A new pair has to respect
            // that or it gets the wrong expected verdict.
            const bool equal = mine == "7" || mine == "0" || mine == "-7";
            const verdict expected = equal ? right : differs;
            cases.push_back({one_a_line(player), spaced(answer), expected, expected, expected});
            cases.push_back({spaced(answer), one_a_line(player), expected, expected, expected});
        }
        std::vector<std::string> stopped = numbers;
        // With ".5" behind a number both sides read its whole part and then stop at the same
        // point, so everything after it no longer matters and the verdict is right.
        stopped[at] += ".5";
        cases.push_back({one_a_line(stopped), spaced(stopped), right, right, right});
        std::vector<std::string> shorter = numbers;
        // Removing a number shifts all later ones by a place. At 299 there are none to shift, and
        // the row verdict then rests on the last two numbers being different, because the shorter
        // side keeps its last one.
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at));
        cases.push_back({one_a_line(shorter), spaced(numbers), differs, differs, differs});
    }
    expect_sequence_verdicts(cases);
}

// However the bytes arrive, the verdict is the same: random pairs judged through whole
// buffers, where equal stretches are passed over in bulk, against single-byte blocks, where
// every number is read piece by piece; at every kernel level.
TEST(NumberSequenceRules, VerdictDoesNotDependOnTheBlocks)
{
    at_every_kernel_level([](kernel_level level) {
        // Created anew for each kernel level with a fixed seed, so all levels judge the same
        // texts.
        std::mt19937 random(20261218);
        // The order matters: the first round picks its numbers from the five entries starting at
        // index 3, which are 1, -1, +2, 0 and 00.
        const std::string pieces[] = {" ",          "\n",        "\r\n", "1", "-1", "+2", "0",
                                      "00",         "7",         "-",    "+", "x",  ".",  "12345678901234567890",
                                      "4294967297", "2147483648"};
        const auto random_text = [&](std::size_t count) {
            std::string text;
            for (std::size_t index = 0; index < count; ++index) {
                // Pieces are joined without separators, so they can merge: "1", "00" and "7" in a
                // row become the number 1007, and signs can pile up.
                text += pieces[random() % std::size(pieces)];
            }
            return text;
        };
        const std::string spaces[] = {" ", "\n", "\r\n", "\t", "  "};
        for (int round = 0; round < 3000; ++round) {
            // The same numbers with other white space, one of them changed now and then.
            std::vector<std::string> numbers;
            for (std::size_t index = random() % 60; index != 0; --index) {
                numbers.push_back(pieces[3 + random() % 5]);
            }
            std::string player;
            std::string answer;
            // There are at most 59 numbers, so an index from 60 to 79 leaves the pair unchanged
            // apart from its white space.
            const std::size_t changed = random() % 80;
            for (std::size_t index = 0; index < numbers.size(); ++index) {
                player += numbers[index] + spaces[random() % std::size(spaces)];
                answer += (index == changed ? pieces[random() % std::size(pieces)] : numbers[index]) +
                          spaces[random() % std::size(spaces)];
            }
            for (const sequence_rule rule : {sequence_rule::grid, sequence_rule::column, sequence_rule::row}) {
                // The right verdict is not known for random texts, so the run with one-byte blocks
                // and a one-byte buffer serves as the reference.
                const verdict piecewise = judge(sequences(rule), player, answer, {1}, 1);
                EXPECT_STREQ(verdict_name(judge(sequences(rule), player, answer, {}, 4096)), verdict_name(piecewise))
                    << "'" << player << "' against '" << answer << "' (" << name_of(level) << ")";
            }
        }
        for (int round = 0; round < 3000; ++round) {
            const std::string common = random_text(random() % 40);
            // Up to three further pieces follow the common part on each side, and either tail may
            // be empty. A tail can also extend the last common number, as when "7" behind "1"
            // makes 17, so the difference may begin inside a number.
            const std::string player = common + random_text(random() % 4);
            const std::string answer = common + random_text(random() % 4);
            for (const sequence_rule rule : {sequence_rule::grid, sequence_rule::column, sequence_rule::row}) {
                const verdict piecewise = judge(sequences(rule), player, answer, {1}, 1);
                for (const std::size_t capacity : {7U, 64U, 4096U}) {
                    EXPECT_STREQ(verdict_name(judge(sequences(rule), player, answer, {}, capacity)),
                                 verdict_name(piecewise))
                        << "'" << player << "' against '" << answer << "', buffer " << capacity << " ("
                        << name_of(level) << ")";
                }
            }
        }
    });
}

} // namespace
