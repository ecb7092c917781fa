#include "support/text_cases.hpp"

#include <string>

using namespace std::string_literals;

namespace {

constexpr text_verdict right = text_verdict::right;
constexpr text_verdict differs = text_verdict::differs;

TEST(LineVerbatimRule, ComparesTheFirstLineByteForByte)
{
    expect_text_verdicts<exact_reading_rule>({
        {"", "", right, "both sides end in the first step"},
        {"", "x", differs, "end of data against x"},
        {"x", "", differs, "x against end of data"},
        {"\n", "", right, "an empty first line equals an empty file"},
        {"", "\nzzz\n", right, "the second line is never read"},
        {"abc\n", "abc\n", right, "equal lines"},
        {"abc", "abc\n", right, "a missing final newline counts as one"},
        {"abc", "abc", right, "end of data on both sides"},
        {"abc\r\n", "abc\n", differs, "a carriage return is an ordinary byte"},
        {"abc\r\n", "abc\r\n", right, "equal bytes through the newline"},
        {"abc \n", "abc\n", differs, "a trailing space counts"},
        {"abc\n", "abc \n", differs, "a trailing space counts on the answer side too"},
        {"\nabc\n", "abc\n", differs, "a leading empty line differs at once"},
        {"abc\nxyz\n", "abc\nXYZ\n", right, "lines after the first are never read"},
        {"abcd\n", "abc\n", differs, "a longer first line"},
        {"ab\ncd\n", "abcd", differs, "newline against c"},
        {"a\0b\n"s, "a\0b\n"s, right, "0x00 is an ordinary byte"},
        {"a\0b\n"s, "a\1b\n"s, differs, "0x00 is compared like any byte"},
        {"ab\xC3\xA9\n", "ab\n", right, "a byte 0x80-0xFF ends the line"},
        {"ab\xC3zzz\n", "ab\xE9yyy\n", right, "two high bytes both fold to newline"},
        {"ab\xC3\n", "abx\n", differs, "folded newline against x"},
        {"ab\xFF" "cd", "ab", right, "a byte 0xFF acts like the end of data"},
        {"ab\x7F\n", "ab\x7F\n", right, "0x7F is an ordinary byte"},
    });
}

TEST(PageVerbatimRule, ComparesEveryByteButNewlines)
{
    expect_text_verdicts<newline_skipping_reading_rule>({
        {"", "", right, "both sides end in the first step"},
        {"", "x", differs, "end of data against x"},
        {"\n\n\n", "", right, "newlines only equal an empty file"},
        {"ab\ncd\n", "abcd", right, "line breaks may fall anywhere"},
        {"abcd", "ab\ncd\n", right, "the same with the sides swapped"},
        {"\n\na\n\n\nb\n\n", "a\nb", right, "leading, repeated and trailing newlines"},
        {"1 2\n", "12\n", differs, "a space counts"},
        {"a\tb\n", "a b\n", differs, "a tab is not a space"},
        {"a\r\nb\r\n", "a\nb\n", differs, "carriage returns count"},
        {"a\r\nb\r\n", "a\r\nb\r\n", right, "carriage returns on both sides"},
        {"abc\r", "abc", differs, "a final carriage return against the end"},
        {"abc\nxyz\n", "abc\n", differs, "an extra line"},
        {"abc\n", "abc\nxyz\n", differs, "a missing line"},
        {"abc\nxyz\n", "abc\nXYZ\n", differs, "all lines are compared"},
        {"abc \n", "abc\n", differs, "a trailing space counts"},
        {"ab\xC3zzz\n", "ab\xC3yyy\n", right, "high bytes in the same step end both sides"},
        {"ab\xC3zzz\n", "ab\xE9yyy\n", right, "any two high bytes match"},
        {"ab\xC3zzz", "ab", right, "a high byte matches the end of data"},
        {"ab\n\xC3zzz", "ab\n\n", right, "newlines are passed over before the high byte"},
        {"ab\xC3\n", "abx\n", differs, "folded newline against x"},
        {"ab\xFF" "cd", "ab", right, "a byte 0xFF acts like the end of data"},
        {"a\0b\n"s, "a\1b\n"s, differs, "0x00 is compared like any byte"},
        {"x\n\n\ny", "x\ny", right, "a run of newlines on one side, one on the other"},
    });
}

// A long identical stretch goes through the in-step fast path; the difference or line end
// that follows it must still be seen wherever the buffers happen to end.
TEST(InStepFastPath, SeesTheDecidingByteAfterALongIdenticalRun)
{
    const std::string run(5000, 'q');
    expect_text_verdicts<exact_reading_rule>({
        {run + "a\n", run + "b\n", differs, "difference after a long run"},
        {run + "\n" + "x", run + "\n" + "y", right, "line end after a long run"},
        {run + "\xC3", run + "\n", right, "high byte against newline after a long run"},
        {run, run + "q", differs, "one side one byte longer"},
    });
    expect_text_verdicts<newline_skipping_reading_rule>({
        {run + "\n" + run, run + run, right, "newline inside a long run on one side only"},
        {run + "\n" + run + "a", run + run + "b", differs, "difference after a newline in the run"},
        {run + "\xC3" + "tail", run, right, "high byte after a long run against the end"},
    });
}

// With one-byte blocks, the source shows exactly how far a side was read: the comparison
// must stop at the byte that decides, which matters when a side is a pipe still being written.
TEST(ComparisonLoop, ReadsNoFurtherThanTheDecidingByte)
{
    memory_source player_source("abc\nmore", {1});
    memory_source answer_source("abc\nrest", {1});
    input_stream player(player_source);
    input_stream answer(answer_source);
    EXPECT_EQ(compare_text<exact_reading_rule>(player, answer), right);
    EXPECT_EQ(player_source.consumed(), 4U);
    EXPECT_EQ(answer_source.consumed(), 4U);

    memory_source differing_player("abX", {1});
    memory_source differing_answer("abY and more", {1});
    input_stream player2(differing_player);
    input_stream answer2(differing_answer);
    EXPECT_EQ(compare_text<newline_skipping_reading_rule>(player2, answer2), differs);
    EXPECT_EQ(differing_answer.consumed(), 3U);
}

} // namespace
