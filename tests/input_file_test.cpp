// The places of a judge front-end's input: lines counted in each buffer as the stream replaces
// it, the first bytes of an item begun in a buffer already gone, and a read that fails while an
// excerpt reads on.

#include "comparisons/any_rule.hpp"
#include "comparisons/text_rules.hpp"
#include "input/input_file.hpp"
#include "judges/check.hpp"
#include "support/checker_run.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The line and column of each byte of `data` and of its end, counted plainly.
std::vector<text_position> plain_positions(const std::string& data)
{
    std::vector<text_position> positions{text_position{}};
    for (const char byte : data) {
        const text_position before = positions.back();
        positions.push_back(byte == '\n' ? text_position{.line = before.line + 1, .column = 1}
                                         : text_position{.line = before.line, .column = before.column + 1});
    }
    return positions;
}

text_position plain_position(const std::string& data, std::size_t offset)
{
    return plain_positions(data.substr(0, offset)).back();
}

// Long runs of line ends (more than a byte lane of the vector counts holds, and more than a
// buffer) between short lines.
std::string lines_with_long_runs()
{
    std::string data = "ab\ncd";
    data += std::string(70000, '\n');
    data += "efg\nh";
    data += std::string(300, '\n');
    for (int i = 0; i < 200; ++i) {
        data += "line " + std::to_string(i) + "\n";
    }
    return data + std::string(4097, '\n') + "end";
}

// Every byte's place as the stream stands at it, in the buffer's first byte, in its middle and
// at its last, whatever the buffers and the blocks the source hands out.
TEST(InputFile, PlaceOfEachByteReadIsItsLineAndColumn)
{
    const std::string data = lines_with_long_runs();
    const std::vector<text_position> positions = plain_positions(data);
    at_every_kernel_level([&](kernel_level level) {
        for (const std::size_t capacity : {std::size_t{64}, std::size_t{4096}, std::size_t{65536}}) {
            for (const auto& layout : block_layouts()) {
                memory_source source(data, layout, reading_again::impossible);
                std::vector<unsigned char> buffer(capacity);
                input_file file(source, buffer, place_items::characters);
                input_stream& stream = file.stream();
                while (stream.fill()) {
                    const std::uint64_t offset = stream.offset();
                    const bool edge = stream.begin() == stream.buffer_start() || stream.available() == 1;
                    stream.consume(1);
                    if (edge || offset % 89 == 0) {
                        ASSERT_EQ(file.position_of(offset), positions[offset])
                            << "offset " << offset << ", buffer " << capacity << ", " << describe_layout(layout) << ", "
                            << name_of(level);
                    }
                }
                EXPECT_EQ(file.position_of(data.size()), positions.back())
                    << "the end, buffer " << capacity << ", " << describe_layout(layout) << ", " << name_of(level);
            }
        }
    });
}

// Numbers one a line, with runs of blank lines longer than a buffer between them.
std::string numbers_with_long_runs()
{
    std::string data;
    for (int i = 0; i < 3000; ++i) {
        data += std::to_string(i * 7919 % 100000) + (i % 500 == 7 ? std::string(5000, '\n') : "\n");
    }
    return data;
}

// A player's output and an answer that differ once, after a stretch the two share.
struct counted_case {
    rule_id rule;
    place_items items;
    std::string player;
    std::string answer;
    reading_again rereading = reading_again::impossible;
};

// Digits of no repeating pattern a buffer could hide a wrong count in.
std::string long_digits(std::size_t count)
{
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) {
        digits += static_cast<char>('1' + i * 7 % 9);
    }
    return digits;
}

