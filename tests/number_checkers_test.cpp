/*
 * Runs the four number checker programs on small texts and checks the verdicts they record. Most
 * cases go through expect_records as rows of program, player's text, answer's text and whether the
 * verdict is right. The directory cases start the programs in a checker_sandbox instead and
 * compare the record and exit status themselves. The longer inputs are sized from
 * input_stream::default_capacity, so that numbers cross the edges of the read buffer or outgrow
 * it.
 */
#include "input/input_stream.hpp"
#include "support/checker_run.hpp"
#include "support/program_cases.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NumberCheckers, WriteTheVerdictAndExitStatusOfTheirRule)
{
    // An ended side counts as -1, so the grid rule takes "1 2" against "1 2 -1" as right. The
    // reverse fails because the player still read a number where the answer had ended, which the
    // column rule allows. The row rule carries the last number on instead, so "1 2" matches "1 2 2
    // 2". 4294967297 is 2^32 + 1, which would equal 1 if cut to 32 bits.
    expect_records(number_records, {
                                       {"chk_grid_numbers", "1\n2\n3\n", "1 2 3", true},
                                       {"chk_grid_numbers", "1 2", "1 2 -1", true},
                                       {"chk_grid_numbers", "1 2 -1", "1 2", false},
                                       {"chk_column_numbers", "1 2 -1", "1 2", true},
                                       {"chk_column_numbers", "1 2", "1 2 2", false},
                                       {"chk_row_numbers", "1 2", "1 2 2 2", true},
                                       {"chk_row_numbers", "1 2", "1 2 -1", false},
                                       {"chk_single_number", "+5 x", "005 y", true},
                                       {"chk_single_number", "5", "5 6", false},
                                       {"chk_grid_numbers", "4294967297", "1", false},
                                       {"chk_row_numbers", "1.5", "1.5", true},
                                       {"chk_column_numbers", "1 2 3 x", "1 2 3", false},
                                   });
}

// A directory opens for reading but every read fails. Judged as an empty file, half of these
// would be right; a side that could not be read fails the check instead.
TEST(NumberCheckers, DirectoryOnEitherSideFailsTheCheck)
{
    struct directory_case {
        const char* program;
        bool directory_is_player;
        std::string other;
    };
    // The -1 contents matter because an empty side would match them by value; "5\n" would differ
    // anyway, so there it is the message that tells a failed read from a wrong answer.
    for (const directory_case& each : std::vector<directory_case>{
             {"chk_grid_numbers", true, ""},
             {"chk_grid_numbers", true, "-1 -1\n"},
             {"chk_grid_numbers", true, "5\n"},
             {"chk_grid_numbers", false, "-1\n"},
             {"chk_column_numbers", false, "-1 -1\n"},
             {"chk_row_numbers", true, "x"},
             {"chk_single_number", true, "-1"},
             {"chk_single_number", false, "0"},
         }) {
        checker_sandbox sandbox;
        const std::string directory = sandbox.files().string();
        const std::string other = sandbox.write_file("other", each.other).string();
        // The player's path comes before the answer's, so swapping the two moves the directory to
        // the other side.
        const checker_result result = each.directory_is_player ? sandbox.run(each.program, {"in", directory, other})
                                                               : sandbox.run(each.program, {"in", other, directory});
        EXPECT_EQ(result.record, each.directory_is_player ? "Can not read player's output file!\n0\n"
                                                          : "Can not read standard answer!\n0\n")
            << each.program << (each.directory_is_player ? ": directory against '" : ": '") << each.other
            << (each.directory_is_player ? "'" : "' against a directory");
        // A failed read still exits with 0; the failure shows only in the record.
        EXPECT_EQ(result.exit_status, 0) << each.program;
    }
}

// Numbers whose digits, sign or white space lie on both sides of a boundary of the programs'
// read buffer, against the same numbers written one a line.
TEST(NumberCheckers, NumbersAcrossTheReadBufferBoundary)
{
    const std::size_t boundary = input_stream::default_capacity;
    const std::vector<std::string> tails = {"-123456789 5", "+42 -7", "1234567890123456789012345 3", "  \r\n 8 9",
                                            "- 4"};
    // With 3, "-123456789 5" leaves "-12" ahead of the boundary and "3456789 5" after it; with 1,
    // the sign stands there alone.
    for (const std::size_t before : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{9}}) {
        for (const std::string& tail : tails) {
            // The tail starts `before` bytes ahead of the boundary.
            std::string player(boundary - before, ' ');
            player += tail;
            std::string answer = "\n" + tail + "\n";
            std::string changed = answer;
            // The byte before the final newline is the last number's last digit. No tail ends in
            // 0, so this always changes the value.
            changed[changed.size() - 2] = '0';
            expect_records(number_records, {
                                               {"chk_grid_numbers", player, answer, true},
                                               {"chk_column_numbers", player, answer, true},
                                               {"chk_row_numbers", player, answer, true},
                                               {"chk_row_numbers", player, changed, false},
                                               {"chk_single_number", player, answer, true},
                                           });
        }
    }
}

TEST(NumberCheckers, LongNumbersAreComparedByTheirWholeValue)
{
    std::string digits;
    for (std::size_t index = 0; digits.size() < 3 * input_stream::default_capacity; ++index) {
        // Gives 1, 8, 6, 4, 2, 9, 7, 5, 3 and repeats; there is no zero, so the first digit is
        // significant.
        digits.push_back(static_cast<char>('1' + index * 7 % 9));
    }
    std::string first_changed = digits;
    first_changed[0] = '9';
    std::string last_changed = digits;
    // Picks a digit unlike the present one, so the values differ only at their very end.
    last_changed.back() = last_changed.back() == '9' ? '8' : '9';
    for (const char* program : {"chk_grid_numbers", "chk_column_numbers", "chk_row_numbers", "chk_single_number"}) {
        // The "+000" shifts the digits by four bytes, so equal values lie differently in the two
        // sides' buffers.
        expect_records(number_records, {
                                           {program, digits + "\n", "+000" + digits, true},
                                           {program, digits, last_changed, false},
                                           {program, first_changed, digits, false},
                                           {program, "-" + digits, digits, false},
                                       });
    }
    // The player ends after one number, so its carried value must still be compared in full with
    // each later one.
    expect_records(number_records, {
                                       {"chk_row_numbers", digits, digits + " " + digits + " " + digits, true},
                                       {"chk_row_numbers", digits, digits + " " + last_changed, false},
                                   });
}

} // namespace
