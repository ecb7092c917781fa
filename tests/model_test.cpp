#include "core/rules.hpp"
#include "model/edge_cases.hpp"
#include "support/outcome_text.hpp"

#include <gtest/gtest.h>

namespace {

side_place character_at(std::uint64_t offset)
{
    return {offset, held_kind::character};
}

side_place line_end_at(std::uint64_t offset)
{
    return {offset, held_kind::line_end};
}

side_place number_at(std::uint64_t offset)
{
    return {offset, held_kind::number};
}

side_place not_a_number_at(std::uint64_t offset)
{
    return {offset, held_kind::not_a_number};
}

side_place ended_at(std::uint64_t offset)
{
    return {offset, held_kind::ended};
}

TEST(Model, GivesTheVerdictAndStepOfEveryEdgeCase)
{
    for (const checker_model::edge_row& row : checker_model::edge_table()) {
        for (const checker_model::rule_verdict& each : row.verdicts) {
            const comparison_outcome outcome = checker_model::model_rule_of(each.rule)(row.player, row.answer);
            const std::string context = program_name(info_of(each.rule)) + " on " + quoted_bytes(row.player) +
                                        " against " + quoted_bytes(row.answer) + " (" + row.why + ")";
            EXPECT_STREQ(verdict_name(outcome.result), verdict_name(each.expected)) << context;
            if (each.step != 0) {
                EXPECT_EQ(outcome.step, each.step) << context;
            }
        }
    }
}

// The number rules hinge on where a conversion stops and when it sets the end-of-file
// indicator, so the model's conversion is checked against the stated rules directly, with the
// place it reports: the number's first byte, the text that is not one, or the end.
TEST(Model, NumberReadStopsAndSetsTheIndicatorAsTheConversionDoes)
{
    struct read_case {
        std::string data;
        int result;
        side_place place;
        std::string value;
        std::size_t position;
        bool end_of_file;
    };
    const std::vector<read_case> cases{
        {"", -1, ended_at(0), "-1", 0, true},
        {" \t\r\n", -1, ended_at(4), "-1", 4, true},
        {"12 ", 1, number_at(0), "12", 2, false},
        {"12", 1, number_at(0), "12", 2, true},
        {"007x", 1, number_at(0), "7", 3, false},
        {"-0\n", 1, number_at(0), "0", 2, false},
        {"+5", 1, number_at(0), "5", 2, true},
        {" \r\n -7 ", 1, number_at(4), "-7", 6, false},
        {"x1", 0, not_a_number_at(0), "-1", 0, false},
        {"  x", 0, not_a_number_at(2), "-1", 2, false},
        {"-", 0, not_a_number_at(0), "-1", 1, true},
        {"\t-", 0, not_a_number_at(1), "-1", 2, true},
        {"- 5", 0, not_a_number_at(0), "-1", 1, false},
        {"+-5", 0, not_a_number_at(0), "-1", 1, false},
        {"0x10", 1, number_at(0), "0", 1, false},
        {"\xA0"
         "5",
         0, not_a_number_at(0), "-1", 0, false},
        {"123456789012345678901234567890", 1, number_at(0), "123456789012345678901234567890", 30, true},
        {"-000000000000000000000000000001 ", 1, number_at(0), "-1", 31, false},
    };
    for (const read_case& each : cases) {
        checker_model::byte_stream side(each.data);
        checker_model::exact_value value = checker_model::sentinel_value;
        const checker_model::conversion read = checker_model::read_number(side, value);
        EXPECT_EQ(read.result, each.result) << quoted_bytes(each.data);
        EXPECT_EQ(described(read.place), described(each.place)) << quoted_bytes(each.data);
        EXPECT_EQ(value, each.value) << quoted_bytes(each.data);
        EXPECT_EQ(side.position(), each.position) << quoted_bytes(each.data);
        EXPECT_EQ(side.end_of_file(), each.end_of_file) << quoted_bytes(each.data);
    }
}

// What each rule reports for where it decided, worked out by hand on the inputs where a place
// is easiest to get wrong: white space before and after, CR LF, multi-byte UTF-8, a side that
// ends first, the grid's result test, row's carried value, steps that move neither side,
// single_number's second pair of reads and a sign that no digit follows.
TEST(Model, ReportsTheDecidingStepAndWhatEachSideHeldThere)
{
    struct outcome_case {
        std::string checker;
        std::string player;
        std::string answer;
        comparison_outcome expected;
    };
    constexpr verdict right = verdict::right;
    constexpr verdict differs = verdict::differs;
    const std::vector<outcome_case> cases{
        // The carriage return is a character of the line, compared with the answer's line end.
        {"chk_line_verbatim", "abc\r\n", "abc\n", {differs, 4, character_at(3), line_end_at(3)}},
        // No final newline: the end of the data stands for it.
        {"chk_line_verbatim", "abc", "abc\n", {right, 4, ended_at(3), line_end_at(3)}},
        // The first byte of a UTF-8 sequence ends the line where it stands.
        {"chk_line_verbatim", "ab\xC3\xA9\n", "ab\n", {right, 3, line_end_at(2), line_end_at(2)}},
        // Newlines are passed over, so the sides' offsets drift apart.
        {"chk_page_verbatim", "ab\ncd\n", "abcd", {right, 5, ended_at(6), ended_at(4)}},
        {"chk_page_verbatim", "ab\ncd\r", "abcd", {differs, 5, character_at(5), ended_at(4)}},
        {"chk_page_visible", "  12 3\n", "1 23", {right, 4, ended_at(7), ended_at(4)}},
        {"chk_page_visible", "caf\xC3\xA9!", "caf!", {right, 5, ended_at(6), ended_at(4)}},
        {"chk_page_visible", "abc", "ab c d", {differs, 4, ended_at(3), character_at(5)}},
        // The carriage return is white space; the line ends at the newline after it.
        {"chk_line_visible", "ab \r\n", "ab\n", {right, 3, line_end_at(4), line_end_at(2)}},
        {"chk_line_visible", "\n\nabc\n", "abc\n", {differs, 1, line_end_at(0), character_at(0)}},
        {"chk_line_visible", " \t\xC3\xA9", "", {right, 1, ended_at(4), ended_at(0)}},
        // White space before and after the numbers; the step that meets both ends decides.
        {"chk_grid_numbers", " \t1\r\n2\r\n", "1 2", {right, 3, ended_at(8), ended_at(3)}},
        {"chk_grid_numbers", "1 2\n", "1 2 3\n", {differs, 3, ended_at(4), number_at(4)}},
        // A number where the answer has ended fails the grid's result test; a negative
        // number's place is its sign.
        {"chk_grid_numbers", "1 2 -1\n", "1 2\n", {differs, 3, number_at(4), ended_at(4)}},
        {"chk_column_numbers", "1 2 -1\n", "1 2\n", {right, 4, ended_at(7), ended_at(4)}},
        {"chk_grid_numbers", "1 x 3\n", "1 2 3\n", {differs, 2, not_a_number_at(2), number_at(2)}},
        // The answer keeps its last number, but its place is where its read ended.
        {"chk_row_numbers", "1 2 2 2\n", "1 2\n", {right, 5, ended_at(8), ended_at(4)}},
        {"chk_row_numbers", "1 2 2 3\n", "1 2\n", {differs, 4, number_at(6), ended_at(4)}},
        // Steps that move neither side end the check: the first such step decides.
        {"chk_grid_numbers", "1.5\n", "1.5\n", {right, 2, not_a_number_at(1), not_a_number_at(1)}},
        {"chk_column_numbers", "x", "y", {right, 1, not_a_number_at(0), not_a_number_at(0)}},
        // Step 2 still moves the player past the space; step 3 moves nothing.
        {"chk_column_numbers", "1 x\n", "1\n", {differs, 3, not_a_number_at(2), ended_at(2)}},
        // A sign that no digit follows is text that is not a number, at the sign.
        {"chk_grid_numbers", "1 -", "1", {differs, 2, not_a_number_at(2), ended_at(1)}},
        {"chk_column_numbers", "1 -\n", "1\n", {right, 3, ended_at(4), ended_at(2)}},
        {"chk_single_number", "5\n", "5 -\n", {differs, 2, ended_at(2), not_a_number_at(2)}},
        {"chk_single_number", "6\n", "5\n", {differs, 1, number_at(0), number_at(0)}},
        {"chk_single_number", "+5\n", "  005 x", {differs, 2, ended_at(3), not_a_number_at(6)}},
        // The second numbers are read, not compared.
        {"chk_single_number", "5 6\n", "5 7\n", {right, 2, number_at(2), number_at(2)}},
        {"chk_single_number", "", "", {right, 2, ended_at(0), ended_at(0)}},
    };
    for (const outcome_case& each : cases) {
        const comparison_outcome outcome = checker_model::model_rule_of(each.checker)(each.player, each.answer);
        EXPECT_EQ(described(outcome), described(each.expected))
            << each.checker << " on " << quoted_bytes(each.player) << " against " << quoted_bytes(each.answer);
    }
}

// A fault in a place, or nothing: the byte at its offset must be of the kind it names.
std::string place_fault(const std::string& data, const side_place& place, rule_family family)
{
    const bool text_kind = place.held == held_kind::character || place.held == held_kind::line_end;
    const bool token_kind = place.held == held_kind::token || place.held == held_kind::white_space;
    const rule_family kind_family = text_kind    ? rule_family::text
                                    : token_kind ? rule_family::token
                                                 : rule_family::number;
    if (place.held != held_kind::ended && kind_family != family) {
        return "a kind of another family of rules";
    }
    if (place.held == held_kind::ended) {
        return place.offset == data.size() ? "" : "ended before the end of the data";
    }
    if (place.offset >= data.size()) {
        return "past the end of the data";
    }
    const auto byte_at = [&](std::uint64_t offset) {
        return offset < data.size() ? static_cast<unsigned char>(data[offset]) : -1;
    };
    const int byte = byte_at(place.offset);
    const bool line_end = byte == '\n' || byte >= 0x80;
    const bool sign = byte == '+' || byte == '-';
    const bool number =
        checker_model::is_c_digit(byte) || (sign && checker_model::is_c_digit(byte_at(place.offset + 1)));
    switch (place.held) {
    case held_kind::character:
        return line_end ? "a line end named a character" : "";
    case held_kind::line_end:
        return line_end ? "" : "a character named a line end";
    case held_kind::number:
        return number ? "" : "no number starts there";
    case held_kind::token:
    case held_kind::white_space: {
        const bool space = checker_model::is_token_space(static_cast<char>(byte));
        const bool after_other = place.offset == 0 || checker_model::is_token_space(data[place.offset - 1]) != space;
        if (space != (place.held == held_kind::white_space)) {
            return "the byte there is of the other kind";
        }
        return after_other ? "" : "not where a token or a run of white space begins";
    }
    default:
        return number || checker_model::is_c_space(byte) ? "a number or white space named not a number" : "";
    }
}

rule_family family_of(const std::string& checker)
{
    for (const rule_info& rule : all_rules) {
        if (checker == "chk_" + std::string(rule.name)) {
            return rule.family;
        }
    }
    throw std::invalid_argument("no such checker: " + checker);
}

// Over every edge case: each side's place names a byte of its kind, and a right verdict of a
// text rule comes where both sides end their lines.
TEST(Model, EveryReportedPlaceHoldsWhatItNames)
{
    for (const checker_model::checker_cases& table : checker_model::edge_case_tables()) {
        const checker_model::model_rule rule = checker_model::model_rule_of(table.checker);
        const rule_family family = family_of(table.checker);
        for (const checker_model::edge_case& each : table.cases) {
            const comparison_outcome outcome = rule(each.player, each.answer);
            const std::string context = table.checker + " on " + quoted_bytes(each.player) + " against " +
                                        quoted_bytes(each.answer) + ": " + described(outcome);
            EXPECT_GE(outcome.step, 1U) << context;
            EXPECT_EQ(place_fault(each.player, outcome.player, family), "") << "player's place, " << context;
            EXPECT_EQ(place_fault(each.answer, outcome.answer, family), "") << "answer's place, " << context;
            if (family == rule_family::text && outcome.result == verdict::right) {
                EXPECT_STRNE(held_name(outcome.player.held), "character") << context;
                EXPECT_STRNE(held_name(outcome.answer.held), "character") << context;
            }
        }
    }
}

} // namespace
