#include "support/checker_run.hpp"
#include "support/fifo_writer.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An output validator's message for `output` against `answer`, with the output on standard
// input: a regular file, or a FIFO written in `pieces` with a pause after each.
std::optional<std::string> judge_message(const std::string& program, const std::string& output,
                                         const std::string& answer, const std::vector<std::string>* pieces)
{
    checker_sandbox sandbox;
    const fs::path ans = sandbox.write_file("ans", answer);
    const fs::path feedback = sandbox.files() / "feedback";
    fs::create_directories(feedback);
    checker_options options;
    std::optional<fifo_writer> fifo;
    if (pieces == nullptr) {
        options.standard_input = sandbox.write_file("out", output).string();
    } else {
        fifo.emplace((sandbox.files() / "pipe").string());
        options.standard_input = fifo->path();
    }
    const pid_t child =
        sandbox.start(program, {sandbox.missing_file("in").string(), ans.string(), feedback.string()}, options);
    if (fifo) {
        fifo->open();
        // The checker may end before the last pieces, which then meet a closed pipe.
        static_cast<void>(fifo->send_slowly(*pieces));
        fifo->close();
    }
    sandbox.wait(child);
    return file_contents(feedback / "judgemessage.txt");
}

std::vector<std::string> cut_at(const std::string& bytes, std::size_t cut)
{
    return {bytes.substr(0, cut), bytes.substr(cut)};
}

std::vector<std::string> in_pieces_of(const std::string& bytes, std::size_t size)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        pieces.push_back(bytes.substr(at, size));
    }
    return pieces;
}

struct excerpt_case {
    std::string program;
    std::string output;
    std::string answer;
    std::string message; // from a regular file, after "wrong answer "
};

// "1234567890" over and over, `count` digits of it.
std::string cycling_digits(std::size_t count)
{
    std::string digits(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] = static_cast<char>('0' + (i + 1) % 10);
    }
    return digits;
}

// "abc...z" over and over, `count` letters of it.
std::string cycling_letters(std::size_t count)
{
    std::string letters(count, 'a');
    for (std::size_t i = 0; i < count; ++i) {
        letters[i] = static_cast<char>('a' + i % 26);
    }
    return letters;
}

// Tokens "ab" and "cd" over and over, at least `length` bytes of them. A function of its own, not
// a lambda: a lambda is constexpr, and g++ would run its loop at compile time in the attempt to
// initialise the string as a constant, most of this file's compile.
std::string short_tokens(std::size_t length)
{
    std::string tokens;
    while (tokens.size() < length) {
        tokens += "ab\ncd ";
    }
    return tokens;
}

std::string with_byte(std::string text, std::size_t index, char byte)
{
    text[index] = byte;
    return text;
}

const std::string digits_45 = cycling_digits(45);
const std::string digits_44 = digits_45.substr(0, 44);
const std::string digits_200 = cycling_digits(200);
const std::string digits_5000 = cycling_digits(5000);
constexpr std::size_t kibibyte = 1024;
// Longer than a stream's buffer: a token of them that decides far past its start began in a
// buffer already replaced, on a pipe as in a file.
const std::string letters_300k = cycling_letters(300 * kibibyte);
const std::string escaped_newlines_40 = [] {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "\\n";
    }
    return text;
}();
const std::string short_tokens_200k = short_tokens(200 * kibibyte);