// A long number's digits are compared over many buffers, and the comparison tells each stream
// that they hold no line end and that the number runs on through them. Places after such a
// number, after line ends, and at its start buffers back; the two sides' buffers meeting the
// number alike or not, and a kept number compared by reading the answer again or by its hash.
void add_long_number_cases(std::vector<counted_case>& cases)
{
    const std::string lines = "1 2\n3\n\n4 ";
    const std::string digits = long_digits(9000);
    std::string late_difference = digits;
    late_difference[8990] = late_difference[8990] == '5' ? '6' : '5';
    const std::string zeros(9000, '0');
    for (const rule_id rule : {rule_id::grid_numbers, rule_id::column_numbers, rule_id::row_numbers}) {
        const auto add = [&](const std::string& player, const std::string& answer) {
            cases.push_back({rule, place_items::numbers, lines + player, lines + answer});
        };
        add(digits + "\n\n\n  7\n", digits + "\n\n\n  8\n");
        add("\n\n\n" + digits + "\n\n7", digits + "\n8 9");
        add("-" + digits + "\n", "-" + late_difference + "\n");
        add("\n\n" + digits + " 5\n" + digits + "\n\n6", digits + " 5\n" + digits + "\n7");
        add(zeros + "5\n\n\n7", "\n5\n\n8");
    }
    // A side that keeps its long number compares the player's next ones with it.
    for (const reading_again rereading : {reading_again::possible, reading_again::impossible}) {
        cases.push_back({rule_id::row_numbers, place_items::numbers, lines + digits + "\n" + digits + "\n\n\n5",
                         lines + digits + "\n", rereading});
    }
}

// The rules count the line ends of the identical bytes they pass, as they compare
// them, and a buffer's lines are then counted only around that count: a place after identical
// stretches of many lines, after a stretch spaced otherwise (where the comparison counts none),
// and at a buffer's edges is still its line and column, and shows its own bytes, on both sides.
std::vector<counted_case> counted_cases()
{
    std::vector<counted_case> cases;
    const std::string lines = lines_with_long_runs();
    const std::string numbers = numbers_with_long_runs();
    for (const std::size_t target :
         {std::size_t{3}, std::size_t{4095}, std::size_t{4096}, std::size_t{70001}, std::size_t{200000}}) {
        const std::size_t at = std::min(target, lines.size() - 1);
        const std::string before = lines.substr(0, at);
        const std::string after = lines.substr(at);
        for (const auto& [rule, items] :
             {std::pair{rule_id::page_verbatim, place_items::characters},
              std::pair{rule_id::page_visible, place_items::characters},
              std::pair{rule_id::tokens, place_items::tokens}, std::pair{rule_id::token_lines, place_items::tokens}}) {
            cases.push_back({rule, items, before + "X" + after, before + "Y" + after});
            cases.push_back({rule, items, before + "\n\n" + after + "X", before + "\n" + after + "Y"});
        }
        // At the start of a line, so that both sides' numbers begin there.
        const std::size_t line_start = numbers.find('\n', std::min(target, numbers.size() - 2)) + 1;
        const std::string numbers_before = numbers.substr(0, line_start);
        const std::string numbers_after = numbers.substr(line_start);
        for (const rule_id rule : {rule_id::grid_numbers, rule_id::column_numbers}) {
            cases.push_back({rule, place_items::numbers, numbers_before + "1 " + numbers_after,
                             numbers_before + "2 " + numbers_after});
        }
    }
    add_long_number_cases(cases);
    return cases;
}

