// Inputs built to break a block reader with fast paths: huge lines and numbers, bytes of every
// value, files cut at awkward places, slow pipes and /dev/null, run through the real programs.

#include "support/checker_programs.hpp"
#include "support/checker_run.hpp"
#include "support/fifo_writer.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20U;

// Peak resident memory allowed to a checker on inputs of 16 to 64 MiB: far below the input,
// so a program that held a line, a number or a file in memory would fail. The sanitizers'
// own memory comes on top in their build.
#if defined(__SANITIZE_ADDRESS__)
constexpr long memory_bound_kib = 16L * 1024;
#else
constexpr long memory_bound_kib = 6L * 1024;
#endif

// Under an emulator, the peak memory of `program` judging two empty files: the emulator's own,
// which every measured peak then includes. Zero where the programs run natively.
long emulator_memory_kib(const checker_sandbox& sandbox, const std::string& program)
{
    if (!programs_run_emulated()) {
        return 0;
    }
    const fs::path empty = sandbox.write_file("emulator-baseline", "");
    return sandbox.run(program, {"in", empty.string(), empty.string()}, {.measure_peak_memory = true}).peak_memory_kib;
}

// Writes `unit` repeated up to `size` bytes, then `tail`, a chunk at a time.
fs::path write_large(const checker_sandbox& sandbox, const std::string& name, const std::string& unit, std::size_t size,
                     const std::string& tail)
{
    std::string chunk;
    while (chunk.size() < mebibyte) {
        chunk += unit;
    }
    chunk.resize(mebibyte - mebibyte % unit.size());
    fs::path path = sandbox.files() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < size;) {
        const std::size_t count = std::min(chunk.size(), size - written);
        file.write(chunk.data(), static_cast<std::streamsize>(count));
        written += count;
    }
    file << tail;
    return path;
}

// Runs every program on the two files and expects its verdict, in bounded memory.
template <class ExpectedVerdict>
void expect_every_program(const checker_sandbox& sandbox, const fs::path& player, const fs::path& answer,
                          ExpectedVerdict expected_of, const char* what)
{
    for (const std::string& program : checker_programs()) {
        const checker_result result =
            sandbox.run(program, {"in", player.string(), answer.string()}, {.measure_peak_memory = true});
        EXPECT_EQ(result.record, record_of(program, expected_of(program))) << program << ": " << what;
        EXPECT_EQ(result.signal, 0) << program << ": " << what;
        EXPECT_GT(result.peak_memory_kib, 0) << "the platform reports no peak memory";
        EXPECT_LT(result.peak_memory_kib - emulator_memory_kib(sandbox, program), memory_bound_kib)
            << program << ": " << what;
    }
}

const auto right = [](const std::string&) { return verdict::right; };
const auto differs = [](const std::string&) { return verdict::differs; };

TEST(Adversarial, LineOf64MiB)
{
    checker_sandbox sandbox;
    const fs::path line = write_large(sandbox, "line", "12345 ", 64 * mebibyte, "6\n");
    const fs::path same = write_large(sandbox, "same", "12345 ", 64 * mebibyte, "6\n");
    const fs::path last_differs = write_large(sandbox, "last", "12345 ", 64 * mebibyte, "7\n");
    expect_every_program(sandbox, line, same, right, "equal 64 MiB lines");
    // chk_single_number looks at the first two numbers only; the last tokens, 12346 and 12347,
    // are 8.1e-5 apart relative to the answer's.
    const auto all_but_single_number_differ = [](const std::string& program) {
        return program == "chk_single_number" || program == "chk_reals_1e4" ? verdict::right : verdict::differs;
    };
    expect_every_program(sandbox, line, last_differs, all_but_single_number_differ,
                         "64 MiB lines differing in the last byte");
}

TEST(Adversarial, NewlinesOnlyFor64MiB)
{
    checker_sandbox sandbox;
    const fs::path newlines = write_large(sandbox, "newlines", "\n", 64 * mebibyte, "");
    const fs::path empty = sandbox.write_file("empty", "");
    const fs::path text = sandbox.write_file("text", "x\n");
    expect_every_program(sandbox, newlines, empty, right, "64 MiB of newlines against an empty file");
    expect_every_program(sandbox, empty, newlines, right, "an empty file against 64 MiB of newlines");
    expect_every_program(sandbox, newlines, text, differs, "64 MiB of newlines against text");
}

