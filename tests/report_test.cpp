/*
 * Checks the wording of the judge's one-line report: ordinals, the count in a right verdict, and
 * the excerpts of both sides in a wrong one. The expected texts are written out whole or assembled
 * from the same bytes that go in, so a change to a space or quote in the message fails here. Most
 * tests walk a table of cases through small helpers that build a place for each side, wrap the
 * places in an outcome and ask for its description. Escaping and quoting are also called directly,
 * with an encoder written here to produce the characters at the range edges. A last test feeds
 * random bytes and checks only that the message stays printable.
 */
#include "judges/report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The top of the 64-bit range, used as a step and as a line number. Adding one to it would wrap to
// 0, and a signed conversion would make it negative, so either slip shows in the expected text.
constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();

// A side's place as a front-end hands it over. The report shows the located line and column;
// the offset they were found from is not part of the message.
located_place located(held_kind held, std::string bytes, std::uint64_t line = 1, std::uint64_t column = 1)
{
    return {side_place{.offset = 0, .held = held}, line, column, std::move(bytes)};
}

// The outcome's places are copied from the located places passed beside it, so the two
// descriptions of a side cannot disagree. The player's side comes first here, while the message
// names the answer's side first, as the expected text.
std::string message_of(verdict result, rule_family family, std::uint64_t step, const located_place& player,
                       const located_place& answer)
{
    const comparison_outcome outcome{.result = result, .step = step, .player = player.place, .answer = answer.place};
    return describe_outcome(family, outcome, player, answer);
}

// The message when the answer's side is the one under test and the output has ended.
std::string message_showing_answer(held_kind held, std::string bytes)
{
    // The ended output makes the "found" half of the message constant, whatever the answer holds.
    // The step, family, lines and columns used here are the ones answer_shown_as spells out, so
    // the two helpers must change together.
    return message_of(verdict::differs, rule_family::number, 1, located(held_kind::ended, ""),
                      located(held, std::move(bytes)));
}

// The frame around the answer's excerpt that message_showing_answer produces. A caller gives the
// excerpt with its quotes and any note, such as '42' or '\x80' (taken as a line end).
std::string answer_shown_as(const std::string& shown)
{
    return "1st numbers differ - expected: " + shown +
           " (answer line 1, column 1), found: end of file (output line 1, column 1)";
}

// Repeats a whole text, which std::string's fill constructor cannot do, as it repeats one char. It
// is needed for escapes such as \x01 written as four characters and for sequences of several
// bytes. A count of 0 gives an empty string.
std::string repeated(const std::string& text, std::size_t count)
{
    std::string whole;
    for (std::size_t i = 0; i < count; ++i) {
        whole += text;
    }
    return whole;
}

