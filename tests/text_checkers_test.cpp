/*
 * Runs the real checker programs as separate processes on small and large player and answer texts,
 * and compares what they leave behind with the expected bytes. Most cases go through
 * expect_records, which gives each pair a fresh sandbox and checks the record, the exit status and
 * an empty standard error. The exact size of the record and the handling of unreadable inputs are
 * checked on a sandbox directly. The large inputs are sized from input_stream::default_capacity,
 * so they follow the reader's buffer if its size changes.
 */
#include "input/input_stream.hpp"
#include "support/checker_run.hpp"
#include "support/program_cases.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(TextCheckers, WriteTheVerdictAndExitStatusOfTheirRule)
{
    // The pairs tell the rules apart. The line rules stop at the first line end, so "abc\nxyz\n"
    // matches "abc\n" there but not under the page rules. The verbatim line rule counts '\r' as a
    // difference, while the visible rules pass over it. After "ab", the byte 0xC3 ends the text
    // for chk_page_verbatim, so the "zzz" behind it does not count.
    expect_records(text_records, {
                                     {"chk_line_verbatim", "abc\nxyz\n", "abc\n", true},
                                     {"chk_line_verbatim", "abc\r\n", "abc\n", false},
                                     {"chk_line_verbatim", "", "", true},
                                     {"chk_page_verbatim", "ab\ncd\n", "abcd", true},
                                     {"chk_page_verbatim", "abc\nxyz\n", "abc\n", false},
                                     {"chk_page_verbatim", "ab\xC3zzz", "ab", true},
                                     {"chk_page_visible", "1 2\r\n3\xC3\xA9\n", "123", true},
                                     {"chk_page_visible", "abc\nxyz\n", "abc\n", false},
                                     {"chk_page_visible", "ABC", "abc", false},
                                     {"chk_line_visible", "a b\x0C c\r\nxyz\n", "abc\nuvw", true},
                                     {"chk_line_visible", "\n\nabc\n", "abc\n", false},
                                     {"chk_line_visible", "abc", "abcd", false},
                                 });
}

TEST(TextCheckers, RightRecordIsExactlyNineteenBytes)
{
    checker_sandbox sandbox;
    const checker_result result = sandbox.judge("chk_line_verbatim", "x", "x\n");
    // The record is optional, so this must stop the test before the dereference below.
    ASSERT_TRUE(result.record.has_value());
    // "Right Output!!!" is 15 bytes, its line end 1, "10" 2 and the last line end 1, which makes
    // 19.
    EXPECT_EQ(result.record->size(), 19U);
}

// Files larger than the reader's buffer, with the deciding byte just before, at and after
// a buffer boundary of the real programs.
TEST(TextCheckers, DecideAcrossTheReadersBufferBoundary)
{
    const std::size_t boundary = input_stream::default_capacity;
    std::string lines;
    // Three buffers of text keep the furthest changed offset, 2 * boundary + 7, inside the string.
    while (lines.size() < 3 * boundary) {
        lines += "the quick brown fox jumps over the lazy dog 0123456789\n";
    }
    for (const std::size_t at : {boundary - 1, boundary, boundary + 1, 2 * boundary + 7}) {
        std::string changed = lines;
        // The text holds no '#', so the new byte always differs. Even where it replaces a line
        // end, which the page rule passes over, it adds a byte that the other side lacks.
        changed[at] = changed[at] == '#' ? '%' : '#';
        // In the chk_line_verbatim pairs the run of 'a' is exactly `at` bytes long, so the
        // deciding byte, line end or end of file sits at offset `at`. The last two pairs show that
        // the end of the file and a 0xC3 byte both match a line end there.
        expect_records(text_records,
                       {
                           {"chk_page_verbatim", lines, lines, true},
                           {"chk_page_verbatim", changed, lines, false},
                           {"chk_page_verbatim", lines, changed, false},
                           {"chk_line_verbatim", std::string(at, 'a') + "b", std::string(at, 'a') + "c", false},
                           {"chk_line_verbatim", std::string(at, 'a'), std::string(at, 'a') + "\n", true},
                           {"chk_line_verbatim", std::string(at, 'a') + "\xC3", std::string(at, 'a') + "\n", true},
                       });
    }
}