// The same numbers spaced differently: one line of 64 MiB against many short lines.
TEST(Adversarial, SameNumbersSpacedDifferentlyFor64MiB)
{
    checker_sandbox sandbox;
    const std::string spaced = "12 -34 ";
    const std::string lined = "12\t -34\r\n";
    const std::size_t count = 64 * mebibyte / spaced.size();
    const fs::path one_line = write_large(sandbox, "one-line", spaced, spaced.size() * count, "5\n");
    const fs::path many_lines = write_large(sandbox, "many-lines", lined, lined.size() * count, "5\n");
    const auto expected = [](const std::string& program) {
        const bool right = is_number_checker(program) || program == "chk_page_visible" ||
                           (is_token_checker(program) && program != "chk_token_lines");
        return right ? verdict::right : verdict::differs;
    };
    expect_every_program(sandbox, one_line, many_lines, expected, "one line of numbers against many");
    expect_every_program(sandbox, many_lines, one_line, expected, "many lines of numbers against one");
}

// Bytes that the visible rules pass over and the number rules cannot read, then one visible byte.
TEST(Adversarial, PassedOverBytesFor64MiB)
{
    checker_sandbox sandbox;
    const fs::path passed_over = write_large(sandbox, "passed-over", " \t\x01\xC3\xA9\r\x7F", 64 * mebibyte, "x\n");
    const fs::path visible = sandbox.write_file("visible", "x\n");
    const auto visible_rules_match = [](const std::string& program) {
        const bool differs = program.find("verbatim") != std::string::npos || is_token_checker(program);
        return differs ? verdict::differs : verdict::right;
    };
    expect_every_program(sandbox, passed_over, visible, visible_rules_match, "64 MiB passed over, then x");
    expect_every_program(sandbox, visible, passed_over, visible_rules_match, "the same with the sides swapped");
}

TEST(Adversarial, NumberOf16MiBDigits)
{
    checker_sandbox sandbox;
    const fs::path number = write_large(sandbox, "number", "9", 16 * mebibyte, "");
    const fs::path same = write_large(sandbox, "same", "9", 16 * mebibyte, "\n");
    const fs::path last_differs = write_large(sandbox, "last", "9", 16 * mebibyte - 1, "8\n");
    expect_every_program(sandbox, number, same, right, "equal numbers of 16 MiB digits");
    // A relative error of 10^-16777216 is within every tolerance.
    const auto all_but_reals_differ = [](const std::string& program) {
        return is_real_number_checker(program) ? verdict::right : verdict::differs;
    };
    expect_every_program(sandbox, number, last_differs, all_but_reals_differ,
                         "numbers of 16 MiB digits, last digit differs");
    expect_every_program(sandbox, last_differs, number, all_but_reals_differ, "the same with the sides swapped");

    const fs::path zeros = write_large(sandbox, "zeros", "0", 16 * mebibyte, "5\n");
    const fs::path negative_zeros = write_large(sandbox, "negative-zeros", "0", 16 * mebibyte, "");
    const fs::path five = sandbox.write_file("five", "5\n");
    const fs::path zero = sandbox.write_file("zero", "-0\n");
    const auto numbers_equal = [](const std::string& program) {
        return is_number_checker(program) || is_real_number_checker(program) ? verdict::right : verdict::differs;
    };
    expect_every_program(sandbox, zeros, five, numbers_equal, "16 MiB of leading zeros before 5");
    expect_every_program(sandbox, negative_zeros, zero, numbers_equal, "16 MiB of zeros against -0");
}

std::string every_byte_value()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

std::string reversed(std::string text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// Small inputs whose verdicts the model gives: NUL bytes, all 256 byte values, and files that
// end inside a CR LF, inside a number or after a lone sign.
TEST(Adversarial, AwkwardBytesAndEndsGetTheVerdictsOfTheRules)
{
    const std::string all = every_byte_value();
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"\0"s, ""},
        {"\0\0\0"s, "\0\0\0"s},
        {"a\0b\n"s, "a\0b\n"s},
        {"a\0b\n"s, "ab\n"},
        {"1\0"
         "2\n"s,
         "1 2\n"},
        {all, all},
        {all, ""},
        {"", all},
        {reversed(all), all},
        {all + all, all},
        {"x" + all, "x"},
        {"5 " + all, "5 " + all},
        {"abc\r", "abc\r\n"},
        {"abc\r\n", "abc\r"},
        {"abc\r", "abc"},
        {"1 2\r", "1 2\r\n"},
        {"12", "123"},
        {"123", "12"},
        {"123", "123\n"},
        {"-", ""},
        {"-", "-"},
        {"1 -", "1"},
        {"1", "1 -"},
        {"5 +", "5 +"},
        {"5 +", "5 -"},
        {"+", "x"},
    };
    checker_sandbox sandbox;
    for (const std::string& program : checker_programs()) {
        for (const auto& [player, answer] : pairs) {
            const checker_result result = sandbox.judge(program, player, answer);
            EXPECT_EQ(result.record, expected_record(program, player, answer))
                << program << " on " << player.size() << " bytes against " << answer.size() << " bytes";
        }
    }
}