TEST(InputFile, PlaceAfterLinesTheComparisonCountedIsItsLineAndColumn)
{
    const std::vector<counted_case> cases = counted_cases();
    at_every_kernel_level([&](kernel_level level) {
        for (const counted_case& each : cases) {
            for (const std::size_t capacity : {std::size_t{64}, std::size_t{4096}, std::size_t{65536}}) {
                for (const auto& layout : {std::vector<std::size_t>{}, std::vector<std::size_t>{7}}) {
                    memory_source player_source(each.player, layout, each.rereading);
                    memory_source answer_source(each.answer, layout, each.rereading);
                    std::vector<unsigned char> player_buffer(capacity);
                    std::vector<unsigned char> answer_buffer(capacity);
                    input_file player(player_source, player_buffer, each.items);
                    input_file answer(answer_source, answer_buffer, each.items);
                    const comparison_outcome outcome = compare_by_rule(each.rule, player.stream(), answer.stream());
                    const std::string what =
                        std::string(info_of(each.rule).name) + " at " + std::to_string(outcome.player.offset) +
                        " and " + std::to_string(outcome.answer.offset) + ", buffer " + std::to_string(capacity) +
                        ", " + describe_layout(layout) + ", " + name_of(level);
                    ASSERT_EQ(outcome.result, verdict::differs) << what;
                    for (const auto& [file, data, place] : {std::tuple{&player, &each.player, outcome.player.offset},
                                                            std::tuple{&answer, &each.answer, outcome.answer.offset}}) {
                        EXPECT_EQ(file->position_of(place), plain_position(*data, place)) << what;
                        EXPECT_EQ(file->bytes_at(place, 40), data->substr(place, 40)) << what;
                    }
                }
            }
        }
    });
}

struct item_case {
    place_items items;
    std::string data;
    std::size_t start; // of the item the stream stands in
    std::size_t stop;  // where the stream stands, in the item: buffers after its start
    std::vector<std::size_t> buffers{64, 4096};
};

// The stream stands far into an item that began several buffers before: its place and its first
// bytes are still known, and the bytes after where the stream stands are read on.
TEST(InputFile, ItemBegunInAReplacedBufferIsShownFromItsFirstByte)
{
    const std::string digits(9000, '7');
    const std::string token(9000, 'q');
    std::string spaces;
    for (int i = 0; i < 3000; ++i) {
        spaces += " \n\t";
    }
    const std::vector<item_case> cases{
        {place_items::numbers, "1 2\n3 -" + digits + " 4", 6, 8000},
        {place_items::numbers, "5\n+" + digits + "\n", 2, 4200},
        {place_items::tokens, "a b\ncd " + token + " e", 7, 8500},
        {place_items::tokens, "a\nb" + spaces + "c", 3, 8999},
        // The item shorter than what a report shows: the head reaches the buffer.
        {place_items::tokens, "x\ny " + token.substr(0, 100) + "\n", 4, 90, {64}},
    };
    at_every_kernel_level([&](kernel_level level) {
        for (const item_case& each : cases) {
            for (const std::size_t capacity : each.buffers) {
                for (const auto& layout :
                     {std::vector<std::size_t>{}, std::vector<std::size_t>{1}, std::vector<std::size_t>{7}}) {
                    memory_source source(each.data, layout, reading_again::impossible);
                    std::vector<unsigned char> buffer(capacity);
                    input_file file(source, buffer, each.items);
                    input_stream& stream = file.stream();
                    while (stream.offset() < each.stop && stream.fill()) {
                        stream.consume(1);
                    }
                    const std::string what = each.data.substr(0, 12) + ", buffer " + std::to_string(capacity) + ", " +
                                             describe_layout(layout) + ", " + name_of(level);
                    ASSERT_GT(stream.buffer_offset(), each.start) << what;
                    EXPECT_EQ(file.position_of(each.start), plain_position(each.data, each.start)) << what;
                    EXPECT_EQ(file.bytes_at(each.start, input_file::head_bytes),
                              each.data.substr(each.start, input_file::head_bytes))
                        << what;
                    EXPECT_EQ(file.bytes_at(stream.offset(), 300), each.data.substr(stream.offset(), 300)) << what;
                }
            }
        }
    });
}

