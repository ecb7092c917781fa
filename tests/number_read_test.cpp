/*
 * Runs number reading over in-memory data and checks the result, the stored value and the bytes
 * consumed. A trace function turns a series of reads into one string, so a table row can state the
 * whole expected outcome, and that row must hold for each block layout and buffer size. Further
 * tests compare spellings of a number through compare_single_number, or build values with
 * number_text_value and compare them directly. The last tests hold the text scan and the byte
 * classification of the runnable kernels against rules spelled out in the tests. Reading uses up
 * the data, so each combination starts with a new source and stream.
 */
#include "numbers/number_comparison.hpp"
#include "numbers/number_read.hpp"
#include "numbers/number_text_scan.hpp"
#include "support/memory_source.hpp"
#include "support/number_kernels.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

const std::vector<std::size_t>& buffer_capacities()
{
    // The range runs from a single byte, where a buffer boundary can fall between any two bytes,
    // to 4096, which is longer than every text in the case table.
    static const std::vector<std::size_t> capacities{1, 3, 16, 64, 4096};
    return capacities;
}

// Turns a value back into text so a trace can show it. A short number keeps its digits as
// characters, eight to a word and the first digit in the lowest byte, so "12" is low 0x3231 and
// high 0. Each word is read until its first zero byte. A long number gives just "long", because
// its digits are not spelled out here.
std::string describe(const number_value& value)
{
    if (value.long_digit_count != 0) {
        return "long";
    }
    std::string text = value.negative ? "-" : "";
    for (const std::uint64_t word : {value.low, value.high}) {
        for (unsigned shift = 0; shift < 64 && (word >> shift & 0xFFU) != 0; shift += 8) {
            text.push_back(static_cast<char>(word >> shift & 0xFFU));
        }
    }
    return text;
}

// Each read as "<result>", then "=<value>" when one was stored, "E" when the end-of-file
// indicator is on afterwards and "!" when the read left its side exactly as it was.
std::string trace_reads(input_stream& side, std::size_t reads)
{
    std::string trace;
    for (std::size_t read = 0; read < reads; ++read) {
        // Starts from the sentinel on every read, so a read that stores something without finding
        // a number shows up in the check below.
        number_value value = sentinel_value;
        const number_read outcome = read_number(side, value);
        trace += trace.empty() ? "" : " ";
        // In the table 1 stands for a number, 0 for a stop at a byte that does not fit, and -1 for
        // the end of the data.
        trace += std::to_string(static_cast<int>(outcome.result));
        if (outcome.runs_on) {
            // A long number is read up to its 16th significant digit; the rest is left for the
            // comparison of the step, which is skipped here.
            EXPECT_TRUE(number_detail::is_digit(static_cast<unsigned>(side.peek()))) << "a long read stops at a digit";
            // Without this loop the next read would take the remaining digits for a number of
            // their own. At the end of the data peek gives -1, which as an unsigned value is no
            // digit, so the loop ends there too.
            while (number_detail::is_digit(static_cast<unsigned>(side.peek()))) {
                side.take();
            }
        }
        if (outcome.result == conversion_result::number) {
            trace += '=';
            trace += describe(value);
        } else {
            EXPECT_EQ(value, sentinel_value) << "a read without a number must store nothing";
        }
        // Asked only after the digits of a long number are drained, so the flag describes the
        // position behind the whole number: 17 digits at the end of the data give "1=longE".
        trace += side.ended() ? "E" : "";
        trace += outcome.advanced ? "" : "!";
    }
    return trace;
}

struct read_case {
    std::string text;
    // The expected trace, one entry per read with single spaces between. The number of reads is
    // taken from it, so an extra space would ask for an extra read.
    std::string reads;
    const char* why;
};

// Thirty spaces. Behind a number they keep it well away from the end of the data, so the table
// covers numbers in both positions.
const std::string pad(30, ' ');