// /dev/null reads as empty; a directory opens but every read fails, which fails the check
// instead of ending its data as the end of a file would.
TEST(Adversarial, DevNullReadsAsAnEmptyFileAndADirectoryFailsTheCheck)
{
    checker_sandbox sandbox;
    const std::string directory = (sandbox.files() / "directory").string();
    fs::create_directory(directory);
    for (const std::string& other : {""s, "\n"s, "x\n"s, "5\n"s, "-1\n"s}) {
        const std::string path = sandbox.write_file("other", other).string();
        for (const std::string& program : checker_programs()) {
            EXPECT_EQ(sandbox.run(program, {"in", "/dev/null", path}).record, expected_record(program, "", other))
                << program << " with /dev/null as the player's output against '" << other << "'";
            EXPECT_EQ(sandbox.run(program, {"in", path, "/dev/null"}).record, expected_record(program, other, ""))
                << program << " with /dev/null as the standard answer against '" << other << "'";
            EXPECT_EQ(sandbox.run(program, {"in", directory, path}).record, "Can not read player's output file!\n0\n")
                << program << " with a directory as the player's output against '" << other << "'";
            EXPECT_EQ(sandbox.run(program, {"in", path, directory}).record, "Can not read standard answer!\n0\n")
                << program << " with a directory as the standard answer against '" << other << "'";
        }
    }
}

struct slow_case {
    std::vector<std::string> pieces; // what the slow side sends, after which it stays open
    std::string other;               // the other side's file
    bool decided_by_last_piece = true;
};

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece;
    }
    return text;
}

// Every case is decided by the bytes sent, with the writer still holding the FIFO open: a
// checker that waited for more, or for the end, would never give its verdict. Most are decided
// by their last piece, so a checker that ended before it would have guessed.
std::vector<slow_case> slow_cases(const std::string& program)
{
    if (is_number_checker(program)) {
        // chk_single_number decides the first case once "2 " has come.
        return {{{"1 ", "2 3", " 4", " "}, "1 2 3 5\n", program != "chk_single_number"},
                {{"1", "2 3", "4", "5", " "}, "12 346\n"},
                {{"-", "1", "2", "\n"}, "-13\n"},
                {{"7", " "}, "5\n"},
                {{" ", "x"}, "5\n"}};
    }
    if (is_token_checker(program)) {
        // A token is decided where it ends: a number may go on within the tolerance.
        return {{{"ab", "c ", "de", "X", " "}, "abc def\n"}, {{"1 ", "2", "3", "4", "\n"}, "1 2340\n"}};
    }
    if (program.starts_with("chk_line")) {
        return {{{"ab", "c ", "de", "f", "\n"}, "abc def\n"}, {{"ab", "c ", "deX"}, "abc def\n"}};
    }
    return {{{"ab", "c ", "de", "X"}, "abc def\n"}};
}

TEST(Adversarial, SlowFifoGetsItsVerdictOnceTheDecidingBytesHaveArrived)
{
    for (const std::string& program : checker_programs()) {
        for (const slow_case& each : slow_cases(program)) {
            for (const bool player_is_slow : {true, false}) {
                checker_sandbox sandbox;
                fifo_writer fifo((sandbox.files() / "fifo").string());
                const std::string other = sandbox.write_file("other", each.other).string();
                const std::vector<std::string> arguments = player_is_slow
                                                               ? std::vector<std::string>{"in", fifo.path(), other}
                                                               : std::vector<std::string>{"in", other, fifo.path()};
                const pid_t child = sandbox.start(program, arguments);
                fifo.open();
                const std::string sent = joined(each.pieces);
                std::string what = program;
                what += player_is_slow ? ", slow player's output '" : ", slow answer '";
                what += sent + "' against '" + each.other + "'";
                fifo.send_slowly({each.pieces.begin(), each.pieces.end() - 1});
                if (each.decided_by_last_piece) {
                    EXPECT_FALSE(ended_within(child, std::chrono::milliseconds(100)))
                        << what << ": ended before the deciding piece";
                }
                fifo.send(each.pieces.back());
                const bool ended = ended_within(child, std::chrono::seconds(20));
                EXPECT_TRUE(ended) << what << ": waited for bytes it did not need";
                fifo.close();
                const checker_result result = sandbox.wait(child);
                if (ended) {
                    EXPECT_EQ(result.record, player_is_slow ? expected_record(program, sent, each.other)
                                                            : expected_record(program, each.other, sent))
                        << what;
                }
            }
        }
    }
}

} // namespace
