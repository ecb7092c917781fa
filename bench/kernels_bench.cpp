// The comparison kernels in process, at every kernel level this processor runs: a whole program
// is bound by reading its files, so a slower kernel hardly shows there. Each benchmark judges a
// pair of in-memory sides through compare_by_rule and reports MB/s: 10^6 bytes of both sides
// together per second, shown as the rate of the counter MB (MB=12.3k/s is 12300 MB/s; in
// --benchmark_format=json, the field "MB").
//
// Names: <workload>/<rule>/<level>/steps:<kept|skipped>, for example
// identical_text_lines/page_visible/avx2/steps:kept. Filter them with --benchmark_filter.
// Beside them, line_ends_counted/<level>: the count of line ends that a judge front-end makes of
// each buffer it is done with, over a buffer of text lines in the cache (MB of that buffer).
#include "comparisons/any_rule.hpp"
#include "core/processor_features.hpp"
#include "core/rules.hpp"
#include "input/input_file.hpp"
#include "input/input_stream.hpp"

#include "random_bits.hpp"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t block_capacity = input_stream::default_capacity;

// Serves one prepared block a number of times, then a tail. The block lies at the start of the
// source's own buffer, which is the buffer its stream reads into: a stream always refills at its
// buffer's start, so the bytes are already in place and a read copies nothing. The tail, written
// over the block's first bytes, is the one copy, undone by rewind().
class repeating_source final : public byte_source {
public:
    repeating_source(std::string_view block, std::size_t repeats, std::string_view tail)
        : storage_(std::make_unique_for_overwrite<stream_buffer>()),
          block_(block),
          repeats_(repeats),
          tail_(tail)
    {
        if (block_.size() > block_capacity || tail_.size() > block_capacity) {
            throw std::length_error("a block larger than a stream's buffer");
        }
        std::memcpy(storage_->bytes, block_.data(), block_.size());
    }

    // The buffer a stream over this source must read into.
    [[nodiscard]] std::span<unsigned char> buffer() { return storage_->bytes; }

    // Serves the data again from its start.
    void rewind()
    {
        std::memcpy(storage_->bytes, block_.data(), tail_.size());
        served_ = 0;
        tail_served_ = false;
    }

    [[nodiscard]] std::uint64_t size() const { return block_.size() * repeats_ + tail_.size(); }
    // Whether every block and the tail have been served: else a comparison stopped short, and
    // the bytes counted for it were not all read.
    [[nodiscard]] bool served_whole() const { return served_ == repeats_ && tail_served_; }

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override
    {
        if (served_ < repeats_) {
            ++served_;
            if (buffer != storage_->bytes || capacity < block_.size()) {
                std::memcpy(buffer, block_.data(), block_.size());
            }
            return block_.size();
        }
        if (!tail_served_) {
            tail_served_ = true;
            std::memcpy(buffer, tail_.data(), tail_.size());
            return tail_.size();
        }
        return 0;
    }

private:
    std::unique_ptr<stream_buffer> storage_;
    std::string block_;
    std::size_t repeats_;
    std::string tail_;
    std::size_t served_ = 0;
    bool tail_served_ = false;
};

// One side of a workload: a block that fits a stream's buffer, served `repeats` times, then a tail.
struct side_data {
    std::string block;
    std::size_t repeats;
    std::string tail;
};

struct workload {
    std::string name;
    side_data player;
    side_data answer;
    std::vector<rule_id> rules;
};

// How words are joined: both forms of a pair carry the same words and line breaks.
struct text_layout {
    std::string_view word_gap;
    std::string_view line_break;
};

// Lines of words of 1 to 8 visible bytes, a line ending once it holds 56 bytes or more, and a
// line break at the end, so that the block's repetitions continue the text; at most
// `plain_size` bytes in the single-spaced form.
std::string words_text(text_layout layout, std::size_t plain_size)
{
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,";
    constexpr std::size_t longest_word = 8;
    constexpr std::size_t line_length_goal = 56;
    random_bits random;
    std::string text;
    std::size_t plain_written = 0;
    std::size_t line_length = 0;
    for (bool first = true; plain_written + longest_word + 2 <= plain_size; first = false) {
        if (!first) {
            const bool line_ends = line_length >= line_length_goal;
            text += line_ends ? layout.line_break : layout.word_gap;
            line_length = line_ends ? 0 : line_length + 1;
            ++plain_written;
        }
        const std::size_t length = 1 + (random.next() & 7U);
        for (std::size_t index = 0; index < length; ++index) {
            text += alphabet[random.next() >> 58U];
        }
        line_length += length;
        plain_written += length;
    }
    text += layout.line_break;
    return text;
}