// Each row is traced under every pairing of block layout and buffer size and must give the same
// string, which shows that the place where the data is cut has no influence on the result.
TEST(NumberRead, FollowsTheConversionRulesWhereverTheBlocksEnd)
{
    // Some literals are split after an escape because a following 5 would otherwise be taken as
    // part of it: "\xA0" and "5" must stay two bytes. The row with the zero byte also needs the s
    // suffix, since a string built from a plain pointer would end at that byte and be empty.
    const std::vector<read_case> cases{
        {"", "-1E -1E!", "empty data"},
        {" \t\n\v\f\r", "-1E -1E!", "only white space, all six bytes of it"},
        {"5", "1=5E -1E!", "a last digit that is the last byte turns the indicator on"},
        {"5\n", "1=5 -1E", "a number followed by a byte leaves it off"},
        {" \t\n\v\f\r7 ", "1=7 -1E", "white space before a number is skipped"},
        {"+5 -0 007 -007", "1=5 1=0 1=7 1=-7E", "sign and leading zeros"},
        {"12x", "1=12 0! 0!", "the byte after the digits is left unread, for good"},
        {"x", "0! 0!", "a byte that cannot start a number is never passed"},
        {"  x", "0 0!", "a result 0 consumes the white space before it"},
        {"-", "0E -1E!", "a lone sign that is the last byte turns the indicator on"},
        {"- 5", "0 1=5E", "a lone sign is consumed, the next read goes on behind it"},
        {"--5", "0 1=-5E", "two signs: the first fails and is consumed"},
        {"+-5", "0 1=-5E", "plus then minus"},
        {"-x", "0 0!", "a sign before a byte that cannot start a number"},
        {"1.5", "1=1 0! 0!", "decimal point"},
        {"0x10", "1=0 0!", "only decimal is read"},
        {"1e5", "1=1 0!", "exponent"},
        {"12,345", "1=12 0!", "thousands separator"},
        {"\xA0"
         "5",
         "0!", "0xA0 is not white space"},
        {"\0"
         "5"s,
         "0!", "0x00 is not white space"},
        {"\xEF\xBB\xBF"
         "5",
         "0!", "a byte-order mark is not white space"},
        {"\x1C"
         "5",
         "0!", "0x1C is not white space"},
        {"5\xA0", "1=5 0!", "a number ends at any other byte"},
        {"2147483648 -2147483648 4294967297", "1=2147483648 1=-2147483648 1=4294967297E", "beyond 32 bits, exactly"},
        {"9999999999999999 -1", "1=9999999999999999 1=-1E", "16 digits are kept as they are"},
        {"10000000000000000", "1=longE", "17 digits are a long number"},
        {"000000000000000000000000042", "1=42E", "leading zeros do not count as digits"},
        {"-00000000000000000000000000", "1=0E", "minus zero written long is zero"},
        {"0 7" + pad, "1=0 1=7 -1E", "a number with plenty of room behind it"},
        {"0" + pad + "-12345678x" + pad, "1=0 1=-12345678 0!", "one whole word of digits, then a stop"},
        {"0 1234567812345678 " + pad, "1=0 1=1234567812345678 -1E", "two whole words"},
        {"0 123456781234567 " + pad, "1=0 1=123456781234567 -1E", "one word and seven digits"},
        {"0 12345678123456789 " + pad, "1=0 1=long -1E", "two words and one digit"},
        {"0 -12345678 -1234567 " + pad, "1=0 1=-12345678 1=-1234567 -1E", "a word and less"},
        {"0 " + std::string(40, '7') + " " + pad, "1=0 1=long -1E", "many words with room behind"},
        {"0 -0000000000000000000005 " + pad, "1=0 1=-5 -1E", "22 digits of which one counts"},
        {"0" + pad + "+" + pad, "1=0 0 -1E", "a lone sign with room behind"},
        {"0" + pad + "-0 x" + pad, "1=0 1=0 0 0!", "minus zero and a stop with room behind"},
        {"0" + pad + "x" + pad, "1=0 0 0!", "a stop with room behind"},
        {pad + pad + "5", "1=5E", "a long run of white space"},
        {"0" + pad + pad + "5", "1=0 1=5E", "a long run of white space in the buffer"},
    };
    for (const read_case& each : cases) {
        // Entries contain no spaces themselves, so spaces plus one is the number of reads: "1=5E
        // -1E!" has one space and asks for two reads.
        const std::size_t reads = static_cast<std::size_t>(std::count(each.reads.begin(), each.reads.end(), ' ')) + 1;
        for (const auto& layout : block_layouts()) {
            for (const std::size_t capacity : buffer_capacities()) {
                memory_source source(each.text, layout);
                input_stream side(source, capacity);
                EXPECT_EQ(trace_reads(side, reads), each.reads)
                    << each.why << " (" << describe_layout(layout) << ", buffer " << capacity << ")";
            }
        }
    }
}

