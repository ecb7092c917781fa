// Numbers far longer than the buffers, judged by the comparison code and by the exact model,
// which must agree on the whole outcome. Long numbers read in one step are compared digit for
// digit as they stream past; a long number a side keeps (chk_row_numbers) is compared by reading
// the answer's copy again, or by its hash where the answer cannot be read again. Every case runs
// at every kernel level this processor runs, across the block edges of the memory sources.

#include "comparisons/any_rule.hpp"
#include "core/processor_features.hpp"
#include "model/checker_model.hpp"
#include "numbers/digit_run_scan.hpp"
#include "numbers/number_comparison.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Digits that repeat no short pattern, led by one that is not 0.
std::string random_digits(std::size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string digits;
    digits.reserve(length);
    digits.push_back(static_cast<char>('1' + digit(random) % 9));
    while (digits.size() < length) {
        digits.push_back(static_cast<char>('0' + digit(random)));
    }
    return digits;
}

std::string with_digit_changed(std::string digits, std::size_t at)
{
    digits[at] = digits[at] == '9' ? '1' : static_cast<char>(digits[at] + 1);
    return digits;
}

// The pairs of one number each that the cases are made of: the same digits written alike and
// otherwise, and digits that differ in one place or in their count.
// `head` then `rest`, appended: the operator+ of a literal and a long string draws a false
// -Wrestrict from GCC 12.
std::string prefixed(std::string head, const std::string& rest)
{
    return head.append(rest);
}

std::vector<std::pair<std::string, std::string>> number_pairs(const std::string& digits)
{
    const std::size_t last = digits.size() - 1;
    return {
        {digits, digits},
        {digits, with_digit_changed(digits, 0)},
        {digits, with_digit_changed(digits, 16)},
        {digits, with_digit_changed(digits, digits.size() / 2)},
        {digits, with_digit_changed(digits, last)},
        {digits, digits + "0"},
        {digits + "5", digits},
        {digits, digits.substr(0, last)},
        {prefixed("000", digits), prefixed("+", digits)},
        {prefixed("+", digits), prefixed(std::string(70, '0'), digits)},
        {prefixed("-", digits), prefixed("-00000", digits)},
        {prefixed("-", digits), digits},
        {prefixed("+", digits), prefixed("-", digits)},
        {prefixed("-", digits), prefixed("-", with_digit_changed(digits, last))},
        {digits, "5"},
        {"-1", prefixed("-", digits)},
        {digits.substr(0, 16), digits.substr(0, 17)},
        {digits, "x"},
        {prefixed("-", std::string(digits.size(), '0')), "0"},
        {prefixed("+", std::string(digits.size(), '0')), "-000"},
    };
}

// The contexts a pair is judged in: alone, between other numbers with the same spacing on
// both sides (so that the sides pass over identical bytes up to the pair), with different
// spacing, and, for the rule that keeps a side's number, where one side has no number in the
// next step and keeps the pair's.
struct file_pair {
    std::string player;
    std::string answer;
};

std::vector<file_pair> contexts(const std::string& player, const std::string& answer)
{
    return {
        {player, answer},
        {"12 -3 " + player + " 7 8\n", "12 -3 " + answer + " 7 8\n"},
        {"12\n-3\n" + player + "\n7\n", "12 -3 " + answer + " 7 "},
        {player + " " + answer, player},
        {answer, answer + " " + player},
        {player + " " + answer + " x", player + " x"},
        {answer + " x", answer + "\n" + player + " x"},
    };
}

struct reader_setup {
    std::vector<std::size_t> blocks;
    std::size_t buffer_size;
    reading_again answer_rereading;
};

std::string describe(const reader_setup& setup)
{
    return describe_layout(setup.blocks) + ", buffer " + std::to_string(setup.buffer_size) +
           (setup.answer_rereading == reading_again::possible ? ", answer read again" : ", answer not read again");
}

struct number_rule {
    const char* name;
    comparison_outcome (*real)(input_stream&, input_stream&);
    comparison_outcome (*model)(const std::string&, const std::string&);
};

const number_rule number_rules[] = {
    {"grid", compare_by<rule_id::grid_numbers>, checker_model::grid_numbers},
    {"column", compare_by<rule_id::column_numbers>, checker_model::column_numbers},
    {"row", compare_by<rule_id::row_numbers>, checker_model::row_numbers},
    {"single", compare_single_number, checker_model::single_number},
};