// `count` random 32-bit numbers, `per_line` a line between single spaces.
std::string numbers_text(std::size_t count, std::size_t per_line, std::string_view line_end)
{
    random_bits random;
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        char digits[16];
        const auto number = static_cast<std::int32_t>(static_cast<std::uint32_t>(random.next() >> 32U));
        text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        text += (index + 1) % per_line == 0 ? line_end : " ";
    }
    return text;
}

// Digits 1 to 9, so that the number has no leading zero.
std::string random_digits(std::size_t count)
{
    random_bits random;
    std::string digits;
    for (std::size_t index = 0; index < count; ++index) {
        digits += static_cast<char>('1' + (random.next() >> 32U) % 9U);
    }
    return digits;
}

// `count` random reals below 1000 in magnitude, one a line, with 9 decimals, and the same reals
// rounded to 6: each within 5e-7 of its twin.
std::pair<std::string, std::string> reals_texts(std::size_t count)
{
    constexpr std::uint64_t nano_units = 1'000'000'000;
    constexpr std::uint64_t micro_in_nano = 1000;
    random_bits random;
    std::pair<std::string, std::string> texts;
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint64_t bits = random.next();
        const std::uint64_t nanos = (bits >> 1U) % (1000 * nano_units);
        const std::uint64_t micros = (nanos + micro_in_nano / 2) / micro_in_nano;
        const std::string_view sign = (bits & 1U) != 0 ? "-" : "";
        // The fractions with their leading zeros: a power of ten added, and its 1 left out.
        const std::string nanos_padded = std::to_string(nano_units + nanos % nano_units);
        const std::string micros_padded = std::to_string(nano_units / micro_in_nano + micros % 1'000'000);
        texts.first.append(sign).append(std::to_string(nanos / nano_units)).append(".");
        texts.first.append(nanos_padded, 1).append("\n");
        texts.second.append(sign).append(std::to_string(micros / 1'000'000)).append(".");
        texts.second.append(micros_padded, 1).append("\n");
    }
    return texts;
}

// Each side about 64 MiB, so that one judgement is long next to the benchmark's own work.
constexpr std::size_t side_bytes = std::size_t{64} << 20;

std::size_t repeats_for(const std::string& block)
{
    return side_bytes / block.size();
}

side_data repeated(std::string block, std::string tail = {})
{
    const std::size_t repeats = repeats_for(block);
    return {std::move(block), repeats, std::move(tail)};
}

// Two sides whose blocks stand for each other, repeated equally often: the larger one sets the count.
std::pair<side_data, side_data> repeated_pair(std::string player, std::string answer)
{
    const std::size_t repeats = repeats_for(player.size() > answer.size() ? player : answer);
    return {side_data{std::move(player), repeats, {}}, side_data{std::move(answer), repeats, {}}};
}