// Several MiB of passed-over bytes: the programs must pass over whole buffers of them and
// judge by the few visible bytes, if any, that come after.
TEST(VisibleCheckers, JudgeSeveralMebibytesOfWhiteSpace)
{
    const std::string blanks = " \t\r\x0B\x0C";
    std::string white_line;
    std::string white_page;
    // Each round adds 6 bytes to the page and 5 to the line, so 1048576 rounds give 6 MiB and 5
    // MiB.
    while (white_page.size() < (std::size_t{6} << 20)) {
        white_line += blanks;
        white_page += blanks + "\n";
    }
    // The last pair is right although only one side is large: the first line is blank on both
    // sides, and the line rule never gets to the 'x' after it.
    expect_records(text_records, {
                                     {"chk_page_visible", white_page, "", true},
                                     {"chk_page_visible", "", white_page, true},
                                     {"chk_page_visible", white_page, "x", false},
                                     {"chk_page_visible", white_page + "x", "x\n", true},
                                     {"chk_page_visible", white_page + "x", white_page + "y", false},
                                     {"chk_line_visible", white_line, "", true},
                                     {"chk_line_visible", white_line + "x", "x\n", true},
                                     {"chk_line_visible", white_line + "x", white_line + "y", false},
                                     {"chk_line_visible", white_page + "x", "\nx", true},
                                 });
}

// Visible bytes spaced differently on the two sides, so that a side's buffer ends at a
// different place in the text than the other's; the deciding byte sits around a boundary.
TEST(VisibleCheckers, DecideAcrossTheReadersBufferBoundary)
{
    const std::size_t boundary = input_stream::default_capacity;
    std::string single_spaced;
    std::string double_spaced;
    for (int word = 0; single_spaced.size() < 3 * boundary; ++word) {
        const char* const text = word % 2 == 0 ? "alpha" : "b3";
        single_spaced += text;
        single_spaced += " ";
        double_spaced += text;
        // Both separators are two bytes against one in the single-spaced text, so the sides drift
        // apart by one byte per word.
        double_spaced += word % 7 == 6 ? "\r\n" : "  ";
    }
    for (const std::size_t at : {boundary - 1, boundary, boundary + 1, 2 * boundary + 7}) {
        std::string changed = single_spaced;
        // No word contains '#', so the visible text differs whether this replaces a letter or a
        // space.
        changed[at] = '#';
        std::string one_line = double_spaced;
        // The line rule would otherwise stop after the first seven words, long before the changed
        // byte. Swapping one passed-over byte for another keeps every offset.
        std::replace(one_line.begin(), one_line.end(), '\n', '\t');
        expect_records(text_records, {
                                         {"chk_page_visible", single_spaced, double_spaced, true},
                                         {"chk_page_visible", changed, double_spaced, false},
                                         {"chk_page_visible", double_spaced, changed, false},
                                         {"chk_line_visible", single_spaced, one_line, true},
                                         {"chk_line_visible", changed, one_line, false},
                                         {"chk_line_visible", std::string(at, ' ') + "x\n", "x", true},
                                     });
    }
}

// A directory opens for reading but every read fails. Judged as an empty file, it would match
// a blank answer; a side that could not be read fails the check instead, the player's first.
TEST(VisibleCheckers, UnreadableSideFailsTheCheck)
{
    checker_sandbox sandbox;
    const std::string directory = sandbox.files().string();
    // Nothing in this file is visible, so an empty text would match it under both rules.
    const std::string blank = sandbox.write_file("blank", " \r\n\t\n").string();
    const std::string text = sandbox.write_file("text", "x\n").string();
    const std::string player_unread = "Can not read player's output file!\n0\n";
    const std::string answer_unread = "Can not read standard answer!\n0\n";
    for (const std::string program : {"chk_page_visible", "chk_line_visible"}) {
        EXPECT_EQ(sandbox.run(program, {"in", directory, blank}).record, player_unread) << program;
        EXPECT_EQ(sandbox.run(program, {"in", blank, directory}).record, answer_unread) << program;
        EXPECT_EQ(sandbox.run(program, {"in", directory, directory}).record, player_unread) << program;
        const checker_result against_text = sandbox.run(program, {"in", directory, text});
        EXPECT_EQ(against_text.record, player_unread) << program;
        // A right verdict exits with 1, so 0 keeps a failed read from passing as one.
        EXPECT_EQ(against_text.exit_status, 0) << program;
        EXPECT_EQ(sandbox.run(program, {"in", text, directory}).record, answer_unread) << program;
    }
}

} // namespace