comparison_outcome judge(const number_rule& rule, const file_pair& files, const reader_setup& setup)
{
    memory_source player_source(files.player, setup.blocks);
    memory_source answer_source(files.answer, setup.blocks, setup.answer_rereading);
    input_stream player(player_source, setup.buffer_size);
    input_stream answer(answer_source, setup.buffer_size);
    return rule.real(player, answer);
}

// Judges one pair of files by one rule at every kernel level in every setup; reports the
// disagreements with the model while fewer than five have been, and counts them all.
int disagreements(const number_rule& rule, const file_pair& files, const std::vector<reader_setup>& setups,
                  int reported)
{
    const comparison_outcome expected = rule.model(files.player, files.answer);
    int count = 0;
    for (const kernel_level level : runnable_kernel_levels()) {
        force_kernel_level(level);
        for (const reader_setup& setup : setups) {
            const comparison_outcome real = judge(rule, files, setup);
            if (real != expected && reported + ++count <= 5) {
                ADD_FAILURE() << rule.name << " on '" << files.player.substr(0, 40) << "' (" << files.player.size()
                              << " bytes) against '" << files.answer.substr(0, 40) << "' (" << files.answer.size()
                              << " bytes) at " << name_of(level) << ", " << describe(setup) << ": " << described(real)
                              << ", the model says " << described(expected);
            }
        }
    }
    force_kernel_level(runnable_kernel_levels().back());
    return count;
}

// Judges every pair of numbers in every context by every rule.
void expect_model_outcomes(const std::string& digits, const std::vector<reader_setup>& setups)
{
    int failures = 0;
    for (const auto& [player_number, answer_number] : number_pairs(digits)) {
        for (const file_pair& files : contexts(player_number, answer_number)) {
            for (const number_rule& rule : number_rules) {
                failures += disagreements(rule, files, setups, failures);
            }
        }
    }
    EXPECT_EQ(failures, 0) << "disagreements with the model";
}

TEST(LongNumbers, AgreeWithTheModelAcrossEveryBlockEdge)
{
    std::vector<reader_setup> setups;
    for (const auto& layout : block_layouts()) {
        for (const std::size_t buffer_size : {5U, 64U, 4096U}) {
            for (const reading_again rereading : {reading_again::possible, reading_again::impossible}) {
                setups.push_back({layout, buffer_size, rereading});
            }
        }
    }
    expect_model_outcomes(random_digits(10000, 1), setups);
}

TEST(LongNumbers, AMillionDigitsAgreeWithTheModel)
{
    const std::vector<reader_setup> setups{{{}, input_stream::default_capacity, reading_again::possible},
                                           {{}, input_stream::default_capacity, reading_again::impossible},
                                           {{4093, 7}, 65536, reading_again::possible}};
    expect_model_outcomes(random_digits(1000000, 2), setups);
}

// A kept number read again from the answer in short pieces: each piece of the copy meets the
// fresh side's buffer at a different place.
TEST(LongNumbers, AKeptNumberIsReadAgainPieceByPiece)
{
    const std::string digits = random_digits(5000, 3);
    const std::pair<std::string, verdict> kept_against[] = {
        {digits, verdict::right},
        {"00" + digits, verdict::right},
        {with_digit_changed(digits, 4999), verdict::differs},
        {with_digit_changed(digits, 17), verdict::differs},
        {digits + "1", verdict::differs},
        {digits.substr(0, 4999), verdict::differs},
        {"-" + digits, verdict::differs},
    };
    for (const auto& [fresh, expected] : kept_against) {
        for (const std::size_t piece : {1U, 3U, 16U, 100U}) {
            for (const bool answer_is_fresh : {false, true}) {
                // One side reads `fresh` while the other has ended and keeps the number both read before.
                const file_pair files =
                    answer_is_fresh ? file_pair{digits, digits + " " + fresh} : file_pair{digits + " " + fresh, digits};
                for (const kernel_level level : runnable_kernel_levels()) {
                    force_kernel_level(level);
                    const reader_setup setup{{piece}, 4096, reading_again::possible};
                    EXPECT_EQ(judge(number_rules[2], files, setup).result, expected)
                        << fresh.substr(0, 20) << "... (" << fresh.size() << " bytes), pieces of " << piece
                        << (answer_is_fresh ? ", the answer reads it" : ", the player reads it") << ", at "
                        << name_of(level);
                }
            }
        }
    }
    force_kernel_level(runnable_kernel_levels().back());
}