std::vector<workload> workloads()
{
    // The wide forms are longer: the single-spaced ones leave them room in a stream's buffer.
    constexpr std::size_t text_block = block_capacity * 3 / 4;
    constexpr std::size_t number_count = 18000;
    const std::string lines = words_text({" ", "\n"}, text_block);
    const std::string wide_lines = words_text({"  ", "\r\n"}, text_block);
    const std::string one_line = words_text({" ", " "}, text_block);
    const std::string wide_one_line = words_text({"  ", "\r\t"}, text_block);
    const std::string numbers = numbers_text(number_count, 1, "\n");
    const std::string wide_numbers = numbers_text(number_count, 10, "\r\n");
    // 10^7 digits: 40 blocks of 250000.
    const std::string digits = random_digits(250000);

    std::vector<workload> list;
    list.push_back({"identical_text_lines",
                    repeated(lines),
                    repeated(lines),
                    {rule_id::page_verbatim, rule_id::page_visible, rule_id::tokens}});
    list.push_back({"identical_text_one_line",
                    repeated(one_line),
                    repeated(one_line),
                    {rule_id::line_verbatim, rule_id::line_visible}});
    auto [spaced_lines, wide_spaced_lines] = repeated_pair(lines, wide_lines);
    list.push_back({"spaced_text_lines_lf_vs_double_crlf",
                    spaced_lines,
                    wide_spaced_lines,
                    {rule_id::page_visible, rule_id::tokens, rule_id::token_lines}});
    auto [spaced_line, wide_spaced_line] = repeated_pair(one_line, wide_one_line);
    list.push_back({"spaced_text_one_line_vs_double_cr_tab", spaced_line, wide_spaced_line, {rule_id::line_visible}});
    list.push_back({"identical_numbers",
                    repeated(numbers),
                    repeated(numbers),
                    {rule_id::grid_numbers, rule_id::column_numbers, rule_id::row_numbers}});
    auto [one_a_line, ten_a_line] = repeated_pair(numbers, wide_numbers);
    list.push_back({"numbers_one_vs_ten_a_line",
                    one_a_line,
                    ten_a_line,
                    {rule_id::grid_numbers, rule_id::column_numbers, rule_id::row_numbers}});
    // Reals of about 14 bytes with 9 decimals in the answer, of 11 with 6 in the output.
    const auto [nine_decimals, six_decimals] = reals_texts(text_block / 15);
    auto [six_decimal_side, nine_decimal_side] = repeated_pair(six_decimals, nine_decimals);
    list.push_back({"reals_6_vs_9_decimals", six_decimal_side, nine_decimal_side, {rule_id::reals_1e6}});
    const side_data long_number{digits, 40, "\n"};
    list.push_back({"equal_long_numbers_10e7_digits",
                    long_number,
                    long_number,
                    {rule_id::grid_numbers, rule_id::column_numbers, rule_id::row_numbers, rule_id::single_number}});
    return list;
}

void judge(benchmark::State& state, const workload& load, rule_id rule, kernel_level level, step_count count)
{
    force_kernel_level(level);
    repeating_source player_source(load.player.block, load.player.repeats, load.player.tail);
    repeating_source answer_source(load.answer.block, load.answer.repeats, load.answer.tail);
    for (auto _ : state) {
        player_source.rewind();
        answer_source.rewind();
        input_stream player(player_source, player_source.buffer());
        input_stream answer(answer_source, answer_source.buffer());
        const comparison_outcome outcome = compare_by_rule(rule, player, answer, count);
        benchmark::DoNotOptimize(outcome);
        if (outcome.result != verdict::right) {
            state.SkipWithError("the pair was judged to differ");
            return;
        }
        if (!player_source.served_whole() || !answer_source.served_whole()) {
            state.SkipWithError("the comparison stopped before the end of a side");
            return;
        }
    }
    const auto pair_bytes = static_cast<double>(player_source.size() + answer_source.size());
    state.counters["MB"] =
        benchmark::Counter(pair_bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

const char* name_of(step_count count)
{
    return count == step_count::kept ? "kept" : "skipped";
}

void register_benchmark(const workload& load, rule_id rule, kernel_level level, step_count count)
{
    const std::string name =
        load.name + "/" + std::string(info_of(rule).name) + "/" + name_of(level) + "/steps:" + name_of(count);
    benchmark::RegisterBenchmark(name.c_str(), [&load, rule, level, count](benchmark::State& state) {
        judge(state, load, rule, level, count);
    })->Unit(benchmark::kMillisecond);
}

// One benchmark for each runnable level and each step count.
void register_at_every_level(const workload& load, rule_id rule)
{
    for (const kernel_level level : runnable_kernel_levels()) {
        for (const step_count count : {step_count::kept, step_count::skipped}) {
            register_benchmark(load, rule, level, count);
        }
    }
}

void count_line_ends(benchmark::State& state, const std::string& buffer, kernel_level level)
{
    force_kernel_level(level);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(count_newlines(bytes, buffer.size()));
    }
    state.counters["MB"] =
        benchmark::Counter(static_cast<double>(buffer.size()) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

void register_benchmarks(const std::vector<workload>& list, const std::string& line_count_buffer)
{
    for (const workload& load : list) {
        for (const rule_id rule : load.rules) {
            register_at_every_level(load, rule);
        }
    }
    for (const kernel_level level : runnable_kernel_levels()) {
        const std::string name = std::string("line_ends_counted/") + name_of(level);
        benchmark::RegisterBenchmark(name.c_str(), [&line_count_buffer, level](benchmark::State& state) {
            count_line_ends(state, line_count_buffer, level);
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::vector<workload> list = workloads();
    const std::string line_count_buffer = words_text({" ", "\n"}, block_capacity);
    register_benchmarks(list, line_count_buffer);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
