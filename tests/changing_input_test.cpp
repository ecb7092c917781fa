// A player's output that another process truncates or appends to while a checker reads it:
// the checker reads with read(), so it sees a shorter or longer file, never a fault, and gives
// the verdict for the bytes it got.

#include "input/input_stream.hpp"
#include "support/checker_programs.hpp"
#include "support/checker_run.hpp"
#include "support/fifo_writer.hpp"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The sizes are told in the programs' buffer, which a read fills whole from a regular file: a
// file of four buffers, and the answer's first bytes sent before the change, fewer than a
// buffer, so that the checker has read the output's first buffer and no more.
constexpr std::size_t buffer = input_stream::default_capacity;
constexpr std::size_t file_bytes = 4 * buffer;
constexpr std::size_t answer_sent_before = buffer / 4 * 3;
constexpr std::size_t truncated_bytes = buffer / 8 * 3;

// The programs that read past the first line and number, so a change far into the file matters.
const std::vector<std::string> whole_file_programs{"chk_page_verbatim", "chk_page_visible", "chk_grid_numbers",
                                                   "chk_column_numbers", "chk_row_numbers"};

std::string lines_of_numbers(std::size_t size)
{
    std::string text;
    for (unsigned line = 0; text.size() < size; ++line) {
        text += std::to_string(10000 + line % 90000) + " " + std::to_string(line * 7 % 100000) + "\n";
    }
    text.resize(size);
    return text;
}

bool is_a_verdict_record(const std::string& program, const std::optional<std::string>& record)
{
    return record == record_of(program, verdict::right) || record == record_of(program, verdict::differs);
}

// A child process that is killed when the test ends, however it ends.
struct child_process {
    pid_t pid;
    ~child_process()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The standard answer comes through a FIFO, so the test knows how far the checker has got: once
// `before` bytes of it are written, the checker has read the player's first block and waits on
// the answer. Then `change` alters the player's file, and the rest of the answer follows.
template <class Change>
checker_result judge_while_changing(const std::string& program, const std::string& player_output,
                                    const std::string& standard_answer, std::size_t before, Change change)
{
    checker_sandbox sandbox;
    const fs::path player = sandbox.write_file("out", player_output);
    fifo_writer answer((sandbox.files() / "ans").string());
    const pid_t child = sandbox.start(program, {"in", player.string(), answer.path()});
    answer.open();
    answer.send(standard_answer.substr(0, before));
    change(player);
    answer.send(standard_answer.substr(before));
    answer.close();
    return sandbox.wait(child);
}

TEST(ChangingInput, TruncatedWhileReadEndsWhereTheReadsFoundTheEnd)
{
    const std::string content = lines_of_numbers(file_bytes);
    for (const std::string& program : whole_file_programs) {
        const checker_result result =
            judge_while_changing(program, content, content, answer_sent_before,
                                 [](const fs::path& player) { fs::resize_file(player, truncated_bytes); });
        EXPECT_EQ(result.signal, 0) << program;
        // What the checker read of the player's output is a part of the answer's front.
        EXPECT_EQ(result.record, record_of(program, verdict::differs)) << program;
    }
}

// A front-end locates the place in the bytes it read: the player's first buffer, read before the
// file was cut, ends the output where the answer goes on, in the middle of a number.
TEST(ChangingInput, FrontEndReportsThePlaceInTheBytesItRead)
{
    const std::string content = lines_of_numbers(file_bytes);
    const std::string read = content.substr(0, buffer);
    const auto place_of = [&](std::size_t offset) {
        const std::string before = read.substr(0, offset);
        return "(output line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
               std::to_string(offset - (before.rfind('\n') + 1) + 1) + ")\n";
    };
    struct front_end_case {
        std::string program;
        std::string place; // where the output's side stands in the deciding step
    };
    // The number that the buffer cuts, whose first part the output's side found.
    const std::size_t cut_number = read.find_last_of(" \n") + 1;
    ASSERT_LT(cut_number, read.size());
    ASSERT_NE(content[read.size()], ' ');
    ASSERT_NE(content[read.size()], '\n');
    const std::string found_number = "found: '" + read.substr(cut_number) + "' " + place_of(cut_number);
    const std::vector<front_end_case> cases{
        {"chk_page_verbatim_testlib", "found: end of file " + place_of(read.size())},
        {"chk_grid_numbers_testlib", found_number},
        {"chk_tokens_testlib", found_number},
    };
    for (const front_end_case& each : cases) {
        const checker_result result =
            judge_while_changing(each.program, content, content, answer_sent_before,
                                 [](const fs::path& player) { fs::resize_file(player, truncated_bytes); });
        EXPECT_EQ(result.exit_status, 1) << each.program << ": " << result.standard_error;
        EXPECT_TRUE(result.standard_error.starts_with("wrong answer "))
            << each.program << ": " << result.standard_error;
        EXPECT_TRUE(result.standard_error.ends_with(each.place)) << each.program << ": " << result.standard_error;
    }
}

TEST(ChangingInput, AppendedWhileReadIsReadOnToTheNewEnd)
{
    const std::string content = lines_of_numbers(file_bytes);
    const std::size_t first_part = buffer + buffer / 8;
    for (const std::string& program : checker_programs()) {
        const checker_result result = judge_while_changing(
            program, content.substr(0, first_part), content, answer_sent_before, [&](const fs::path& player) {
                const int fd = ::open(player.c_str(), O_WRONLY | O_APPEND);
                ASSERT_GE(fd, 0);
                const std::string rest = content.substr(first_part);
                ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
                ::close(fd);
            });
        EXPECT_EQ(result.signal, 0) << program;
        EXPECT_EQ(result.record, record_of(program, verdict::right)) << program;
    }
}

// Another process cuts and regrows the player's output at random while checks run on it:
// whenever the changes fall, every check ends normally with one of its two verdicts.
TEST(ChangingInput, FileChurnedByAnotherProcessNeverCrashesAChecker)
{
    checker_sandbox sandbox;
    const std::string content = lines_of_numbers(file_bytes);
    const fs::path player = sandbox.write_file("out", content);
    const fs::path answer = sandbox.write_file("ans", content);
    const child_process churner{::fork()};
    ASSERT_GE(churner.pid, 0);
    if (churner.pid == 0) {
        std::minstd_rand random(12345);
        const int fd = ::open(player.c_str(), O_WRONLY);
        for (;;) {
            ::ftruncate(fd, static_cast<off_t>(random() % content.size()));
            const std::size_t at = random() % content.size();
            ::pwrite(fd, content.data() + at, content.size() - at, static_cast<off_t>(at));
            ::usleep(static_cast<useconds_t>(random() % 2000));
        }
    }
    for (int round = 0; round < 5; ++round) {
        for (const std::string& program : checker_programs()) {
            const checker_result result = sandbox.run(program, {"in", player.string(), answer.string()});
            EXPECT_EQ(result.signal, 0) << program;
            EXPECT_TRUE(is_a_verdict_record(program, result.record))
                << program << " wrote " << result.record.value_or("no record");
        }
    }
}

} // namespace