// Looks at the position itself rather than at the trace: after the given number of reads, peek
// must show the exact byte where the last read stopped. In "- y" the lone sign is consumed but the
// space behind it is not, and in "0 -y" the second read passes the space and the sign and leaves
// the y.
TEST(NumberRead, LeavesTheStopByteUnread)
{
    struct stop_case {
        std::string text;
        std::size_t reads;
        // An int, so that -1 can stand for the end of the data beside ordinary byte values.
        int next;
    };
    for (const stop_case& each : std::vector<stop_case>{{"12x", 1, 'x'},
                                                        {"  -7\n", 1, '\n'},
                                                        {"- y", 1, ' '},
                                                        {"3", 1, -1},
                                                        {"0 1.5" + pad, 2, '.'},
                                                        {"0 -y" + pad, 2, 'y'}}) {
        for (const auto& layout : block_layouts()) {
            memory_source source(each.text, layout);
            input_stream side(source);
            number_value value = sentinel_value;
            for (std::size_t read = 0; read < each.reads; ++read) {
                read_number(side, value);
            }
            EXPECT_EQ(side.peek(), each.next) << "'" << each.text << "' (" << describe_layout(layout) << ")";
        }
    }
}

// Reads the first number of a text and hands back its stored value. If the read finds no number
// the expectation fails, but the test goes on with the sentinel, which equals the number -1.
number_value value_of(const std::string& text, const std::vector<std::size_t>& layout = {})
{
    memory_source source(text, layout);
    input_stream side(source);
    number_value value = sentinel_value;
    EXPECT_EQ(read_number(side, value).result, conversion_result::number) << text.substr(0, 40);
    return value;
}

// Whether the two texts hold the same first number, as the comparison of a step finds.
bool same_number(const std::string& left, const std::string& right, const std::vector<std::size_t>& layout = {})
{
    memory_source left_source(left, layout);
    memory_source right_source(right, layout);
    input_stream left_side(left_source);
    input_stream right_side(right_source);
    // Any verdict other than right counts as not the same.
    return compare_single_number(left_side, right_side).result == verdict::right;
}

// Builds a number of any length without zeros. The step of 7 modulo 9 visits all nine digits
// before repeating, giving 186429753186429753 and so on. As neighbouring digits differ and none is
// zero, dropping the first digit or inserting a zero yields a different number.
std::string digits_of_length(std::size_t length)
{
    std::string digits;
    for (std::size_t index = 0; index < length; ++index) {
        digits.push_back(static_cast<char>('1' + index * 7 % 9));
    }
    return digits;
}

TEST(NumberRead, EqualValuesWhateverTheSpellingOrLength)
{
    const std::string thousand = digits_of_length(1000);
    // The first spelling in each group is the reference, and every member, the reference included,
    // is compared with it.
    const std::vector<std::vector<std::string>> groups{
        {"5", "+5", "005", "+0005", "0000000000000000000000005", std::string(200, '0') + "5"},
        {"0", "-0", "+0", "000", "-000000000000000000000000", std::string(1, '-').append(200, '0')},
        {thousand, std::string(130, '0') + thousand},
        {"-1", "-0001", "-00000000000000000000000001"},
        {"18446744073709551616", "+018446744073709551616"},
        {thousand, "+" + thousand, "000" + thousand},
        {"-" + thousand, "-0" + thousand},
    };
    for (const auto& group : groups) {
        for (const std::string& text : group) {
            for (const auto& layout : block_layouts()) {
                EXPECT_TRUE(same_number(text, group.front(), layout))
                    << text.substr(0, 30) << " against " << group.front().substr(0, 30) << " ("
                    << describe_layout(layout) << ")";
            }
        }
    }
    // Equality with the sentinel therefore cannot tell a missing number from a real -1. Only the
    // result of the read can.
    EXPECT_EQ(value_of("-1"), sentinel_value) << "a number -1 equals the sentinel";
}

