// Each level's staging of a side's characters against the plain level's, and the whole text
// comparison at each forced level against the plain one, on this processor without an emulator.
#include "comparisons/any_rule.hpp"
#include "core/processor_features.hpp"
#include "support/each_kernel_level.hpp"
#include "support/memory_source.hpp"
#include "support/text_kernel_bytes.hpp"
#include "text/comparison.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string random_text(std::mt19937& random, std::size_t length)
{
    const std::vector<unsigned char> bytes = random_edge_bytes(random, length);
    return {bytes.begin(), bytes.end()};
}

// What a side stages at one level, each stretch as it is staged until the data ends.
template <class Rule, kernel_level Level>
std::vector<std::string> staged_stretches(const std::string& text, std::size_t capacity, std::size_t limit)
{
    memory_source source(text, {});
    input_stream side(source, capacity);
    std::vector<std::string> stretches;
    text_detail::staged_characters<Rule> characters;
    do {
        characters.template stage<Level>(side, limit);
        stretches.emplace_back(reinterpret_cast<const char*>(characters.next()), characters.remaining());
    } while (side.fill());
    return stretches;
}

// Staging packs whole blocks while they hold no line end and fit the limit, then blocks cut at a
// line end or the limit, then bytes, by what is left of the buffer and of the limit; at each
// level the stretches must be the plain level's.
TEST(StagedCharacters, StageTheSameStretchesAsThePlainLevel)
{
    std::mt19937 random(3);
    for_each_rule([&](auto rule_tag, const char* name) {
        using rule = typename decltype(rule_tag)::type;
        for (int trial = 0; trial < 300; ++trial) {
            const std::string text = random_text(random, random() % 400);
            for (const std::size_t capacity : {16U, 33U, 64U, 65U, 97U, 4096U}) {
                for (const std::size_t limit : {1U, 15U, 16U, 17U, 31U, 32U, 33U, 63U, 64U, 65U, 96U, 97U, 4096U}) {
                    const std::vector<std::string> plain =
                        staged_stretches<rule, kernel_level::plain>(text, capacity, limit);
                    at_each_level([&](auto level) {
                        ASSERT_EQ((staged_stretches<rule, decltype(level)::value>(text, capacity, limit)), plain)
                            << name << ", buffer " << capacity << ", limit " << limit;
                    });
                }
            }
        }
    });
}

// Stages `text`, which holds a line end at `offset`, at each level with each buffer capacity and
// limit, and expects the plain level's stretches.
template <class Rule>
void expect_stretches_of_plain_level(const std::string& text, const char* rule_name, std::size_t offset)
{
    for (const std::size_t capacity : {127U, 128U, 129U, 192U, 4096U}) {
        for (const std::size_t limit : {63U, 64U, 65U, 128U, 4096U}) {
            const std::vector<std::string> plain = staged_stretches<Rule, kernel_level::plain>(text, capacity, limit);
            at_each_level([&](auto level) {
                ASSERT_EQ((staged_stretches<Rule, decltype(level)::value>(text, capacity, limit)), plain)
                    << rule_name << ", line end " << static_cast<unsigned>(static_cast<unsigned char>(text[offset]))
                    << " at " << offset << ", buffer " << capacity << ", limit " << limit;
            });
        }
    }
}

// A line end (a newline, or a high byte) at each offset of the first three blocks of a text
// whose blanks fall differently in each block, with the buffer ending before, at and after a
// block's end and limits around a block's characters: every level stops where the plain one
// does, including the levels that classify a block ahead of its compress.
TEST(StagedCharacters, StopWhereThePlainLevelDoesAtEveryOffsetOfABlock)
{
    constexpr std::size_t block = 64;
    std::string words;
    for (std::size_t index = 0; index < 5 * block; ++index) {
        words += index % 7 == 3 || index % 11 == 5 ? ' ' : static_cast<char>('a' + index % 26);
    }
    for_each_rule([&](auto rule_tag, const char* name) {
        using rule = typename decltype(rule_tag)::type;
        for (const char line_end : {'\n', '\x80'}) {
            for (std::size_t offset = 0; offset < 3 * block; ++offset) {
                std::string text = words;
                text[offset] = line_end;
                expect_stretches_of_plain_level<rule>(text, name, offset);
            }
        }
    });
}

// Each test forces levels; the next one starts at the level a run would choose.
class ForcedLevel : public ::testing::Test {
protected:
    void TearDown() override { force_kernel_level(runnable_kernel_levels().back()); }
};