// The last two digits decide first: 11, 12 and 13 take "th", so 111 and 1011 do too. Otherwise the
// last digit decides, so 101 and 121 take "st".
TEST(Report, OrdinalsFollowEnglishUsageOverTheWholeCount)
{
    struct ordinal_case {
        std::uint64_t count;
        std::string text;
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it is 1 and would take "st", but its last digits 97
    // ask for "th". 4294967301 would be cut to 5 and lose its "st". The values near 2^64 turn
    // negative if treated as signed.
    const std::vector<ordinal_case> cases{
        {0, "0th"},
        {1, "1st"},
        {2, "2nd"},
        {3, "3rd"},
        {4, "4th"},
        {10, "10th"},
        {11, "11th"},
        {12, "12th"},
        {13, "13th"},
        {14, "14th"},
        {20, "20th"},
        {21, "21st"},
        {22, "22nd"},
        {23, "23rd"},
        {100, "100th"},
        {101, "101st"},
        {102, "102nd"},
        {103, "103rd"},
        {111, "111th"},
        {112, "112th"},
        {113, "113th"},
        {121, "121st"},
        {1011, "1011th"},
        {1001, "1001st"},
        // Past 32 bits, where a narrowed count would take another suffix.
        {4294967297, "4294967297th"},
        {4294967301, "4294967301st"},
        {18446744073709551601U, "18446744073709551601st"},
        {18446744073709551612U, "18446744073709551612th"},
        {largest, "18446744073709551615th"},
    };
    for (const ordinal_case& each : cases) {
        EXPECT_EQ(ordinal(each.count), each.text);
    }
}

// A text verdict at step n has compared n - 1 characters, as the last step only met the end. A
// number verdict also counts n - 1, unless either side still held a number in that step, which
// makes it n. Step 3 thus gives "2 numbers" when both sides hold something that is not a number,
// and "3 numbers" when one side holds a number and the other has ended.
TEST(Report, RightAnswerCountsWhatWasCompared)
{
    struct right_case {
        rule_family family;
        std::uint64_t step;
        held_kind player;
        held_kind answer;
        std::string expected;
    };
    using enum held_kind;
    // A count of 1 takes the singular and 0 the plural. The rows at the largest step check that
    // neither rule computes step + 1, which would wrap to 0.
    const std::vector<right_case> cases{
        {rule_family::text, 1, ended, ended, "0 characters"},
        {rule_family::text, 2, ended, ended, "1 character"},
        {rule_family::text, 3, line_end, line_end, "2 characters"},
        {rule_family::text, 10, ended, line_end, "9 characters"},
        {rule_family::text, largest, ended, ended, "18446744073709551614 characters"},
        {rule_family::number, 1, ended, ended, "0 numbers"},
        {rule_family::number, 2, ended, ended, "1 number"},
        {rule_family::number, 3, not_a_number, not_a_number, "2 numbers"},
        {rule_family::number, 3, not_a_number, ended, "2 numbers"},
        // The last numbers were read in the step that met the end.
        {rule_family::number, 1, number, number, "1 number"},
        {rule_family::number, 3, number, ended, "3 numbers"},
        {rule_family::number, 3, ended, number, "3 numbers"},
        {rule_family::number, 4, number, not_a_number, "4 numbers"},
        {rule_family::number, largest, number, number, "18446744073709551615 numbers"},
    };
    for (const right_case& each : cases) {
        // Even the ended sides are given the bytes "1 2" here. None of the expected texts contains
        // them, so a right verdict must report its count without an excerpt.
        EXPECT_EQ(message_of(verdict::right, each.family, each.step, located(each.player, "1 2"),
                             located(each.answer, "1 2")),
                  each.expected)
            << "step " << each.step;
    }
}

// Each side keeps its own line and column, and most rows make the two differ so that swapped
// places would show. A row lists the player first, though its expected text begins with the
// answer.
TEST(Report, WrongAnswerNamesTheStepAndWhatEachSideHeldWhere)
{
    struct wrong_case {
        rule_family family;
        std::uint64_t step;
        located_place player;
        located_place answer;
        std::string expected;
    };
    using enum held_kind;
    // A line_end side whose bytes start with a newline reads "end of line". One that starts with
    // another byte, such as \xFF, shows its excerpt and the note that it was taken as a line end.
    // The literal "\xFF" stands apart from "abc" because a hex escape takes in every hex digit
    // after it, and a, b and c are hex digits.
    const std::vector<wrong_case> cases{
        {rule_family::number, 3, located(number, "6 7\n", 1, 5), located(number, "5 7\n", 1, 5),
         "3rd numbers differ - expected: '5' (answer line 1, column 5), found: '6' (output line 1, column 5)"},
        {rule_family::text, 5, located(ended, "", 1, 4), located(character, "cd\nef", 2, 1),
         "5th characters differ - expected: 'cd' (answer line 2, column 1), found: end of file (output line 1, "
         "column 4)"},
        {rule_family::text, 2, located(character, "x\n", 1, 2), located(line_end, "\nnext", 1, 2),
         "2nd characters differ - expected: end of line (answer line 1, column 2), found: 'x' (output line 1, "
         "column 2)"},
        {rule_family::text, 7, located(line_end, "\nB", 3, 7), located(character, "Ab", 2, 1),
         "7th characters differ - expected: 'Ab' (answer line 2, column 1), found: end of line (output line 3, "
         "column 7)"},
        {rule_family::text, 4,
         located(line_end,
                 "\xFF"
                 "abc\n",
                 1, 4),
         located(character, "d", 1, 4),
         "4th characters differ - expected: 'd' (answer line 1, column 4), found: '\\xFFabc' (taken as a line end) "
         "(output line 1, column 4)"},
        {rule_family::text, 12, located(character, "ete\n", 2, 3), located(line_end, "\xC3\xA9t\xC3\xA9\n", 2, 3),
         "12th characters differ - expected: '\xC3\xA9t\xC3\xA9' (taken as a line end) (answer line 2, column 3), "
         "found: 'ete' (output line 2, column 3)"},
        {rule_family::number, 2, located(not_a_number, ".5\n2", 1, 2), located(number, "-15", 1, 3),
         "2nd numbers differ - expected: '-15' (answer line 1, column 3), found: text that is not a number '.5' "
         "(output line 1, column 2)"},
        {rule_family::number, 21, located(ended, "", 6, 1), located(not_a_number, "abc", 5, 2),
         "21st numbers differ - expected: text that is not a number 'abc' (answer line 5, column 2), found: end of "
         "file (output line 6, column 1)"},
        {rule_family::number, 101, located(number, "+5 ", 3, 9), located(ended, "", 4, 1),
         "101st numbers differ - expected: end of file (answer line 4, column 1), found: '+5' (output line 3, "
         "column 9)"},
        {rule_family::number, 1, located(number, "12abc"), located(number, "-0x"),
         "1st numbers differ - expected: '-0' (answer line 1, column 1), found: '12' (output line 1, column 1)"},
        {rule_family::text, 111, located(character, "it's", 10, 100), located(character, "C:\\dir", 10, 100),
         "111th characters differ - expected: 'C:\\\\dir' (answer line 10, column 100), found: 'it\\'s' (output line "
         "10, column 100)"},
        {rule_family::number, largest, located(number, "2", largest, 4294967297), located(number, "1", 4294967297, 1),
         "18446744073709551615th numbers differ - expected: '1' (answer line 4294967297, column 1), found: '2' "
         "(output line 18446744073709551615, column 4294967297)"},
    };
    for (const wrong_case& each : cases) {
        EXPECT_EQ(message_of(verdict::differs, each.family, each.step, each.player, each.answer), each.expected);
    }
}

// The excerpt of a number ends at the first byte that is not a digit, so "12-3" shows 12 and "1.5"
// shows 1. A leading sign counts towards the forty bytes: a minus before forty digits leaves room
// for 39 of them, and then the dots.
TEST(Report, NumberShowsItsSignAndDigitsUpToFortyBytes)
{
    const std::string forty_digits = "1234567890123456789012345678901234567890";
    const std::string thirty_nine_digits = forty_digits.substr(0, 39);
    struct number_case {
        std::string bytes;
        std::string shown;
    };
    // The dots mean that the number itself goes on past the cut. Forty digits followed by " 7" get
    // none, because the number is over although the data is not; a forty-first digit brings them.
    const std::vector<number_case> cases{
        {"5", "'5'"},
        {"5 6", "'5'"},
        {"-12\n", "'-12'"},
        {"+5x", "'+5'"},
        {"007", "'007'"},
        {"12-3", "'12'"},
        {"1.5", "'1'"},
        {"9\xC3\xA9", "'9'"},
        {forty_digits, "'" + forty_digits + "'"},
        {forty_digits + " 7", "'" + forty_digits + "'"},
        {forty_digits + "1", "'" + forty_digits + "...'"},
        {"-" + thirty_nine_digits, "'-" + thirty_nine_digits + "'"},
        {"-" + forty_digits, "'-" + thirty_nine_digits + "...'"},
    };
    for (const number_case& each : cases) {
        EXPECT_EQ(message_showing_answer(held_kind::number, each.bytes), answer_shown_as(each.shown)) << each.bytes;
    }
}

TEST(Report, MillionDigitNumberShowsItsFirstDigits)
{
    std::string digits(1'000'000, '0');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits run 1 to 9 and start again, with no zeros. Neighbouring digits differ, so an
        // excerpt that began one byte too late would not match.
        digits[i] = static_cast<char>('1' + i % 9);
    }
    const std::string first_digits = digits.substr(0, 40);
    const std::string expected = answer_shown_as("'" + first_digits + "...'");
    // As a front-end hands it over, and whole.
    EXPECT_EQ(message_showing_answer(held_kind::number, digits.substr(0, excerpt_reach)), expected);
    // Passing the whole million digits must give the same text as passing the first excerpt_reach
    // bytes, so the message does not depend on how much a caller hands over past that reach.
    EXPECT_EQ(message_showing_answer(held_kind::number, digits), expected);
}