TEST(NumberRead, DifferentValuesStayApartAtAnyLength)
{
    const std::string thousand = digits_of_length(1000);
    // Several pairs would fall together if values were cut to a machine word: 4294967297 is 2^32 +
    // 1 and leaves 1 in 32 bits, while 18446744073709551615 and the number after it lie on either
    // side of the 64-bit limit. Others differ only in sign, in length or in one inserted digit.
    std::vector<std::pair<std::string, std::string>> pairs{
        {"2147483648", "-2147483648"},
        {"4294967297", "1"},
        {"99999999999999999999", "-1"},
        {"9999999999999999999", "10000000000000000000"},
        {"18446744073709551615", "18446744073709551616"},
        {"10000000000000000000", "1000000000000000000"},
        {"1" + std::string(100, '0'), "2" + std::string(100, '0')},
        {thousand, std::string("-") += thousand},
        {thousand, thousand + "0"},
        {thousand, thousand.substr(1)},
        {digits_of_length(38), digits_of_length(38).substr(0, 19) + "0" + digits_of_length(38).substr(19)},
    };
    for (const std::size_t at : {0U, 18U, 19U, 20U, 500U, 999U}) {
        std::string changed = thousand;
        // Keeps the changed byte a digit, so the two texts differ in value and not in where they
        // stop. The digit at 500 is a 9 and becomes 8, and the one at 0 goes from 1 to 2.
        changed[at] = changed[at] == '9' ? '8' : static_cast<char>(changed[at] + 1);
        pairs.emplace_back(thousand, changed);
    }
    for (const auto& [left, right] : pairs) {
        EXPECT_FALSE(same_number(left, right)) << left.substr(0, 40) << " against " << right.substr(0, 40);
        EXPECT_FALSE(same_number(right, left)) << right.substr(0, 40) << " against " << left.substr(0, 40);
    }
    EXPECT_NE(value_of("1"), sentinel_value);
    EXPECT_NE(value_of(std::string(25, '1')), sentinel_value);
}

// Values made from number texts, each at a place in the answer, as the comparison keeps them:
// equal where they hold the same number, wherever its digits stand.
TEST(NumberRead, ValuesEqualByTheNumberNotByItsPlace)
{
    struct made_value {
        std::string text;
        // Where the text is said to stand in the answer. Equal numbers get different offsets in
        // several pairs, and this must not make them unequal.
        std::uint64_t offset;
        long_keeping keeping;
    };
    struct value_pair {
        made_value left;
        made_value right;
        bool equal;
    };
    const std::string twenty = digits_of_length(20);
    std::string twenty_changed_last = twenty;
    // The last of the twenty digits is 8, so it becomes 9. The two altered copies place the only
    // difference at opposite ends of the number.
    twenty_changed_last.back() = twenty_changed_last.back() == '9' ? '8' : '9';
    std::string twenty_changed_first = twenty;
    twenty_changed_first.front() = '2';
    const value_pair pairs[] = {
        {{twenty, 0, long_keeping::none}, {twenty, 7, long_keeping::none}, true},
        {{twenty, 0, long_keeping::by_hash}, {"+00" + twenty, 4096, long_keeping::by_hash}, true},
        {{"5", 0, long_keeping::none}, {"+5", 9, long_keeping::none}, true},
        {{"0", 3, long_keeping::none}, {"-0", 0, long_keeping::none}, true},
        {{twenty, 0, long_keeping::none}, {"-" + twenty, 0, long_keeping::none}, false},
        {{twenty, 0, long_keeping::none}, {twenty + "1", 0, long_keeping::none}, false},
        {{twenty, 0, long_keeping::none}, {twenty_changed_first, 0, long_keeping::none}, false},
        {{twenty, 0, long_keeping::by_hash}, {twenty_changed_last, 0, long_keeping::by_hash}, false},
        {{"5", 0, long_keeping::none}, {"6", 0, long_keeping::none}, false},
    };
    const auto value_of_text = [](const made_value& made) {
        return number_text_value(reinterpret_cast<const unsigned char*>(made.text.data()), made.text.size(),
                                 made.offset, made.keeping);
    };
    for (const value_pair& each : pairs) {
        const number_value left = value_of_text(each.left);
        const number_value right = value_of_text(each.right);
        EXPECT_EQ(left == right, each.equal) << each.left.text << " at " << each.left.offset << " against "
                                             << each.right.text << " at " << each.right.offset;
        // Repeated with the sides swapped, since equality has to give the same answer in both
        // directions.
        EXPECT_EQ(right == left, each.equal) << each.right.text << " against " << each.left.text;
    }
}