// A regular file serves what it gave again, counted from where the descriptor stood when the
// check began and whatever has been read since; a pipe cannot.
TEST(ReadingAgain, ARegularFileCanFromWhereTheCheckBeganAndAPipeCannot)
{
    char path[] = "/tmp/long_numbers_test.XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    ::unlink(path);
    const std::string contents = "skipped " + random_digits(100, 5);
    ASSERT_EQ(::write(file, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ASSERT_EQ(::lseek(file, 8, SEEK_SET), 8);
    fd_source from_file(file);
    unsigned char bytes[64];
    ASSERT_EQ(from_file.read_some(bytes, 10), 10U);
    ASSERT_TRUE(from_file.can_read_again());
    for (const std::uint64_t offset : {0U, 3U, 60U}) {
        const std::size_t count = from_file.read_again(offset, bytes, 40);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), contents.substr(8 + offset, 40))
            << "from " << offset;
    }
    EXPECT_EQ(from_file.read_again(100, bytes, 40), 0U) << "past the end";
    ASSERT_EQ(from_file.read_some(bytes, 5), 5U);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 5), contents.substr(18, 5))
        << "reading again leaves where the reads go on";
    ::close(file);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "12345", 5), 5);
    fd_source from_pipe(ends[0]);
    ASSERT_EQ(from_pipe.read_some(bytes, 3), 3U);
    EXPECT_FALSE(from_pipe.can_read_again());
    EXPECT_EQ(from_pipe.read_again(0, bytes, 3), 0U);
    ::close(ends[0]);
    ::close(ends[1]);
}

using digit_run_scan = std::size_t (*)(const unsigned char*, const unsigned char*, std::size_t);

struct leveled_scan {
    kernel_level level;
    digit_run_scan scan;
};

std::vector<leveled_scan> runnable_scans()
{
    const leveled_scan compiled[] = {
        {kernel_level::plain, find_digit_run_stop<kernel_level::plain>},
#if defined(__x86_64__)
        {kernel_level::sse2, find_digit_run_stop<kernel_level::sse2>},
        {kernel_level::ssse3, find_digit_run_stop<kernel_level::ssse3>},
        {kernel_level::avx2, find_digit_run_stop<kernel_level::avx2>},
        {kernel_level::avx512, find_digit_run_stop<kernel_level::avx512>},
#elif defined(__aarch64__)
        {kernel_level::neon, find_digit_run_stop<kernel_level::neon>},
#endif
    };
    std::vector<leveled_scan> scans;
    for (const leveled_scan& each : compiled) {
        if (processor_runs(each.level)) {
            scans.push_back(each);
        }
    }
    return scans;
}

// The scan stops at the first byte where the sides differ or the player's byte is not a digit,
// found at every index of every length that the vector loops and their tails take, and reads no
// byte past the length (the buffers end there, for AddressSanitizer to see).
TEST(DigitRunScan, StopsAtTheFirstDifferenceOrNonDigitAtEveryIndex)
{
    struct stop_kind {
        unsigned char player;
        unsigned char answer;
        const char* what;
    };
    const stop_kind kinds[] = {
        {'4', '5', "digits that differ"},
        {' ', '5', "the player's number ends"},
        {'5', ' ', "the answer's ends"},
        {'x', 'x', "both end at the same byte"},
        {'0' - 1, '/', "the byte below 0"},
        {'9' + 1, ':', "the byte above 9"},
        {0x80 + '5', 0x80 + '5', "a digit with the high bit set"},
        {'5', 0x80 + '5', "the answer's byte differs from the digit in its high bit alone"},
    };
    const std::string digits = random_digits(200, 4);
    for (const leveled_scan& each : runnable_scans()) {
        for (std::size_t length = 0; length <= 200; ++length) {
            const std::vector<unsigned char> same(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(each.scan(same.data(), same.data(), length), length)
                << name_of(each.level) << ", " << length << " equal digits";
            for (std::size_t at = 0; at < length; ++at) {
                for (const stop_kind& kind : kinds) {
                    std::vector<unsigned char> player = same;
                    std::vector<unsigned char> answer = same;
                    player[at] = kind.player;
                    answer[at] = kind.answer;
                    // A later stop must not hide the first.
                    player[length - 1] = length - 1 != at ? 'y' : player[length - 1];
                    EXPECT_EQ(each.scan(player.data(), answer.data(), length), at)
                        << name_of(each.level) << ", " << kind.what << " at " << at << " of " << length;
                }
            }
        }
    }
}

} // namespace
