// The judgement of one token pair in process, on its common workload: real numbers with nine
// decimals in the answer and six in the output, at an absolute tolerance of 1e-6. A plain loop
// stands in for the token loop: it passes over white space, feeds the bytes both sides hold
// alike to a token_prefix and hands the pair to judge_token_pair. Reports MB/s of both sides'
// bytes together as the rate of the counter MB; the same loop that only passes over the tokens,
// without judging them, is the floor beside it.
#include "input/input_stream.hpp"
#include "tokens/token_pair.hpp"

#include "random_bits.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serves a text in blocks of a stream's buffer size, from its start on each rewind.
class text_source final : public byte_source {
public:
    explicit text_source(std::string text) : text_(std::move(text)) {}

    void rewind() { served_ = 0; }
    [[nodiscard]] std::size_t size() const { return text_.size(); }

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override
    {
        const std::size_t count = std::min(capacity, text_.size() - served_);
        std::memcpy(buffer, text_.data() + served_, count);
        served_ += count;
        return count;
    }

private:
    std::string text_;
    std::size_t served_ = 0;
};

constexpr std::size_t pair_count = std::size_t{1} << 20;

// Numbers below 1000 with nine decimals in the answer and the same rounded to six in the output,
// one a line.
struct real_pairs {
    std::string output;
    std::string answer;
};

real_pairs make_real_pairs()
{
    random_bits random;
    real_pairs pairs;
    char text[32];
    for (std::size_t index = 0; index != pair_count; ++index) {
        const std::uint64_t billionths = random.next() % 1'000'000'000'000U;
        std::snprintf(text, sizeof text, "%llu.%09llu\n", static_cast<unsigned long long>(billionths / 1'000'000'000U),
                      static_cast<unsigned long long>(billionths % 1'000'000'000U));
        pairs.answer += text;
        const std::uint64_t millionths = (billionths + 500) / 1000;
        std::snprintf(text, sizeof text, "%llu.%06llu\n", static_cast<unsigned long long>(millionths / 1'000'000U),
                      static_cast<unsigned long long>(millionths % 1'000'000U));
        pairs.output += text;
    }
    return pairs;
}

bool is_space(int byte)
{
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}

void skip_space(input_stream& side)
{
    while (is_space(side.peek())) {
        side.take();
    }
}

// Feeds the bytes both sides hold alike from a token's start, as far as both buffers reach.
void feed_alike(token_prefix& common, input_stream& player, input_stream& answer)
{
    const std::size_t reach = std::min(player.available(), answer.available());
    std::size_t count = 0;
    while (count != reach && player.begin()[count] == answer.begin()[count] && !is_space(answer.begin()[count])) {
        ++count;
    }
    common.feed(answer.begin(), answer.begin() + count);
    player.consume(count);
    answer.consume(count);
}

void skip_token(input_stream& side)
{
    while (side.peek() >= 0 && !is_space(side.peek())) {
        side.take();
    }
}

// Passes over every pair of tokens, judging each when `Judge`; returns how many differ.
template <bool Judge>
std::size_t pass_over_pairs(input_stream& player, input_stream& answer, const token_settings& settings)
{
    std::size_t differences = 0;
    for (;;) {
        skip_space(player);
        skip_space(answer);
        if (player.peek() < 0 && answer.peek() < 0) {
            return differences;
        }
        if constexpr (Judge) {
            token_prefix common;
            feed_alike(common, player, answer);
            if (judge_token_pair(common, player, answer, settings).difference != token_difference::none) {
                ++differences;
            }
        } else {
            skip_token(player);
            skip_token(answer);
        }
    }
}

template <bool Judge>
void run_pairs(benchmark::State& state)
{
    static const real_pairs pairs = make_real_pairs();
    text_source player_source(pairs.output);
    text_source answer_source(pairs.answer);
    token_settings settings;
    settings.absolute = parse_tolerance("1e-6");
    for (auto _ : state) {
        player_source.rewind();
        answer_source.rewind();
        input_stream player(player_source);
        input_stream answer(answer_source);
        if (pass_over_pairs<Judge>(player, answer, settings) != 0) {
            state.SkipWithError("a pair was judged to differ");
            return;
        }
    }
    state.counters["MB"] = benchmark::Counter(static_cast<double>(player_source.size() + answer_source.size()) *
                                                  static_cast<double>(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

BENCHMARK(run_pairs<true>)->Name("real_numbers_9_and_6_decimals/judged")->Unit(benchmark::kMillisecond);
BENCHMARK(run_pairs<false>)->Name("real_numbers_9_and_6_decimals/passed_over")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