using find_stop_function = std::size_t (*)(const unsigned char*, const unsigned char*, std::size_t);

// The scan at every kernel level this processor runs.
std::vector<find_stop_function> stop_finders()
{
    std::vector<find_stop_function> finders;
    for (const number_kernels& kernels : runnable_number_kernels()) {
        finders.push_back(kernels.find_stop);
    }
    return finders;
}

TEST(NumberTextScan, StopsAtTheFirstDifferenceOrOtherByte)
{
    const std::string text = "12 -7\t+0\r\n99 \v\f 31415926535 -2 +8\n4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 "
                             "22 23 24 25 26 27 28 29 30";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (const find_stop_function find_stop : stop_finders()) {
        EXPECT_EQ(find_stop(bytes, bytes, text.size()), text.size());
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string changed = text;
            // Puts in another digit, which is number text itself, so only the difference can stop
            // the scan.
            changed[at] = changed[at] == '1' ? '2' : '1';
            EXPECT_EQ(find_stop(bytes, reinterpret_cast<const unsigned char*>(changed.data()), text.size()), at)
                << "difference at " << at;
        }
        for (int byte = 0; byte < 256; ++byte) {
            const bool number_text = byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || byte == '+' || byte == '-' ||
                                     (byte >= '0' && byte <= '9');
            // The places lie at the start, on both sides of the 16-byte and 64-byte marks, and on
            // the last byte of 100. Both arguments are the same buffer here, so only the kind of
            // byte can stop the scan.
            for (const std::size_t at : {0U, 15U, 16U, 40U, 63U, 64U, 99U}) {
                std::string changed(100, '5');
                changed[at] = static_cast<char>(byte);
                const auto* changed_bytes = reinterpret_cast<const unsigned char*>(changed.data());
                EXPECT_EQ(find_stop(changed_bytes, changed_bytes, changed.size()), number_text ? 100 : at)
                    << "byte " << byte << " at " << at;
            }
        }
    }
}

TEST(NumberTextScan, ClassifiesEveryByteAlikeAtEveryWidth)
{
    // Four blocks of 64 consecutive values cover all 256 bytes.
    for (int first = 0; first < 256; first += 64) {
        unsigned char bytes[64];
        for (int index = 0; index < 64; ++index) {
            bytes[index] = static_cast<unsigned char>(first + index);
        }
        // The plain level is checked bit by bit against the rules below, and then serves as the
        // reference for the other kernels.
        const number_text_bits bits = classify_number_text<kernel_level::plain>(bytes);
        for (int index = 0; index < 64; ++index) {
            const int byte = first + index;
            const bool digit = byte >= '0' && byte <= '9';
            const bool sign = byte == '+' || byte == '-';
            const bool space = byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
            // Bit n of each mask belongs to byte n of the block: '0' is 48, so in the first block
            // it sets bit 48 of digit. White space has no mask of its own and shows as a byte with
            // all three bits clear.
            EXPECT_EQ((bits.digit >> index & 1U) != 0, digit) << "byte " << byte;
            EXPECT_EQ((bits.sign >> index & 1U) != 0, sign) << "byte " << byte;
            EXPECT_EQ((bits.other >> index & 1U) != 0, !(digit || sign || space)) << "byte " << byte;
        }
        for (const number_kernels& kernels : runnable_number_kernels()) {
            const number_text_bits wide = kernels.classify(bytes);
            EXPECT_EQ(wide.digit, bits.digit) << name_of(kernels.level);
            EXPECT_EQ(wide.sign, bits.sign) << name_of(kernels.level);
            EXPECT_EQ(wide.other, bits.other) << name_of(kernels.level);
        }
    }
}

} // namespace