// Wherever the pipe cuts the output, the excerpt shows what the output holds there, as from a
// file: a number is shown whole (or cut with "..."), a text to its cut.
TEST(Excerpt, OutputThroughAPipeGivesTheMessageOfTheSameOutputInAFile)
{
    const std::vector<excerpt_case> cases{
        {"chk_grid_numbers_icpc", "1 2 912345 7\n", "1 2 3 7\n",
         "3rd numbers differ - expected: '3' (answer line 1, column 5), found: '912345' (output line 1, column 5)"},
        {"chk_single_number_icpc", "-" + digits_45 + "\n", "5\n",
         "1st numbers differ - expected: '5' (answer line 1, column 1), found: '-" + digits_45.substr(0, 39) +
             "...' (output line 1, column 1)"},
        {"chk_column_numbers_icpc", "8 123456789 0\n", "8 923456789 0\n",
         "2nd numbers differ - expected: '923456789' (answer line 1, column 3), found: '123456789' (output line 1, "
         "column 3)"},
        {"chk_line_verbatim_icpc", "abXdefghij klmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz\n", "abc\n",
         "3rd characters differ - expected: 'c' (answer line 1, column 3), found: 'Xdefghij "
         "klmnopqrstuvwxyz abcdefghijklmn...' (output line 1, column 3)"},
        {"chk_page_visible_icpc", "ab\ncd ef\nXh\n", "abcdefgh\n",
         "7th characters differ - expected: 'gh' (answer line 1, column 7), found: 'Xh' (output line 3, column 1)"},
        // Numbers alike in their first 40 bytes: shown from a cut before their difference.
        {"chk_single_number_icpc", digits_44 + "\n", with_byte(digits_44, 43, '5') + "\n",
         "1st numbers differ - expected: '...89012345678901235' (answer line 1, column 1), found: "
         "'...89012345678901234' (output line 1, column 1)"},
        {"chk_grid_numbers_icpc", "7 " + digits_200 + " 8\n", "7 " + with_byte(digits_200, 150, '9') + " 8\n",
         "2nd numbers differ - expected: '..." + with_byte(digits_200, 150, '9').substr(134, 40) +
             "...' (answer line 1, column 3), found: '..." + digits_200.substr(134, 40) +
             "...' (output line 1, column 3)"},
        // Alike past the bytes a report reads at a place: both show their first bytes.
        {"chk_row_numbers_icpc", digits_5000, with_byte(digits_5000, 4500, '0'),
         "1st numbers differ - expected: '" + digits_5000.substr(0, 40) + "...' (answer line 1, column 1), found: '" +
             digits_5000.substr(0, 40) + "...' (output line 1, column 1)"},
        // Tokens shown from their first byte however long ago it was read.
        {"chk_tokens_icpc", "x\ny " + letters_300k + "\n",
         "x\ny " + with_byte(letters_300k, 290 * kibibyte, '!') + "\n",
         "3rd tokens differ - expected: '" + letters_300k.substr(0, 40) + "...' (answer line 2, column 3), found: '" +
             letters_300k.substr(0, 40) + "...' (output line 2, column 3)"},
        {"chk_tokens_case_sensitive_icpc", short_tokens_200k + digits_5000 + "\n",
         short_tokens_200k + with_byte(digits_5000, 3000, 'x') + "\n",
         std::to_string(short_tokens_200k.size() / 3 + 1) + "th tokens differ - expected: '..." +
             with_byte(digits_5000, 3000, 'x').substr(2984, 40) + "...' (answer line " +
             std::to_string(short_tokens_200k.size() / 6 + 1) + ", column 4), found: '..." +
             digits_5000.substr(2984, 40) + "...' (output line " + std::to_string(short_tokens_200k.size() / 6 + 1) +
             ", column 4)"},
        // A run of white space longer than a buffer, its newlines counted up to its start.
        {"chk_token_lines_icpc", "a\nb" + std::string(300 * kibibyte, '\n') + "c\n",
         "a\nb" + std::string(300 * kibibyte - 1, '\n') + "c\n",
         "white space differs before the 3rd token - expected: '" + escaped_newlines_40 +
             "...' (answer line 2, column 2), found: '" + escaped_newlines_40 + "...' (output line 2, column 2)"},
    };
    for (const excerpt_case& each : cases) {
        const std::string message = "wrong answer " + each.message + "\n";
        ASSERT_EQ(judge_message(each.program, each.output, each.answer, nullptr), message) << each.program;
        // Every cut of a short output; as many spread over a long one.
        const std::size_t step = std::max<std::size_t>(1, each.output.size() / 64);
        for (std::size_t cut = 1; cut < each.output.size(); cut += step) {
            const std::vector<std::string> pieces = cut_at(each.output, cut);
            EXPECT_EQ(judge_message(each.program, each.output, each.answer, &pieces), message)
                << each.program << ", pipe cut after byte " << cut;
        }
        for (const std::size_t size : {step, step + 2}) {
            const std::vector<std::string> pieces = in_pieces_of(each.output, size);
            EXPECT_EQ(judge_message(each.program, each.output, each.answer, &pieces), message)
                << each.program << ", pipe in pieces of " << size;
        }
    }
}

} // namespace
