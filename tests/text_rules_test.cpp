#include "support/edge_table_checks.hpp"
#include "support/text_cases.hpp"
#include "text/comparison.hpp"

#include <string>

namespace {

constexpr verdict right = verdict::right;
constexpr verdict differs = verdict::differs;

// The text rows of the edge table, through each rule's comparison.
TEST(TextRules, GiveTheVerdictAndStepOfEveryEdgeCase)
{
    expect_edge_table_outcomes(rule_family::text);
}

// Every byte value, put between two stretches of visible bytes on one side: only 0x21-0x7E
// is compared, only newline ends the line checker's line, everything else is passed over.
// The stretches are long enough for the byte to be classified within a whole block too.
TEST(VisibleRules, ClassifyEveryByteValueByItsCode)
{
    const std::string before(20, 'x');
    const std::string after(40, 'y');
    std::vector<text_case> page_cases;
    std::vector<text_case> line_cases;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string with_byte = before + static_cast<char>(byte) + after;
        const bool visible = byte >= 0x21 && byte <= 0x7E;
        const verdict passed_over = visible ? differs : right;
        const verdict line_passed_over = byte == '\n' ? differs : passed_over;
        page_cases.push_back({with_byte, before + after, passed_over, "a byte outside 0x21-0x7E is passed over"});
        page_cases.push_back({before + after, with_byte, passed_over, "the same on the answer side"});
        page_cases.push_back({with_byte, with_byte, right, "a byte against itself"});
        line_cases.push_back({with_byte, before + after, line_passed_over, "only newline ends the line"});
        line_cases.push_back({before + after, with_byte, line_passed_over, "the same on the answer side"});
        line_cases.push_back({with_byte, before, byte == '\n' ? right : differs, "the line ends at newline only"});
    }
    expect_verdicts(rule_id::page_visible, page_cases);
    expect_verdicts(rule_id::line_visible, line_cases);
}

// Long runs of passed-over bytes and long visible stretches spaced differently on the two
// sides: the runs cross every buffer and block boundary, and the visible bytes of the two
// sides sit at different offsets of their buffers.
TEST(VisibleRules, PassOverRunsThatCrossBufferBoundaries)
{
    std::string passed_over;
    for (int i = 0; passed_over.size() < 5000; ++i) {
        passed_over += i % 3 == 0 ? "\r\n\t" : i % 3 == 1 ? " \x0B\x0C\x7F" : "\xC3\xA9\x01\xFF";
    }
    const std::string blanks = " \t\r\x0B\x0C\x7F\x80\xFF\x01";
    std::string single_spaced;
    std::string widely_spaced;
    for (int word = 0; word < 300; ++word) {
        std::string text = "w";
        text += std::to_string(word * 7919 % 1000);
        single_spaced += text + (word % 10 == 9 ? "\n" : " ");
        widely_spaced +=
            text + blanks.substr(0, static_cast<std::size_t>(word % 9 + 1)) + (word % 10 == 9 ? "\r\n" : "  ");
    }
    const std::string changed = single_spaced.substr(0, 1001) + "#" + single_spaced.substr(1002);
    expect_verdicts(rule_id::page_visible,
                    {
                        {"a" + passed_over + "b", "ab", right, "a long run inside the text"},
                        {passed_over + "ab" + passed_over, "a" + passed_over + "b", right, "runs on both sides"},
                        {passed_over, "", right, "a file of passed-over bytes only"},
                        {passed_over, "x", differs, "passed-over bytes only against a visible byte"},
                        {"a" + passed_over + "c", "ab", differs, "the difference right after a long run"},
                        {single_spaced, widely_spaced, right, "the same words spaced differently"},
                        {widely_spaced, single_spaced, right, "the same with the sides swapped"},
                        {changed, widely_spaced, differs, "one visible byte changed deep inside"},
                        {single_spaced + "z", widely_spaced, differs, "one visible byte more at the end"},
                        {single_spaced, widely_spaced + passed_over + "z", differs, "a visible byte after a long run"},
                    });
    std::string no_newline = passed_over;
    std::erase(no_newline, '\n');
    std::string one_line = single_spaced;
    std::erase(one_line, '\n');
    std::string one_wide_line = widely_spaced;
    std::erase(one_wide_line, '\n');
    expect_verdicts(rule_id::line_visible,
                    {
                        {"a" + no_newline + "b", "ab", right, "a long run without newline inside the line"},
                        {one_line + "\nrest", one_wide_line + "\nother", right, "long first lines spaced differently"},
                        {one_line + "#\n", one_wide_line, differs, "one visible byte more at the line end"},
                        {"a" + passed_over, "a\nx", right, "the run's first newline ends the line"},
                    });
}

// The visible text `text` with `blank` put after every `every`-th byte.
std::string spaced(const std::string& text, std::size_t every, const std::string& blank)
{
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        result += text[index];
        if (index % every == every - 1) {
            result += blank;
        }
    }
    return result;
}

