/*
 * Builds the tables of edge cases for the checker rules: pairs of player text and answer text,
 * each with the verdict expected from one or more rules and a short note. Small helpers turn
 * verdicts into rule entries, the row functions list the cases by family, and edge_table joins six
 * of those lists into one static table. The rows for real numbers stay in a table of their own.
 * edge_rows_of picks one rule's rows out of the joined table, and edge_case_tables reshapes them
 * into one table per checker program. model_rule_of leads from a checker's name, or from a rule's
 * id by way of that name, to the model of the rule.
 */
#include "model/edge_cases.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace checker_model {

namespace {

using namespace std::string_literals;

// Short names for the verdict columns below. Plain `right` does not collide with std::right,
// because only the string literal operators are brought in from std; a `using namespace std` here
// would make it ambiguous.
constexpr verdict right = verdict::right;
constexpr verdict differs = verdict::differs;

// Gives a row one entry, for the line rule alone. The steps given in the tables count from 1:
// "abc\r\n" against "abc\n" passes a, b and c and differs in step 4. A step of 0 means that the
// row names none, as with "abc\n" against itself, which takes several steps and still holds 0.
std::vector<rule_verdict> line_verbatim_gives(verdict expected, std::uint64_t step = 0)
{
    return {{rule_id::line_verbatim, expected, step}};
}

// Used where the page rule needs a row of its own, either because the line rule would need another
// verdict or because a step is given for this rule alone.
std::vector<rule_verdict> page_verbatim_gives(verdict expected, std::uint64_t step = 0)
{
    return {{rule_id::page_verbatim, expected, step}};
}

// Takes the line rule first and the page rule second. Both parameters have the same type, so
// swapped arguments compile and only turn the expectation round. No step can be given here; a row
// that needs one goes through the helper for its single rule.
std::vector<rule_verdict> verbatim_give(verdict line, verdict page)
{
    return {{rule_id::line_verbatim, line}, {rule_id::page_verbatim, page}};
}

// The order is page first, then line, the reverse of verbatim_give. Take care when moving a row
// from one table to the other: (right, differs) here means that the whole page matches and the
// first line does not.
std::vector<rule_verdict> visible_give(verdict page, verdict line)
{
    return {{rule_id::page_visible, page}, {rule_id::line_visible, line}};
}

// The arguments are in the order grid, column, row, and the rows of the sequence and long number
// tables are to be read that way. (differs, differs, right) is therefore a case that the row rule
// alone accepts.
std::vector<rule_verdict> sequences_give(verdict grid, verdict column, verdict row)
{
    return {{rule_id::grid_numbers, grid}, {rule_id::column_numbers, column}, {rule_id::row_numbers, row}};
}

// The step counts reads of a number: 1 when the first numbers settle the verdict, 2 when it takes
// the second read.
std::vector<rule_verdict> single_number_gives(verdict expected, std::uint64_t step = 0)
{
    return {{rule_id::single_number, expected, step}};
}

// Cases for comparison byte by byte. The line rule stops at the first newline, while the page rule
// passes over newlines and goes on to the end, so "abc\nxyz\n" against "abc\nXYZ\n" is right for
// the line and differs for the page. For both rules a byte from 0x80 to 0xFF ends its side as the
// end of data would, whatever follows it: "ab\x80x" equals "ab\x80y", while "ab\x7Fx" and
// "ab\x7Fy" are compared on to step 4 and differ there.
std::vector<edge_row> verbatim_rows()
{
    // Text with a 0x00 inside needs the `s` suffix; without it the string would be built from a
    // plain pointer and end before that byte, so "a\0b\n" would shrink to "a". A literal such as
    // "ab\xFF" "cd" is written in two pieces because a hex escape takes in every hex digit after
    // it, and c and d are hex digits. "ab\x80x" needs no such break, as x is not one.
    return {
        {verbatim_give(right, right), "", "", "both sides end in the first step"},
        {verbatim_give(differs, differs), "", "x", "end of data against x"},
        {line_verbatim_gives(differs), "x", "", "x against end of data"},
        {line_verbatim_gives(right), "\n", "", "an empty first line equals an empty file"},
        {line_verbatim_gives(right), "", "\nzzz\n", "the second line is never read"},
        {line_verbatim_gives(right), "abc\n", "abc\n", "equal lines"},
        {verbatim_give(right, right), "abc", "abc\n", "a missing final newline counts as one"},
        {line_verbatim_gives(right), "abc", "abc", "end of data on both sides"},
        {line_verbatim_gives(differs, 4), "abc\r\n", "abc\n", "a carriage return is an ordinary byte"},
        {line_verbatim_gives(right), "abc\r\n", "abc\r\n", "equal bytes through the newline"},
        {verbatim_give(differs, differs), "abc \n", "abc\n", "a trailing space counts"},
        {line_verbatim_gives(differs), "abc\n", "abc \n", "a trailing space counts on the answer side too"},
        {line_verbatim_gives(differs, 1), "\nabc\n", "abc\n", "a leading empty line differs at once"},
        {verbatim_give(right, differs), "abc\nxyz\n", "abc\n", "an extra line"},
        {verbatim_give(right, differs), "abc\nxyz\n", "abc\nXYZ\n", "only the line rule stops at the first line"},
        {line_verbatim_gives(differs), "abcd\n", "abc\n", "a longer first line"},
        {line_verbatim_gives(differs), "ab\ncd\n", "abcd", "newline against c"},
        {line_verbatim_gives(right), "a\0b\n"s, "a\0b\n"s, "0x00 is an ordinary byte"},
        {verbatim_give(differs, differs), "a\0b\n"s, "a\1b\n"s, "0x00 is compared like any byte"},
        {line_verbatim_gives(right, 3), "ab\xC3\xA9\n", "ab\n", "a byte 0x80-0xFF ends the line"},
        {verbatim_give(right, right), "ab\xC3zzz\n", "ab\xE9yyy\n", "any two high bytes match"},
        {verbatim_give(differs, differs), "ab\xC3\n", "abx\n", "folded newline against x"},
        {verbatim_give(right, right),
         "ab\xFF"
         "cd",
         "ab", "a byte 0xFF acts like the end of data"},
        {line_verbatim_gives(right), "ab\x7F\n", "ab\x7F\n", "0x7F is an ordinary byte"},
        // 0x80 is the lowest byte that ends a line and 0x7F the highest that does not.
        {verbatim_give(right, right), "ab\x80x", "ab\x80y", "0x80 ends the side before the bytes that differ"},
        {line_verbatim_gives(right, 3), "ab\x80", "ab\n", "0x80 against newline"},
        {verbatim_give(right, right),
         "ab\x80"
         "cd",
         "ab", "a byte 0x80 acts like the end of data"},
        {verbatim_give(right, right), "ab\x80x", "ab\xFFy", "0x80 and 0xFF both end the side"},
        {line_verbatim_gives(differs, 4), "ab\x7Fx", "ab\x7Fy", "0x7F is compared, so the bytes after it are"},
        {verbatim_give(differs, differs), "ab\x7F", "ab\x80", "0x7F against the folded 0x80"},
        {line_verbatim_gives(differs, 3), "ab\x7F", "ab\n", "0x7F does not end the line"},
        {page_verbatim_gives(differs, 4), "ab\x7Fx", "ab\x7Fy", "0x7F is compared, so the bytes after it are"},
        {page_verbatim_gives(right, 3), "ab\x80x", "ab", "0x80 against the end of data"},
        {page_verbatim_gives(differs), "ab\x7F", "ab", "0x7F against the end of data"},
        {page_verbatim_gives(right), "\n\n\n", "", "newlines only equal an empty file"},
        {page_verbatim_gives(right), "ab\ncd\n", "abcd", "line breaks may fall anywhere"},
        {page_verbatim_gives(right), "abcd", "ab\ncd\n", "the same with the sides swapped"},
        {page_verbatim_gives(right), "\n\na\n\n\nb\n\n", "a\nb", "leading, repeated and trailing newlines"},
        {page_verbatim_gives(differs), "1 2\n", "12\n", "a space counts"},
        {page_verbatim_gives(differs), "a\tb\n", "a b\n", "a tab is not a space"},
        {page_verbatim_gives(differs), "a\r\nb\r\n", "a\nb\n", "carriage returns count"},
        {page_verbatim_gives(right), "a\r\nb\r\n", "a\r\nb\r\n", "carriage returns on both sides"},
        {page_verbatim_gives(differs), "abc\r", "abc", "a final carriage return against the end"},
        {page_verbatim_gives(differs), "abc\n", "abc\nxyz\n", "a missing line"},
        {page_verbatim_gives(right), "ab\xC3zzz\n", "ab\xC3yyy\n", "high bytes in the same step end both sides"},
        {page_verbatim_gives(right), "ab\xC3zzz", "ab", "a high byte matches the end of data"},
        {page_verbatim_gives(right), "ab\n\xC3zzz", "ab\n\n", "newlines are passed over before the high byte"},
        {page_verbatim_gives(right), "x\n\n\ny", "x\ny", "a run of newlines on one side, one on the other"},
    };
}

// Cases for the rules that compare only bytes from 0x21 to 0x7E and pass over the others. High
// bytes are skipped here and do not end a side as they do in the verbatim rules: "xy\xFFz" equals
// "xyz".
std::vector<edge_row> visible_rows()
{
    // The line rule compares up to the first newline of each side, and no other byte ends a line
    // for it. So "ab\n" against "a\nb" is right for the page, which sees ab twice, and differs for
    // the line, which sees ab against a. With "   \nabc" against "\nxyz" it is the other way
    // round: both first lines hold nothing visible, so the line rule is content, while the page
    // rule goes on to compare abc with xyz.
    return {
        {visible_give(right, right), "1 2 3", "123", "spaces between visible bytes are passed over"},
        {visible_give(right, right), "12 3", "1 23", "white space separates nothing"},
        {visible_give(differs, differs), "ABC", "abc", "letter case counts"},
        {visible_give(right, right), "abc  \n\n\n", "abc", "trailing white space and blank lines"},
        {visible_give(right, differs), "\n\nabc\n", "abc\n", "leading blank lines"},
        {visible_give(right, differs), "abc\n", "\nabc\n", "leading blank lines on the answer side"},
        {visible_give(right, right), "abc\r\ndef\r\n", "abc\ndef\n", "a carriage return is white space"},
        {visible_give(right, right), "abc\rdef", "abcdef", "a lone carriage return does not end a line"},
        {visible_give(right, differs), "abc\x0Cxyz\n", "abc\nxyz\n", "a form feed does not end a line"},
        {visible_give(right, right), "abc\x0Bxyz\n", "abcxyz\n", "a vertical tab does not end a line"},
        {visible_give(right, right), "a\tb\n", "ab\n", "a tab is passed over"},
        {visible_give(right, right), "caf\xC3\xA9\n", "caf\n", "the bytes of a UTF-8 letter are passed over"},
        {visible_give(right, right), "\xC3\xA9", "", "no visible bytes equals an empty file"},
        {visible_give(right, right), "p\0q\x7Fr\x0Bs\x0Ct"s, "pqrst", "control bytes and 0x7F are passed over"},
        {visible_give(right, right), "xy\xFFz", "xyz", "a byte 0xFF does not end the side"},
        {visible_give(differs, differs), "xy\xFF", "xyz", "nor does it stand for a visible byte"},
        {visible_give(right, right), "xy\x80\x7Fz", "x\x7Fy\x80z", "0x7F and 0x80 are both passed over"},
        {visible_give(differs, differs), "\x7F\x80", "!", "0x21 is the lowest visible byte"},
        {visible_give(differs, differs), "~", "\x7F", "0x7E is the highest visible byte"},
        {visible_give(differs, right), "abc\nxyz\n", "abc\n", "an extra line"},
        {visible_give(differs, right), "abc\n", "abc\nxyz\n", "a missing line"},
        {visible_give(differs, right), "abc\nxyz\n", "abc\nuvw\n", "second lines differ"},
        {visible_give(differs, right), "abc", "abc\nmore", "end of data ends the first line"},
        {visible_give(differs, right), "   \nabc", "\nxyz", "a first line of white space is empty"},
        {visible_give(differs, right), "\xC3\xA9\nabc", "\nxyz", "a first line of high bytes is empty"},
        {visible_give(differs, differs), "abcd\n", "abc\n", "an extra visible byte meets the line end"},
        {visible_give(differs, differs), "abc", "abcd", "an extra visible byte meets the end of data"},
        {visible_give(right, right), "", "", "both sides end in the first step"},
        {visible_give(differs, differs), "", "a", "end of data against a"},
        {visible_give(differs, differs), "a", "", "a against end of data"},
        {visible_give(right, right), "  \n\t\n", "", "white space only equals an empty file"},
        {visible_give(right, right), " \r\n\t", "\n\n\n", "white space only on both sides"},
        {visible_give(right, right), "\n", "", "an empty first line equals an empty file"},
        {visible_give(differs, right), "a b\nc", "ab\nd", "same first line, different second"},
        {visible_give(right, differs), "ab\n", "a\nb", "the answer's first line ends after a"},
    };
}

// A number of 40 digits, as the player writes it, and the same digits with a space after the
// first `split` of them: two numbers where the player has one.
std::string long_digits()
{
    return "3141592653589793238462643383279502884197";
}

// `split` must lie from 1 to 39 for the result to hold two numbers: 0 or 40 only puts a space
// before or after the whole number, and more than 40 makes substr throw std::out_of_range.
// split_after(31) gives 31 digits, a space and the other 9.
std::string split_after(std::size_t split)
{
    return long_digits().substr(0, split) + " " + long_digits().substr(split);
}

// The cells that the rules leave open hold the verdict chosen for a check that cannot move:
// both sides at text that is not a number is right, one of them there and the other ended
// differs.
std::vector<edge_row> sequence_rows()
{
    // The three rules part ways once a side has ended. For grid and column an ended side holds -1,
    // while for row it keeps the last value read. With "1 2" against "1 2 2" the third read sets
    // -1 against 2 for the first two, which differ, and 2 against 2 for row, which is right. With
    // "1 2" against "1 2 -1" the verdicts turn round. If nothing was read, row too holds -1, so an
    // empty player file matches "-1 -1 -1". Grid also rejects a number that the player has beyond
    // the answer, even a -1.
    return {
        {sequences_give(right, right, right), "1 2 3\n", "1 2 3\n", "equal numbers"},
        {sequences_give(right, right, right), "1 2 3", "1 2 3\n", "a missing final newline"},
        {sequences_give(right, right, right), "1\n2\n3\n", "1 2 3\n", "newlines and spaces alike separate"},
        {sequences_give(right, right, right), " \t1\r\n2\r\n3\r\n", "1 2 3\n", "leading white space and CR LF"},
        {sequences_give(right, right, right), "1 2 3\n\n\n", "1 2 3", "trailing blank lines"},
        {sequences_give(right, right, right), "1\v2\f3", "1 2 3", "vertical tab and form feed separate"},
        {sequences_give(right, right, right), "+1 02 003\n", "1 2 3\n", "a plus sign and leading zeros"},
        {sequences_give(right, right, right), "0\n", "-0\n", "minus zero is zero"},
        {sequences_give(right, right, right), "-000\n", "+0\n", "signed zeros with leading zeros"},
        {sequences_give(differs, differs, differs), "123\n", "1 2 3\n", "digits run together"},
        {sequences_give(differs, differs, differs), "1 2 3\n", "3 2 1\n", "order counts"},
        {sequences_give(differs, differs, differs), "1 2 3 4\n", "1 2 3\n", "an extra number"},
        {sequences_give(differs, differs, differs), "1 2\n", "1 2 3\n", "a missing number"},
        {sequences_give(differs, differs, right), "1 2\n", "1 2 2\n", "row keeps the last value read"},
        {sequences_give(differs, differs, right), "1 2 2 2\n", "1 2\n", "row keeps it on the player's side too"},
        {sequences_give(differs, differs, differs), "1 2 2 3\n", "1 2\n", "a new value after the kept one"},
        {sequences_give(right, right, differs), "1 2\n", "1 2 -1\n", "-1 is what an ended side holds"},
        {sequences_give(differs, right, differs), "1 2 -1\n", "1 2\n", "the grid's result test sees the number"},
        {sequences_give(differs, differs, differs), "1 2 3\n", "1 2 -1 3\n", "an inserted -1"},
        {sequences_give(right, right, right), "", "", "two empty files"},
        {sequences_give(right, right, right), "\n\n", "", "blank lines equal an empty file"},
        {sequences_give(right, right, right), "", "-1 -1 -1\n", "an answer of -1s against nothing"},
        {sequences_give(differs, right, right), "-1 -1 -1\n", "", "the player's -1s fail the grid's result test"},
        {sequences_give(differs, differs, differs), "", "5\n", "nothing against a number"},
        {sequences_give(differs, differs, differs), "5\n", "", "a number against nothing"},
        {sequences_give(differs, differs, differs), "1 x 3\n", "1 2 3\n", "text that is not a number"},
        {sequences_give(differs, differs, differs), "1 2 3\n", "1 x 3\n", "the same on the answer side"},
        {sequences_give(differs, differs, differs), "1.5\n", "1\n", "a decimal point stops the player"},
        {sequences_give(differs, right, right), "1 -\n", "1\n", "a sign without digits against the end"},
        {sequences_give(right, right, right), "1\n", "1 -\n", "the same on the answer side"},
        {sequences_give(differs, differs, differs), "1 - 2\n", "1 2\n", "a lone sign before a number"},
        {sequences_give(right, right, right), "1.5\n", "1.5\n", "both stand still at the same text"},
        {sequences_give(differs, differs, differs), "1 2 3 x\n", "1 2 3\n", "text against the end"},
        {sequences_give(differs, differs, differs), "1 2 3\n", "1 2 3 x\n", "the end against text"},
        {sequences_give(right, right, right), "1 2 3 x\n", "1 2 3 y\n", "both stand still at different text"},
        {sequences_give(differs, differs, differs), "x", "", "text against nothing"},
        {sequences_give(differs, differs, differs), "", "x", "nothing against text"},
        {sequences_give(right, right, right), "abc", "xyz", "no numbers at all"},
        {sequences_give(right, right, right), "1 2 -x", "1 2 -y", "signs that no digit follows"},
        {sequences_give(right, right, right), "1 2 - x", "1 2 y", "a lone sign, then text"},
        {sequences_give(differs, differs, right), "5 x", "5 5 x", "row reads the repeated 5 as its kept value"},
        {sequences_give(differs, differs, right), "5 5 5 x", "5 x", "the same on the player's side"},
        {sequences_give(differs, right, right), "-1 x", "x", "-1 before text against text"},
    };
}

// Numbers past 32 and 64 bits and past the 64-byte windows that equal numbers are paired in.
std::vector<edge_row> long_number_rows()
{
    // 64 digits, as many as one window has bytes, so that a sign or zeros in front make the text
    // longer than a window.
    const std::string long_number = "3141592653589793238462643383279502884197169399375105820974944592";
    // The same number with its 41st digit turned from 1 to 0. The digit written must not be the
    // one already there, or the "one digit changed" row would compare equal numbers. The change
    // lies far from both ends, so a comparison of only the first or last digits would miss it.
    std::string changed = long_number;
    changed[40] = '0';
    // Numbers before the long one, and enough after it for whole 64-byte windows of both sides.
    const std::string fillers = "10 20 30 40 50 60 70 80 90 1000 ";
    // The lengths matter here. `fillers` is 32 bytes; with the separator before it, 33 bytes of
    // the window are used and 64 - 33 = 31 are left for digits, which is why the splits below fall
    // at 30, 31 and 32. A longer or shorter filler would move the edge away from them. The tail is
    // 82 bytes, more than a window, and its leading space ends the number in front of it, so none
    // of its digits run into that number.
    const std::string tail = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n";
    // 43 bytes of mixed white space, which must stay above the 32 bytes named below for the gap
    // rows to reach the pairing number by number.
    const std::string wide_gap = " \t\n" + std::string(40, ' ');
    // The first rows pick values that would look equal if a number were squeezed into a machine
    // word. 4294967297 is 2^32 + 1 and would become 1 in 32 bits; 2147483648 and -2147483648 share
    // one 32-bit pattern; 99999999999999999999 is above 2^64 - 1, and a reader that clamped it
    // there and took the result as signed would hold -1. Equal values in other spellings must
    // still match, so plus signs and leading zeros appear beside them.
    return {
        {sequences_give(differs, differs, differs), "4294967297\n", "1\n", "no wrap at 32 bits"},
        {sequences_give(differs, differs, differs), "99999999999999999999\n", "-1\n", "no wrap at 64 bits"},
        {sequences_give(differs, differs, differs), "2147483648\n", "-2147483648\n", "the sign of a large number"},
        {sequences_give(right, right, right), "2147483648 -2147483649\n", "+2147483648 -0002147483649\n",
         "large numbers written differently"},
        {sequences_give(right, right, right), "99999999999999999999\n", "99999999999999999999\n",
         "equal 20-digit numbers"},
        {sequences_give(differs, differs, differs), "99999999999999999999\n", "99999999999999999998\n",
         "20-digit numbers that differ in the last digit"},
        {sequences_give(right, right, right), long_number + "\n", "000" + long_number, "64 digits, zeros before"},
        {sequences_give(differs, differs, right), long_number + " " + long_number, long_number,
         "row keeps a 64-digit value"},
        {sequences_give(differs, differs, differs), long_number + "\n", changed + "\n", "one digit changed"},
        {sequences_give(differs, differs, differs), "-" + long_number, long_number, "the sign of a long number"},
        {sequences_give(differs, differs, differs), "99999999999999999999", "", "a long number against nothing"},
        // Where the sides are spaced differently, their numbers are paired 64 bytes at a time
        // from the first byte that differs, here the separator after "2". The long number starts
        // 32 bytes later, so that 31 of its digits lie in the window and the rest after its edge.
        {sequences_give(differs, differs, differs), "1 2 " + fillers + long_digits() + tail,
         "1 2\n" + fillers + split_after(31) + tail, "one number across a window's edge against two"},
        {sequences_give(differs, differs, differs), "1 2\n" + fillers + split_after(31) + tail,
         "1 2 " + fillers + long_digits() + tail, "two numbers against one across the edge"},
        {sequences_give(differs, differs, differs), "1 2 " + fillers + long_digits() + tail,
         "1 2\n" + fillers + split_after(30) + tail, "split one byte before the edge"},
        {sequences_give(differs, differs, differs), "1 2 " + fillers + long_digits() + tail,
         "1 2\n" + fillers + split_after(32) + tail, "split one byte after the edge"},
        {sequences_give(right, right, right), "1 2 " + fillers + long_digits() + tail,
         "1 2\n" + fillers + long_digits() + tail, "the same long number across the edge"},
        // White space longer than the 32 bytes within which a window's first numbers must start,
        // on one side only, after numbers paired alike: the pairing there goes number by number.
        {sequences_give(right, right, right), "1 2 " + fillers + "7 8" + tail + tail,
         "1 2\n" + fillers + "7" + wide_gap + "8" + tail + tail, "a wide gap on the answer's side"},
        {sequences_give(right, right, right), "1 2\n" + fillers + "7" + wide_gap + "8" + tail + tail,
         "1 2 " + fillers + "7 8" + tail + tail, "a wide gap on the player's side"},
        {sequences_give(differs, differs, differs), "1 2 " + fillers + "7 8" + tail + tail,
         "1 2\n" + fillers + "7" + wide_gap + "9" + tail + tail, "another number after a wide gap"},
        // The last pair's text is a kept value, read again where it stands in the answer: after
        // it, the white space before the answer's next number is left to the next read.
        {sequences_give(differs, differs, right), "1 2 " + fillers + "12345678901234567890 x" + tail + tail,
         "1 2\n" + fillers + "12345678901234567890 \t 12345678901234567890 x" + tail + tail,
         "row keeps a 20-digit value paired alike"},
    };
}

// Cases for the rule that compares one number and then looks at what follows it. An ended side
// holds -1 in the first read, so an empty file matches "-1", while text that is not a number does
// not.
std::vector<edge_row> single_number_rows()
{
    // The second read asks only what kind of thing comes next: a number, other text or the end. "5
    // 6" against "5 7" is right in step 2 because both have a number there, and "5 6" against "5"
    // differs because one has ended. The same holds for what is left of a decimal: in "1.5"
    // against "1.7" both sides read 1 and then meet text, which is right, while "1.5" against "1"
    // sets text against the end. What comes after the second read has no effect.
    return {
        {single_number_gives(right), "5", "5\n", "a missing final newline"},
        {single_number_gives(right), "5\n", "5", "the same on the answer side"},
        {single_number_gives(right), "5\n\n\n", "5", "trailing blank lines"},
        {single_number_gives(right), "+5\n", "005\n", "a plus sign and leading zeros"},
        {single_number_gives(differs, 1), "6\n", "5\n", "another value"},
        {single_number_gives(differs, 1), "-5\n", "5\n", "the sign counts"},
        {single_number_gives(differs, 2), "5 6\n", "5\n", "a second number against the end"},
        {single_number_gives(differs, 2), "5\n", "5 6\n", "the end against a second number"},
        {single_number_gives(right, 2), "5 6\n", "5 7\n", "second numbers are read, not compared"},
        {single_number_gives(right), "5 6 7\n", "5 8\n", "nothing after the second read counts"},
        {single_number_gives(differs), "5 x\n", "5\n", "text after the number against the end"},
        {single_number_gives(right), "5 x\n", "5 y\n", "text after the number on both sides"},
        {single_number_gives(differs), "5 x\n", "5 6\n", "text against a number"},
        {single_number_gives(differs), "1.5\n", "1\n", "a decimal point is text"},
        {single_number_gives(right), "1.5\n", "1.7\n", "the decimal part is never compared"},
        {single_number_gives(right, 2), "", "", "two empty files"},
        {single_number_gives(right), "", "-1\n", "an ended side holds -1"},
        {single_number_gives(right), "-1\n", "", "the same on the player's side"},
        {single_number_gives(differs, 1), "", "0\n", "nothing against 0"},
        {single_number_gives(right), "abc\n", "xyz\n", "no number on either side"},
        {single_number_gives(differs), "x\n", "-1\n", "text against -1"},
        {single_number_gives(differs, 2), "5\n", "5 -\n", "a lone sign is text"},
        {single_number_gives(right), "5 -", "5 +", "lone signs on both sides"},
        {single_number_gives(differs), "4294967297\n", "1\n", "no wrap at 32 bits"},
        {single_number_gives(differs), "99999999999999999999\n", "-1\n", "no wrap at 64 bits"},
        {single_number_gives(differs), "12345678901234567890\n", "12345678901234567891\n",
         "20-digit numbers that differ in the last digit"},
        {single_number_gives(right), "123456789012345678901234567890 x", "+0123456789012345678901234567890 y",
         "30 digits written differently"},
        {single_number_gives(differs), "123456789012345678901234567890", "123456789012345678901234567891",
         "30-digit numbers that differ in the last digit"},
    };
}

// The verdicts go from the most lenient rule to the strictest: letter case ignored, letter case
// compared, then line positions compared as well. In the rows below a rule that differs is
// followed only by rules that differ. The one step is stored for all three rules, so give it only
// where they finish together; in "Hello WORLD" against "hello world" the first rule reads on after
// the others have stopped, and the row names no step.
std::vector<rule_verdict> token_rules_give(verdict any_case, verdict case_sensitive, verdict lines,
                                           std::uint64_t step = 0)
{
    return {{rule_id::tokens, any_case, step},
            {rule_id::tokens_case_sensitive, case_sensitive, step},
            {rule_id::token_lines, lines, step}};
}

// Verdicts at the tolerances 1e-4, 1e-6 and 1e-9, loosest first, so along a row they can turn from
// right to differs but not back. As the step is shared, rows with mixed verdicts leave it out: for
// "1.000001" against "1" the tightest rule stops at the first token, while the other two go on to
// the end.
std::vector<rule_verdict> reals_give(verdict at_1e4, verdict at_1e6, verdict at_1e9, std::uint64_t step = 0)
{
    return {{rule_id::reals_1e4, at_1e4, step}, {rule_id::reals_1e6, at_1e6, step}, {rule_id::reals_1e9, at_1e9, step}};
}

// Cases for the rules that split text at white space. A step is one pair of tokens, and meeting
// the end on both sides counts as a step too: two empty files finish in step 1, and three equal
// tokens in step 4.
std::vector<edge_row> token_rows()
{
    return {
        {token_rules_give(right, right, right, 1), "", "", "two empty files"},
        {token_rules_give(right, right, right, 1), " \n\t", "", "white space alone holds no token"},
        {token_rules_give(differs, differs, differs, 1), "", "x", "the end against a token"},
        {token_rules_give(differs, differs, differs, 2), "a", "a b", "a missing last token"},
        {token_rules_give(differs, differs, differs, 4), "a b c d", "a b c", "a token more"},
        {token_rules_give(differs, differs, differs, 1), "12 3", "1 23", "white space separates tokens"},
        {token_rules_give(right, right, differs), "a b\nc", "a\nb c", "tokens on other lines"},
        {token_rules_give(right, right, right, 4), "a b\r\nc\r\n", "a b\nc\n", "CR LF ends a line as LF does"},
        {token_rules_give(right, right, right), "a b \t\r\n\n\n\n", "a b", "trailing blank lines are ignored"},
        {token_rules_give(right, right, differs), "\na", "a", "a leading blank line moves the tokens down"},
        {token_rules_give(right, right, differs), "a\n\nb", "a\nb", "a blank line between tokens counts"},
        {token_rules_give(right, right, right), "  a\t\tb", "a b", "spaces and tabs within a line are one"},
        {token_rules_give(right, right, right), "a\rb", "a b", "a lone CR separates tokens, ends no line"},
        {token_rules_give(right, right, right), "a\vb\fc", "a b c", "VT and FF are white space"},
        {token_rules_give(right, differs, differs), "Hello WORLD", "hello world", "ASCII case"},
        {token_rules_give(differs, differs, differs, 1), "\xC3\x89", "\xC3\xA9", "case beyond ASCII is compared"},
        {token_rules_give(differs, differs, differs, 1),
         "a\x1F"
         "b",
         "a b", "0x1F is no white space"},
        {token_rules_give(differs, differs, differs, 1), "a\0b"s, "a b", "a NUL byte belongs to its token"},
        {token_rules_give(right, right, right), "a\0b"s, "a\0b"s, "NUL bytes compared as bytes"},
        {token_rules_give(differs, differs, differs, 1), "ab", "abc", "a token that is a prefix of the other"},
        {token_rules_give(differs, differs, differs, 1), "1.0", "1", "tokens are compared as text"},
        {token_rules_give(right, right, right, 2), "x\xFF", "x\xFF", "bytes 0x80-0xFF are token bytes"},
    };
}

// Real numbers at the bounds of the quick judgement of short numbers, each followed by a line
// feed, so that the whole token lies in a buffer that holds the data.
std::vector<edge_row> real_number_rows()
{
    // The tolerance is inclusive, and either the absolute or the relative error may meet it.
    // -0.0000005 against 0.0000005 is off by exactly 0.000001 and right at 1e-6, though its
    // relative error is 2; 1000001000000000000 against 10^18 is off by 10^12 and right because the
    // relative error is 1e-6. Many rows need more than a double can hold: the final 1 of
    // 1000001000000000001 would be rounded away, 1e9999 would overflow and 1e-9999 would become
    // zero. A token outside the number grammar, such as "1e" or ".", does not match the number it
    // resembles.
    return {
        {reals_give(right, right, differs), "1.000001\n", "1\n", "an error of exactly the tolerance"},
        {reals_give(right, differs, differs), "1.0000010000000001\n", "1\n", "just beyond the tolerance"},
        {reals_give(right, right, differs), "1000001000000000000\n", "1000000000000000000\n",
         "19 digits, a relative error of exactly the tolerance"},
        {reals_give(right, differs, differs), "1000001000000000001\n", "1000000000000000000\n",
         "19 digits, just beyond the relative tolerance"},
        {reals_give(right, right, differs), "10000010000000000000\n", "10000000000000000000\n",
         "20 digits, a relative error of exactly the tolerance"},
        {reals_give(right, differs, differs), "10000010000000000001\n", "10000000000000000000\n",
         "20 digits, just beyond the relative tolerance"},
        {reals_give(right, right, right, 2), "0000000000000000001.0000000001\n", "1\n", "leading zeros past 19 digits"},
        {reals_give(right, right, differs), "1.000001e9999\n", "1e9999\n", "a four-digit exponent at the tolerance"},
        {reals_give(right, differs, differs), "1.0000011e9999\n", "1e9999\n", "a four-digit exponent beyond it"},
        {reals_give(right, right, differs), "1.000001e10000\n", "1e10000\n", "a five-digit exponent at the tolerance"},
        {reals_give(right, differs, differs), "1.0000011E+10000\n", "1e10000\n", "a five-digit exponent beyond it"},
        {reals_give(right, right, right, 2), "1e-9999\n", "-2e-9999\n", "opposite signs far below the tolerance"},
        {reals_give(right, right, differs), "1e30\n", "1.000001e30\n", "powers 24 apart, at the relative tolerance"},
        {reals_give(right, right, right, 2), "-0\n", "0\n", "minus zero"},
        {reals_give(right, right, right, 2), "-0.0e5\n", "+.0\n", "zeros written otherwise"},
        {reals_give(right, right, differs), "-0.0000005\n", "0.0000005\n", "opposite signs at the tolerance"},
        {reals_give(right, differs, differs), "-0.000001\n", "0.000001\n", "opposite signs beyond it"},
        {reals_give(differs, differs, differs, 1), "-1\n", "1\n", "opposite signs"},
        {reals_give(right, right, right, 5), "x 1. .5 +2e+0\n", "x 1 0.5 2\n", "numbers of every form of the grammar"},
        {reals_give(differs, differs, differs, 1), "1e\n", "1\n", "an exponent mark without digits"},
        {reals_give(differs, differs, differs, 1), "1.0x\n", "1.0\n", "a number with a letter after it"},
        {reals_give(differs, differs, differs, 1), ".\n", "0\n", "a point alone"},
    };
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Its order is the order of the parts, and within a part the order in which its rows are
// written.
const std::vector<edge_row>& edge_table()
{
    // A lambda called on the spot lets the table be filled in a loop and still be const
    // afterwards. As a local static it is initialised once, even if several threads make the first
    // call together.
    static const std::vector<edge_row> rows = [] {
        std::vector<edge_row> all;
        // A new row function takes effect only when it is named in this list. real_number_rows is
        // not in it; those rows are reached through real_number_table.
        for (std::vector<edge_row> (*part)() :
             {verbatim_rows, visible_rows, sequence_rows, long_number_rows, single_number_rows, token_rows}) {
            // part() returns a temporary vector, which the loop keeps alive until its last row.
            // Nothing else refers to these rows, so they can be moved from.
            for (edge_row& row : part()) {
                all.push_back(std::move(row));
            }
        }
        return all;
    }();
    return rows;
}

// Holds the cases for the three tolerance rules. They are not part of edge_table, so edge_rows_of
// finds no row for those rules and a caller that wants them must come here.
const std::vector<edge_row>& real_number_table()
{
    static const std::vector<edge_row> rows = real_number_rows();
    return rows;
}

// Collects the rows that name the rule, in table order, each paired with the verdict for that
// rule. A row made by verbatim_give(right, differs) is found under line_verbatim with right and
// under page_verbatim with differs. A rule that no row names gets an empty result, not an error.
std::vector<rule_row> edge_rows_of(rule_id rule)
{
    std::vector<rule_row> rows;
    for (const edge_row& row : edge_table()) {
        // A row carries from one to three verdicts, so the match is made on the entries and not on
        // the row. An entry repeated within a row would yield the row twice.
        for (const rule_verdict& each : row.verdicts) {
            if (each.rule == rule) {
                rows.push_back({row, each});
            }
        }
    }
    return rows;
}

// Makes one table for each entry of all_rules, in that order, and scans the whole edge table anew
// for every one. A rule without rows still gets its table, with no cases in it, so a caller should
// not take the presence of a table as proof that something is tested.
std::vector<checker_cases> edge_case_tables()
{
    std::vector<checker_cases> tables;
    for (const rule_info& rule : all_rules) {
        checker_cases table{program_name(rule), {}};
        for (const rule_row& each : edge_rows_of(rule.id)) {
            // Only the two texts and the verdict are passed on. The step and the note stay behind,
            // so a check that needs them has to use edge_rows_of.
            table.cases.push_back({each.row.player, each.row.answer, each.expectation.expected});
        }
        // The move comes after the last use of `table`, which is made afresh for the next rule.
        tables.push_back(std::move(table));
    }
    return tables;
}

// Finds the model by exact comparison with the full program name, prefix and letter case included:
// "line_verbatim" without "chk_" is not found. A new checker needs a branch here, or both
// overloads throw for it.
model_rule model_rule_of(const std::string& checker)
{
    // The names returned below are those of the models in this namespace, not the enumerators of
    // rule_id that are spelled alike; those are written with rule_id:: in front.
    if (checker == "chk_line_verbatim") {
        return line_verbatim;
    }
    if (checker == "chk_page_verbatim") {
        return page_verbatim;
    }
    if (checker == "chk_page_visible") {
        return page_visible;
    }
    if (checker == "chk_line_visible") {
        return line_visible;
    }
    if (checker == "chk_grid_numbers") {
        return grid_numbers;
    }
    if (checker == "chk_column_numbers") {
        return column_numbers;
    }
    if (checker == "chk_row_numbers") {
        return row_numbers;
    }
    if (checker == "chk_single_number") {
        return single_number;
    }
    if (checker == "chk_tokens") {
        return tokens;
    }
    if (checker == "chk_reals_1e4") {
        return reals_1e4;
    }
    if (checker == "chk_reals_1e6") {
        return reals_1e6;
    }
    if (checker == "chk_reals_1e9") {
        return reals_1e9;
    }
    if (checker == "chk_tokens_case_sensitive") {
        return tokens_case_sensitive;
    }
    if (checker == "chk_token_lines") {
        return token_lines;
    }
    // An unknown name, the empty one included, is an error and not a null result, so a caller that
    // gets a value back has a rule to run. The message repeats the name, which makes a misspelling
    // easy to spot.
    throw std::invalid_argument("no such checker: " + checker);
}

// Goes through the program name so that the pairing of rules and models is written down in one
// place. The string that program_name gives must therefore match a branch above exactly; otherwise
// this overload throws std::invalid_argument even for a valid id.
model_rule model_rule_of(rule_id rule)
{
    return model_rule_of(program_name(info_of(rule)));
}

} // namespace checker_model
