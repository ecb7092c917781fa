#include "frame/input_stream.hpp"
#include "support/checker_run.hpp"

#include <gtest/gtest.h>

namespace {

const std::string right_record = "Right Output!!!\n10\n";
const std::string differs_record = "Player's string differs with the answer!\n0\n";

struct program_case {
    const char* program;
    std::string player;
    std::string answer;
    bool right;
};

void expect_records(const std::vector<program_case>& cases)
{
    for (const program_case& each : cases) {
        checker_sandbox sandbox;
        const checker_result result = sandbox.judge(each.program, each.player, each.answer);
        EXPECT_EQ(result.record, each.right ? right_record : differs_record)
            << each.program << " on '" << each.player << "' against '" << each.answer << "'";
        EXPECT_EQ(result.exit_status, each.right ? 1 : 0) << each.program;
        EXPECT_EQ(result.standard_error, "") << each.program;
    }
}

TEST(TextCheckers, WriteTheVerdictAndExitStatusOfTheirRule)
{
    expect_records({
        {"chk_line_verbatim", "abc\nxyz\n", "abc\n", true},
        {"chk_line_verbatim", "abc\r\n", "abc\n", false},
        {"chk_line_verbatim", "", "", true},
        {"chk_page_verbatim", "ab\ncd\n", "abcd", true},
        {"chk_page_verbatim", "abc\nxyz\n", "abc\n", false},
        {"chk_page_verbatim", "ab\xC3zzz", "ab", true},
    });
}

TEST(TextCheckers, RightRecordIsExactlyNineteenBytes)
{
    checker_sandbox sandbox;
    const checker_result result = sandbox.judge("chk_line_verbatim", "x", "x\n");
    ASSERT_TRUE(result.record.has_value());
    EXPECT_EQ(result.record->size(), 19U);
}

// Files larger than the reader's buffer, with the deciding byte just before, at and after
// a buffer boundary of the real programs.
TEST(TextCheckers, DecideAcrossTheReadersBufferBoundary)
{
    const std::size_t boundary = input_stream::default_capacity;
    std::string lines;
    while (lines.size() < 3 * boundary) {
        lines += "the quick brown fox jumps over the lazy dog 0123456789\n";
    }
    for (const std::size_t at : {boundary - 1, boundary, boundary + 1, 2 * boundary + 7}) {
        std::string changed = lines;
        changed[at] = changed[at] == '#' ? '%' : '#';
        expect_records({
            {"chk_page_verbatim", lines, lines, true},
            {"chk_page_verbatim", changed, lines, false},
            {"chk_page_verbatim", lines, changed, false},
            {"chk_line_verbatim", std::string(at, 'a') + "b", std::string(at, 'a') + "c", false},
            {"chk_line_verbatim", std::string(at, 'a'), std::string(at, 'a') + "\n", true},
            {"chk_line_verbatim", std::string(at, 'a') + "\xC3", std::string(at, 'a') + "\n", true},
        });
    }
}

} // namespace