// A side's text spaced differently from the other's: blanks doubled or dropped, line breaks
// as CR LF, so that the comparison goes between identical runs and staged stretches.
std::string respaced(std::mt19937& random, const std::string& text)
{
    std::uniform_int_distribution<unsigned> eighths(0, 7);
    std::string result;
    for (const char byte : text) {
        const unsigned choice = eighths(random);
        if (byte == ' ' && choice == 0) {
            continue;
        }
        if (byte == '\n' && choice < 4) {
            result += '\r';
        }
        result += byte;
        if (byte == ' ' && choice == 1) {
            result += "  \t";
        }
    }
    if (!result.empty() && eighths(random) < 2) {
        result[std::uniform_int_distribution<std::size_t>(0, result.size() - 1)(random)] ^= 0x01;
    }
    return result;
}

// A rule's whole comparison at one step count, by the instance that the programs link.
struct judged_by {
    rule_id rule;
    step_count count;
};

comparison_outcome compare_at(judged_by by, kernel_level level, const std::string& player_text,
                              const std::string& answer_text, const std::vector<std::size_t>& layout,
                              std::size_t capacity)
{
    force_kernel_level(level);
    memory_source player_source(player_text, layout);
    memory_source answer_source(answer_text, layout);
    input_stream player(player_source, capacity);
    input_stream answer(answer_source, capacity);
    return compare_by_rule(by.rule, player, answer, by.count);
}

std::string describe(const comparison_outcome& outcome)
{
    return std::string(outcome.result == verdict::right ? "right" : "differs") + " at step " +
           std::to_string(outcome.step) + ", player " + std::to_string(outcome.player.offset) + "/" +
           std::to_string(static_cast<int>(outcome.player.held)) + ", answer " + std::to_string(outcome.answer.offset) +
           "/" + std::to_string(static_cast<int>(outcome.answer.held));
}

void expect_outcomes_as_plain(rule_id rule, std::mt19937& random)
{
    for (int trial = 0; trial < 150; ++trial) {
        std::string text = random_text(random, random() % 3000);
        if (trial % 2 == 0) {
            std::replace_if(
                text.begin(), text.end(), [](char byte) { return byte == '\n'; }, ' ');
        }
        const std::string other = trial % 3 == 0 ? text : respaced(random, text);
        for (const std::vector<std::size_t>& layout : {std::vector<std::size_t>{}, std::vector<std::size_t>{15, 17}}) {
            for (const std::size_t capacity : {64U, 1000U, 4096U}) {
                for (const step_count count : {step_count::kept, step_count::skipped}) {
                    const comparison_outcome plain =
                        compare_at({rule, count}, kernel_level::plain, text, other, layout, capacity);
                    for (const kernel_level level : runnable_kernel_levels()) {
                        ASSERT_EQ(describe(compare_at({rule, count}, level, text, other, layout, capacity)),
                                  describe(plain))
                            << info_of(rule).name << " at " << name_of(level) << ", trial " << trial << ", buffer "
                            << capacity;
                    }
                }
            }
        }
    }
}

TEST_F(ForcedLevel, EveryLevelDecidesAsThePlainLevelWithTheSameStepAndPlaces)
{
    std::mt19937 random(5);
    for (const rule_id rule :
         {rule_id::line_verbatim, rule_id::page_verbatim, rule_id::page_visible, rule_id::line_visible}) {
        expect_outcomes_as_plain(rule, random);
    }
}

// A byte 0x80 that the vector loops leave to the scalar tail still ends the line, at every level.
TEST_F(ForcedLevel, HighByteInTheScalarTailEndsTheLineAtEveryLevel)
{
    struct tail_case {
        std::size_t before; // identical bytes before the 0x80: past 16, 32 and 64, by a few
        std::uint64_t step;
    };
    for (const rule_id rule : {rule_id::line_verbatim, rule_id::page_verbatim}) {
        for (const tail_case each : {tail_case{17, 18}, tail_case{33, 34}, tail_case{65, 66}, tail_case{70, 71}}) {
            const std::string text = std::string(each.before, 'x') + "\x80" + "tail";
            for (const kernel_level level : runnable_kernel_levels()) {
                const comparison_outcome outcome =
                    compare_at({rule, step_count::kept}, level, text, text + "!", {}, 4096);
                EXPECT_EQ(outcome.result, verdict::right) << name_of(level) << ", " << each.before;
                EXPECT_EQ(outcome.step, each.step) << name_of(level) << ", " << each.before;
                EXPECT_EQ(outcome.player, (side_place{.offset = each.before, .held = held_kind::line_end}))
                    << name_of(level) << ", " << each.before;
            }
        }
    }
}

} // namespace