// A buffer's stretch is digits only while all the stretches joined into it are: a number that
// the buffer ends in, begun before digits a comparison passed, or after lines it counted that
// join on to digits, is still found from its first byte.
TEST(InputFile, NumberBegunBeforeJoinedStretchesIsShownFromItsFirstByte)
{
    const std::string digits = long_digits(300);
    struct joined_case {
        std::string data;
        std::size_t join;  // where the second stretch joins on to the first, which starts the buffer
        std::size_t start; // of the number the first buffer ends in
        bool digits_first;
    };
    const std::vector<joined_case> cases{
        {"ab\ncd " + digits, 6, 6, false},
        {"12345\n-" + digits, 5, 6, true},
    };
    constexpr std::size_t capacity = 200;
    for (const joined_case& each : cases) {
        memory_source source(each.data, {}, reading_again::impossible);
        std::vector<unsigned char> buffer(capacity);
        input_file file(source, buffer, place_items::numbers);
        input_stream& stream = file.stream();
        ASSERT_TRUE(stream.fill());
        const unsigned char* const begin = stream.begin();
        const unsigned char* const join = begin + each.join;
        // The buffer's one line end lies in the stretch of other bytes.
        const std::uint64_t newlines = count_newlines(begin, capacity);
        if (each.digits_first) {
            stream.count_digits(begin, join);
            stream.count_lines(join, stream.end(), newlines);
        } else {
            stream.count_lines(begin, join, newlines);
            stream.count_digits(join, stream.end());
        }
        stream.consume_to(stream.end());
        ASSERT_TRUE(stream.fill());
        EXPECT_EQ(file.position_of(each.start), plain_position(each.data, each.start)) << each.data.substr(0, 8);
        EXPECT_EQ(file.bytes_at(each.start, 40), each.data.substr(each.start, 40)) << each.data.substr(0, 8);
    }
}

// Standard input replaced by a descriptor for the test's duration.
class standard_input_replaced {
public:
    explicit standard_input_replaced(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
    ~standard_input_replaced()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    standard_input_replaced(const standard_input_replaced&) = delete;
    standard_input_replaced& operator=(const standard_input_replaced&) = delete;

private:
    int saved_;
};

// The player's output is this process's memory, read through /proc/self/mem: a whole buffer of
// it, then an unmapped page, where a read fails with EIO. The comparison decides in that buffer,
// near its end, so only the excerpt reads on, and that read's error must fail the check.
TEST(JudgeCheck, ReadErrorWhileAnExcerptReadsOnFailsTheCheck)
{
    constexpr std::size_t size = input_stream::default_capacity;
    const long page = ::sysconf(_SC_PAGESIZE);
    void* const mapped = ::mmap(nullptr, size + static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* const bytes = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(::munmap(bytes + size, static_cast<std::size_t>(page)), 0);
    std::memset(bytes, 'a', size);
    const std::string answer_text = std::string(size - 10, 'a') + "b" + std::string(20, 'a');
    checker_sandbox sandbox;
    const std::string answer = sandbox.write_file("ans", answer_text).string();

    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(memory, 0);
    std::vector<unsigned char> probe(size);
    if (::pread(memory, probe.data(), size, reinterpret_cast<off_t>(bytes)) != static_cast<ssize_t>(size) ||
        ::pread(memory, probe.data(), 1, reinterpret_cast<off_t>(bytes + size)) >= 0) {
        ::close(memory);
        ::munmap(bytes, size);
        GTEST_SKIP() << "this process's memory does not read as a file that fails past a mapping here";
    }
    ASSERT_EQ(::lseek(memory, reinterpret_cast<off_t>(bytes), SEEK_SET), reinterpret_cast<off_t>(bytes));
    check_report report;
    {
        const standard_input_replaced from_memory(memory);
        report =
            judge_check(info_of(rule_id::page_verbatim), compare_by<rule_id::page_verbatim>, nullptr, answer.c_str());
    }
    ::close(memory);
    ::munmap(bytes, size);
    EXPECT_EQ(report.result, judgement::failed) << report.message;
    EXPECT_EQ(report.message, std::string("Can not read standard input: ") + std::strerror(EIO));
}

} // namespace