// Printable ASCII stays as it is, apart from the quote and the backslash, which get a backslash so
// that the closing quote of an excerpt is unambiguous. Newline, carriage return and tab have short
// escapes, and other control bytes become \x with two upper-case digits.
TEST(Report, EscapingKeepsPrintableTextAndWellFormedUtf8)
{
    struct escape_case {
        std::string bytes;
        std::string shown;
    };
    // The s suffix on "\0" keeps the zero byte, since a plain literal would convert to an empty
    // string. After a byte that starts no valid sequence, reading resumes at the very next byte:
    // in E2 C3 A9 only E2 is escaped and the C3 A9 after it is still shown as a character. The
    // split before "A" keeps that letter out of the hex escape.
    const std::vector<escape_case> cases{
        {"", ""},
        {" azAZ09~!\"#", " azAZ09~!\"#"},
        {"\\", "\\\\"},
        {"'", "\\'"},
        {"a\nb", "a\\nb"},
        {"\r\n", "\\r\\n"},
        {"\t", "\\t"},
        {"\0"s, "\\x00"},
        {"\x01\x1B\x1F", "\\x01\\x1B\\x1F"},
        {"\x0B\x0C", "\\x0B\\x0C"},
        {"\x7F", "\\x7F"},
        // Well-formed sequences at the edges of their lengths' ranges.
        {"\xC2\xA0", "\xC2\xA0"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xDF\xBF", "\xDF\xBF"},
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"\xEE\x80\x80", "\xEE\x80\x80"},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF3\xBF\xBF\xBF", "\xF3\xBF\xBF\xBF"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // Characters that a viewer acts on: C1 controls (CSI), separators, direction controls;
        // and their neighbours, which are shown.
        {"\xC2\x80", "\\xC2\\x80"},
        {"\xC2\x9B[2J", "\\xC2\\x9B[2J"},
        {"\xC2\x9F", "\\xC2\\x9F"},
        {"\xE2\x80\xA8", "\\xE2\\x80\\xA8"},
        {"\xE2\x80\xA9", "\\xE2\\x80\\xA9"},
        {"\xE2\x80\x8F", "\\xE2\\x80\\x8F"},
        {"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
        {"\xE2\x81\xA6", "\\xE2\\x81\\xA6"},
        {"\xE2\x81\xA9", "\\xE2\\x81\\xA9"},
        {"\xE2\x80\xAF", "\xE2\x80\xAF"},
        {"\xE2\x81\xB0", "\xE2\x81\xB0"},
        // Bytes that start no sequence.
        {"\x80", "\\x80"},
        {"\xBF", "\\xBF"},
        {"\xFE\xFF", "\\xFE\\xFF"},
        {"\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
        // Overlong forms.
        {"\xC0\x80", "\\xC0\\x80"},
        {"\xC1\xBF", "\\xC1\\xBF"},
        {"\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
        {"\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},
        // Surrogates and code points past U+10FFFF.
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xED\xBF\xBF", "\\xED\\xBF\\xBF"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        // Truncated sequences, at the end and before other bytes.
        {"\xC3", "\\xC3"},
        {"\xE2\x82", "\\xE2\\x82"},
        {"\xF0\x9F\x98", "\\xF0\\x9F\\x98"},
        {"\xE2\x82"
         "A",
         "\\xE2\\x82A"},
        {"\xE2\xC3\xA9", "\\xE2\xC3\xA9"},
        {"\xF0\x9F\n", "\\xF0\\x9F\\n"},
        {"\xFF\xC3\xA9\xAB", "\\xFF\xC3\xA9\\xAB"},
    };
    for (const escape_case& each : cases) {
        EXPECT_EQ(escaped(each.bytes), each.shown);
    }
    // Bytes that end inside a sequence are shown alone, whatever lies past their end.
    const std::string_view euro = "\xE2\x82\xAC";
    // The byte just past this view is 0xAC, which would complete the sequence. Code that looked
    // beyond the view's size would show the euro sign instead of two escaped bytes.
    EXPECT_EQ(escaped(euro.substr(0, 2)), "\\xE2\\x82");
    EXPECT_EQ(quoted_excerpt(euro.substr(0, 2)), "'\\xE2\\x82'");
}

// Encodes one code point in one to four bytes. It does not check for surrogates or for values
// above 0x10FFFF, so callers must pass neither; the tables below hold none.
std::string utf8_of(char32_t point)
{
    std::string bytes;
    if (point < 0x80) {
        bytes += static_cast<char>(point);
    } else if (point < 0x800) {
        // The lead byte needs no mask, because the branch's limit bounds the shifted value: below
        // 0x800, point >> 6 is at most 0x1F, which fits the five free bits of 0xC0. The shift
        // binds tighter than the | and the &.
        bytes += static_cast<char>(0xC0 | point >> 6U);
        bytes += static_cast<char>(0x80 | (point & 0x3FU));
    } else if (point < 0x10000) {
        // For 0x200B the lead is 0xE0 | 2 = E2, the middle six bits are 0, giving 80, and the low
        // six are 0x0B, giving 8B.
        bytes += static_cast<char>(0xE0 | point >> 12U);
        bytes += static_cast<char>(0x80 | (point >> 6U & 0x3FU));
        bytes += static_cast<char>(0x80 | (point & 0x3FU));
    } else {
        // For 0xE0001 this gives F3, then A0, 80 and 81.
        bytes += static_cast<char>(0xF0 | point >> 18U);
        bytes += static_cast<char>(0x80 | (point >> 12U & 0x3FU));
        bytes += static_cast<char>(0x80 | (point >> 6U & 0x3FU));
        bytes += static_cast<char>(0x80 | (point & 0x3FU));
    }
    return bytes;
}

// Escapes every byte, printable or not, so it suits only text that is expected to be escaped
// whole. The digits are upper case to match what escaped() writes.
std::string hex_escaped(const std::string& bytes)
{
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE2 is negative and would index outside the
        // digits. As an unsigned value it splits into 14 and 2, giving "E2".
        const auto byte = static_cast<unsigned char>(c);
        text += "\\x";
        text += hex_digits[byte >> 4U];
        text += hex_digits[byte & 0xFU];
    }
    return text;
}

// Format characters and default-ignorable code points show as nothing, or act on the text
// around them: each is escaped, at the first and last code point of every stretch of them, and
// the characters just outside a stretch are shown.
TEST(Report, InvisibleAndFormatCharactersAreEscapedAtEveryRangeEdge)
{
    // Code points that stand alone, such as 0x00AD, appear once; a stretch such as 0x0600 to
    // 0x0605 appears by its ends. A new stretch needs its ends here and its outer neighbours in
    // shown_points.
    const std::vector<char32_t> escaped_points{
        0x00AD,  0x034F,  0x0600,  0x0605,  0x061C,  0x06DD,  0x070F,  0x0890,  0x0891,  0x08E2,
        0x115F,  0x1160,  0x17B4,  0x17B5,  0x180B,  0x180E,  0x180F,  0x200B,  0x200C,  0x200D,
        0x2028,  0x202E,  0x2060,  0x2064,  0x2065,  0x206F,  0x3164,  0xFE00,  0xFE0F,  0xFEFF,
        0xFFA0,  0xFFF0,  0xFFF9,  0xFFFB,  0x110BD, 0x110CD, 0x13430, 0x1343F, 0x1BCA0, 0x1BCA3,
        0x1D173, 0x1D17A, 0xE0000, 0xE0001, 0xE0020, 0xE007F, 0xE0100, 0xE01EF, 0xE0FFF,
    };
    // 0x00A0 and 0x2010 border on U+009F and U+200F, whose escapes are checked as raw bytes in the
    // escaping test above.
    const std::vector<char32_t> shown_points{
        0x00A0,  0x00AC,  0x00AE,  0x034E,  0x0350,  0x05FF,  0x0606,  0x061B,  0x061D,  0x06DC,  0x06DE,
        0x070E,  0x0710,  0x088F,  0x0892,  0x08E1,  0x08E3,  0x115E,  0x1161,  0x17B3,  0x17B6,  0x180A,
        0x1810,  0x200A,  0x2010,  0x2027,  0x202F,  0x205F,  0x2070,  0x3163,  0x3165,  0xFDFF,  0xFE10,
        0xFEFE,  0xFF00,  0xFF9F,  0xFFA1,  0xFFEF,  0xFFFC,  0x110BC, 0x110BE, 0x110CC, 0x110CE, 0x1342F,
        0x13440, 0x1BC9F, 0x1BCA4, 0x1D172, 0x1D17B, 0xDFFFF, 0xE1000,
    };
    for (const char32_t point : escaped_points) {
        const std::string bytes = utf8_of(point);
        // The letters on both sides show that the escape covers exactly the bytes of the code
        // point and that plain text resumes right after it. The code point is cast for printing
        // because C++20 deletes the narrow stream operator for char32_t.
        EXPECT_EQ(escaped("a" + bytes + "b"), std::string("a").append(hex_escaped(bytes)) + "b")
            << std::hex << "U+" << static_cast<std::uint32_t>(point);
    }
    for (const char32_t point : shown_points) {
        const std::string bytes = utf8_of(point);
        EXPECT_EQ(escaped("a" + bytes + "b"), "a" + bytes + "b")
            << std::hex << "U+" << static_cast<std::uint32_t>(point);
    }
    // Two excerpts that differ only by a zero-width character read differently.
    EXPECT_NE(quoted_excerpt("ab"), quoted_excerpt("a" + utf8_of(0x200B) + "b"));
}

// Only the newline byte ends a line, so a carriage return before it belongs to the excerpt and is
// shown as \r. The dots appear when the line goes on past the cut, not when a newline follows the
// fortieth byte.
TEST(Report, ExcerptStopsAtTheLineEndOrFortyBytesWithoutSplittingASequence)
{
    const std::string a36(36, 'a');
    const std::string a39(39, 'a');
    const std::string a40(40, 'a');
    // Forty control bytes grow to 160 characters on screen and are still shown in full, as the
    // limit applies before escaping.
    const std::string forty_escaped_controls = repeated("\\x01", 40);
    const std::string forty_escaped_quotes = repeated("\\'", 40);
    // These take two, three and four bytes, which sets the padding in the rows below. After 38
    // letters the two-byte sequence ends exactly at byte 40 and is shown, while the three-byte one
    // would end at 41, so the excerpt stops after the letters.
    const std::string e_acute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    const std::string smile = "\xF0\x9F\x98\x80";
    struct excerpt_case {
        std::string bytes;
        std::string shown;
    };
    const std::vector<excerpt_case> cases{
        {"", "''"},
        {"\nabc", "''"},
        {"abc", "'abc'"},
        {"abc\ndef", "'abc'"},
        {"ab\r\ncd", "'ab\\r'"},
        {"it's C:\\", "'it\\'s C:\\\\'"},
        {a40, "'" + a40 + "'"},
        {a40 + "a", "'" + a40 + "...'"},
        {a40 + "\nb", "'" + a40 + "'"},
        {std::string(excerpt_reach, 'a'), "'" + a40 + "...'"},
        // The cut counts the data's bytes, not the escaped text.
        {std::string(40, '\x01'), "'" + forty_escaped_controls + "'"},
        {std::string(41, '\''), "'" + forty_escaped_quotes + "...'"},
        {a39 + "\xFF", "'" + a39 + "\\xFF'"},
        {a39 + "\xFF" + "b", "'" + a39 + "\\xFF...'"},
        // A sequence that ends at byte 40 is shown; one that would end past it is cut before.
        {a36 + "aa" + e_acute, "'" + a36 + "aa" + e_acute + "'"},
        {a36 + "aa" + e_acute + "b", "'" + a36 + "aa" + e_acute + "...'"},
        {a36 + "aaa" + e_acute, "'" + a36 + "aaa...'"},
        {a36 + "a" + euro, "'" + a36 + "a" + euro + "'"},
        {a36 + "aa" + euro, "'" + a36 + "aa...'"},
        {a36 + smile, "'" + a36 + smile + "'"},
        {a36 + "a" + smile, "'" + a36 + "a...'"},
        {a36 + "aaa" + smile, "'" + a36 + "aaa...'"},
        // An ill-formed lead byte is one byte of its own, so it fits where a sequence would not.
        {a36 + "aaa" + "\xF0\x9F\x98", "'" + a36 + "aaa\\xF0...'"},
        {a36 + "aaa" + "\xE0\x9F\xBF", "'" + a36 + "aaa\\xE0...'"},
    };
    for (const excerpt_case& each : cases) {
        EXPECT_EQ(quoted_excerpt(each.bytes), each.shown) << each.bytes;
    }
}

// Two items alike in the bytes their excerpts show from the start would read alike; the
// excerpts then show both from a marked cut a little before their first difference.
TEST(Report, ItemsThatDifferLateShowTheirDifferenceAfterAMarkedCut)
{
    // The digit at index i is (i + 1) % 10, which makes a cut easy to check. Two such numbers that
    // differ at index 43 are shown from index 43 - 16 = 27, whose digit is 8, hence
    // "...89012345678901234".
    const std::string d44 = repeated("1234567890", 4) + "1234";
    const std::string d200 = repeated("1234567890", 20);
    std::string d200_changed = d200;
    // Index 150 held a 1. The cut falls 16 bytes earlier, at 134, and the forty bytes shown end
    // before index 174, so dots stand on both sides.
    d200_changed[150] = '9';
    const std::string euro = "\xE2\x82\xAC";
    const std::string sevens_reach(excerpt_reach, '7');
    struct late_case {
        held_kind held;
        std::string player;
        std::string answer;
        std::string player_shown;
        std::string answer_shown;
    };
    using enum held_kind;
    // The late cut is used only when the excerpts from the start would read alike; a different
    // sign or leading zero keeps the usual form. Twenty euro signs put the difference at byte 60
    // and the cut at 44, inside a sequence, so it moves back to 42 and six signs are shown. The
    // row that ends at 4000 digits starts both excerpts at 3984, so excerpt_reach must be at least
    // 4024 for the longer side to fill its forty bytes.
    const std::vector<late_case> cases{
        // 44 digits differing in the last, at the end of the data and before more text.
        {number, d44, d44.substr(0, 43) + "5", "'...89012345678901234'", "'...89012345678901235'"},
        {number, d44 + "\n", d44.substr(0, 43) + "5 7", "'...89012345678901234'", "'...89012345678901235'"},
        // Far past the bytes an excerpt shows, and with more digits after the shown part.
        {number, d200, d200_changed, "'..." + d200.substr(134, 40) + "...'",
         "'..." + d200_changed.substr(134, 40) + "...'"},
        // One number is longer: the difference is where the shorter one ends.
        {number, d44, d44 + "5", "'...9012345678901234'", "'...90123456789012345'"},
        {number, "+" + d44, "-" + d44.substr(0, 43) + "9", "'+" + d44.substr(0, 39) + "...'",
         "'-" + d44.substr(0, 39) + "...'"},
        // Leading zeros that the first bytes show tell the two apart as they are.
        {number, "-000" + d44, "-" + d44.substr(0, 43) + "5", "'-000" + d44.substr(0, 36) + "...'",
         "'-" + d44.substr(0, 39) + "...'"},
        // Alike as far as the bytes reach: nothing more is known, the first bytes are shown.
        {number, sevens_reach, sevens_reach, "'" + sevens_reach.substr(0, 40) + "...'",
         "'" + sevens_reach.substr(0, 40) + "...'"},
        // The answer's number ends within the reach, the output's runs on past it.
        {number, sevens_reach, sevens_reach.substr(0, 4000) + "\n", "'..." + sevens_reach.substr(0, 40) + "...'",
         "'..." + sevens_reach.substr(0, 16) + "'"},
        {character, std::string(60, 'a') + "X", std::string(60, 'a') + "Y\nz", "'..." + std::string(16, 'a') + "X'",
         "'..." + std::string(16, 'a') + "Y'"},
        // The cut is moved back to the start of the sequence it would fall in.
        {character, repeated(euro, 20) + "X", repeated(euro, 20) + "Y", "'..." + repeated(euro, 6) + "X'",
         "'..." + repeated(euro, 6) + "Y'"},
        {character, std::string(50, 'a') + "\nb", std::string(50, 'a') + "b", "'..." + std::string(16, 'a') + "'",
         "'..." + std::string(16, 'a') + "b'"},
        {character, std::string(45, 'a') + "\x01" + std::string(30, 'b'),
         std::string(45, 'a') + "\x02" + std::string(30, 'b'),
         "'..." + std::string(16, 'a') + "\\x01" + std::string(23, 'b') + "...'",
         "'..." + std::string(16, 'a') + "\\x02" + std::string(23, 'b') + "...'"},
        {not_a_number, std::string(50, 'x') + "1", std::string(50, 'x') + "2",
         "text that is not a number '..." + std::string(16, 'x') + "1'",
         "text that is not a number '..." + std::string(16, 'x') + "2'"},
        // Lines alike to their ends differ after them, which no excerpt shows.
        {character, std::string(50, 'a') + "\nb", std::string(50, 'a') + "\nc", "'" + std::string(40, 'a') + "...'",
         "'" + std::string(40, 'a') + "...'"},
    };
    for (const late_case& each : cases) {
        // Only the character rows belong to the text rule; number and not_a_number are both judged
        // by the number rule, which changes the noun in the message.
        const rule_family family = each.held == character ? rule_family::text : rule_family::number;
        const std::string steps = family == rule_family::text ? "1st characters" : "1st numbers";
        // The failure note prints just the first 60 bytes of each side, since some rows hold
        // excerpt_reach bytes.
        EXPECT_EQ(
            message_of(verdict::differs, family, 1, located(each.held, each.player), located(each.held, each.answer)),
            steps + " differ - expected: " + each.answer_shown +
                " (answer line 1, column 1), found: " + each.player_shown + " (output line 1, column 1)")
            << each.player.substr(0, 60) << " against " << each.answer.substr(0, 60);
    }
}

// None of these bytes is followed by a newline or any other terminator, so an excerpt has to stop
// at the end of the data itself. The lone 0x80 is escaped because it continues a sequence that was
// not started.
TEST(Report, ExcerptsOfEveryKindShowTheShortBytesAtTheEndOfData)
{
    EXPECT_EQ(message_showing_answer(held_kind::character, "xyz"), answer_shown_as("'xyz'"));
    EXPECT_EQ(message_showing_answer(held_kind::not_a_number, "x"), answer_shown_as("text that is not a number 'x'"));
    EXPECT_EQ(message_showing_answer(held_kind::line_end, "\x80"), answer_shown_as("'\\x80' (taken as a line end)"));
    EXPECT_EQ(message_showing_answer(held_kind::number, "42"), answer_shown_as("'42'"));
}

TEST(Report, LongLinesAreCutForEveryExcerptKind)
{
    const std::string line = "\x80" + std::string(1'000'000, 'z');
    // The first byte takes one of the forty places although it is shown as four characters, which
    // leaves 39 for the letters. Numbers are not tried here, as the million-digit test covers
    // them.
    const std::string cut = "'\\x80" + std::string(39, 'z') + "...'";
    EXPECT_EQ(message_showing_answer(held_kind::character, line), answer_shown_as(cut));
    EXPECT_EQ(message_showing_answer(held_kind::not_a_number, line),
              answer_shown_as("text that is not a number " + cut));
    // The note follows the closing quote and is not shortened along with the excerpt.
    EXPECT_EQ(message_showing_answer(held_kind::line_end, line), answer_shown_as(cut + " (taken as a line end)"));
}

// Whatever bytes either side holds, the message stays on one line of printable text.
TEST(Report, MessageHoldsNoControlByteWhateverTheData)
{
    // The list mixes bytes that need an escape with lead and continuation bytes, so random
    // neighbours often form whole, broken or forbidden UTF-8 sequences. The digit lets some data
    // look like a number.
    constexpr std::array<char, 14> telling_bytes{'\0',   '\n',   '\r',   '\'',   '\\',   '\x7F', '\x80',
                                                 '\xA9', '\xC3', '\xE2', '\xED', '\xF0', '\x9F', '7'};
    constexpr std::array<held_kind, 5> kinds{held_kind::character, held_kind::line_end, held_kind::number,
                                             held_kind::not_a_number, held_kind::ended};
    // A fixed seed repeats the same data on every run with the same standard library, so a failing
    // round can be reproduced. Distributions may draw differently in another library.
    std::mt19937 random(20261218);
    // The range covers empty data and data longer than excerpt_reach.
    std::uniform_int_distribution<std::size_t> length_of(0, 2 * excerpt_reach);
    // The upper bound is included, so there is one choice more than the table has bytes. That
    // extra choice, 14, stands for a byte drawn from the full range.
    std::uniform_int_distribution<std::size_t> pick(0, telling_bytes.size());
    std::uniform_int_distribution<int> any_byte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(length_of(random), '\0');
        for (char& byte : bytes) {
            const std::size_t choice = pick(random);
            byte = choice < telling_bytes.size() ? telling_bytes[choice] : static_cast<char>(any_byte(random));
        }
        const held_kind kind = kinds[static_cast<std::size_t>(round) % kinds.size()];
        const located_place plain = located(held_kind::character, "a");
        // The same bytes but one, so that an excerpt may start at a cut before the difference.
        std::string changed = bytes;
        // With empty data, size() - 1 would wrap to a huge index. Such a round compares two empty
        // sides instead.
        if (!changed.empty()) {
            changed[std::uniform_int_distribution<std::size_t>(0, changed.size() - 1)(random)] =
                static_cast<char>(any_byte(random));
        }
        // The three messages put the random bytes on the output's side, on the answer's side, and
        // on both at once, where a late difference can move the cut.
        for (const std::string& message :
             {message_of(verdict::differs, rule_family::text, 1, located(kind, bytes), plain),
              message_of(verdict::differs, rule_family::number, 1, plain, located(kind, bytes)),
              message_of(verdict::differs, rule_family::text, 1, located(kind, bytes), located(kind, changed))}) {
            for (const char c : message) {
                // Without the conversion, bytes from 0x80 up would be negative where char is
                // signed and would fail the check, although they are allowed here as parts of
                // shown UTF-8 characters.
                const auto byte = static_cast<unsigned char>(c);
                ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int{byte} << " in " << message;
            }
        }
    }
}

} // namespace