// Where the two sides' bytes differ, the steps run over characters staged many at a time;
// the deciding character sits just before, at and after the end of a staged stretch, and the
// comparison goes back and forth between stretches of equal and of differently spaced bytes.
TEST(StagedComparison, DecidesWhereverTheStagedStretchesEnd)
{
    constexpr std::size_t stretch = text_detail::staged_characters<visible_reading_rule>::capacity;
    std::string text;
    for (std::size_t index = 0; text.size() < 3 * stretch + 100; ++index) {
        text += static_cast<char>('!' + index * 7 % 94);
    }
    const auto changed_at = [&](std::size_t at) {
        std::string copy = text;
        copy[at] = copy[at] == 'A' ? 'B' : 'A';
        return copy;
    };
    const std::string half = text.substr(0, text.size() / 2);
    const std::string rest = text.substr(text.size() / 2);
    for (const std::size_t at : {std::size_t{0}, stretch - 1, stretch, stretch + 1, 2 * stretch, text.size() - 1}) {
        SCOPED_TRACE(at);
        const std::string longer = text.substr(0, at) + "Z" + text.substr(at);
        expect_verdicts(
            rule_id::page_visible,
            {
                {spaced(text, 5, " "), spaced(text, 3, "\r\n\t"), right, "the same text spaced differently"},
                {spaced(changed_at(at), 5, " "), spaced(text, 3, "\r\n"), differs, "one byte changed"},
                {spaced(text, 4, "\xC3\xA9"), spaced(changed_at(at), 1, " "), differs, "one byte changed, answer side"},
                {spaced(text.substr(0, at), 2, " "), spaced(text, 7, "  "), differs, "the player's text ends early"},
                {spaced(longer, 6, "\t"), spaced(text, 6, "\t\t"), differs, "the player has one byte more"},
                {half + spaced(rest, 3, " "), half + rest, right, "equal bytes, then spaced differently"},
                {spaced(half, 2, " ") + rest, spaced(half, 3, " ") + rest, right, "spaced differently, then equal"},
                {spaced(half, 2, " ") + changed_at(at).substr(half.size()), spaced(half, 3, " ") + rest,
                 at >= half.size() ? differs : right, "spaced differently, then equal up to a change"},
            });
        expect_verdicts(rule_id::line_visible, {
                                                   {spaced(text, 5, " ") + "\nx", spaced(text, 3, "\r\t") + "\ny",
                                                    right, "long first lines spaced differently"},
                                                   {spaced(changed_at(at), 5, " ") + "\n", spaced(text, 3, "\r\t"),
                                                    differs, "one byte changed"},
                                                   {spaced(text.substr(0, at), 5, " ") + "\n" + text.substr(at),
                                                    spaced(text, 2, "\x0C"), differs, "the player's line ends early"},
                                               });
        expect_verdicts(rule_id::page_verbatim,
                        {
                            {spaced(text, 5, "\n"), spaced(text, 3, "\n\n"), right, "line breaks in other places"},
                            {spaced(changed_at(at), 5, "\n"), spaced(text, 3, "\n"), differs, "one byte changed"},
                            {spaced(text.substr(0, at), 5, "\n") + "\xC3" + "tail", spaced(text, 4, "\n"), differs,
                             "a high byte ends the player's side early"},
                        });
    }
}

// A long identical stretch goes through the in-step fast path; the difference or line end
// that follows it must still be seen wherever the buffers happen to end.
TEST(InStepFastPath, SeesTheDecidingByteAfterALongIdenticalRun)
{
    const std::string run(5000, 'q');
    expect_verdicts(rule_id::line_verbatim,
                    {
                        {run + "a\n", run + "b\n", differs, "difference after a long run"},
                        {run + "\n" + "x", run + "\n" + "y", right, "line end after a long run"},
                        {run + "\xC3", run + "\n", right, "high byte against newline after a long run"},
                        {run, run + "q", differs, "one side one byte longer"},
                    });
    expect_verdicts(rule_id::page_verbatim,
                    {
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
    EXPECT_EQ(compare_by_rule(rule_id::line_verbatim, player, answer).result, right);
    EXPECT_EQ(player_source.consumed(), 4U);
    EXPECT_EQ(answer_source.consumed(), 4U);

    memory_source differing_player("abX", {1});
    memory_source differing_answer("abY and more", {1});
    input_stream player2(differing_player);
    input_stream answer2(differing_answer);
    EXPECT_EQ(compare_by_rule(rule_id::page_verbatim, player2, answer2).result, differs);
    EXPECT_EQ(differing_answer.consumed(), 3U);
}

// With one-byte blocks, the visible rules too stop reading at the deciding byte, although
// they pass over bytes and stage characters ahead.
TEST(ComparisonLoop, VisibleRulesReadNoFurtherThanTheDecidingByte)
{
    memory_source player_source("a b\tX tail", {1});
    memory_source answer_source("ab  Y more", {1});
    input_stream player(player_source);
    input_stream answer(answer_source);
    EXPECT_EQ(compare_by_rule(rule_id::page_visible, player, answer).result, differs);
    EXPECT_EQ(player_source.consumed(), 5U);
    EXPECT_EQ(answer_source.consumed(), 5U);

    memory_source line_player("a b\nmore", {1});
    memory_source line_answer("ab \r\nrest", {1});
    input_stream player2(line_player);
    input_stream answer2(line_answer);
    EXPECT_EQ(compare_by_rule(rule_id::line_visible, player2, answer2).result, right);
    EXPECT_EQ(line_player.consumed(), 4U);
    EXPECT_EQ(line_answer.consumed(), 5U);
}

} // namespace
