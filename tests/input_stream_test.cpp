#include "input/input_file.hpp"
#include "input/input_stream.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::string drain(input_stream& stream)
{
    std::string bytes;
    for (int byte = stream.take(); byte >= 0; byte = stream.take()) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

TEST(InputStream, DeliversEveryByteOnceWhateverTheBlocksAndBuffer)
{
    std::string data;
    for (int i = 0; i < 1000; ++i) {
        data.push_back(static_cast<char>(i * 7 % 256));
    }
    for (const auto& layout : block_layouts()) {
        for (const std::size_t capacity : {1U, 5U, 64U, 4096U}) {
            memory_source source(data, layout);
            input_stream stream(source, capacity);
            EXPECT_EQ(drain(stream), data) << describe_layout(layout) << ", buffer " << capacity;
            EXPECT_TRUE(stream.ended());
        }
    }
}

TEST(InputStream, EndIndicatorComesOnOnlyWhenAReadMeetsTheEnd)
{
    memory_source source("ab", {2});
    input_stream stream(source);
    EXPECT_EQ(stream.take(), 'a');
    EXPECT_EQ(stream.take(), 'b');
    EXPECT_FALSE(stream.ended()) << "the last byte was taken, but no read has met the end yet";
    EXPECT_EQ(stream.peek(), -1);
    EXPECT_TRUE(stream.ended());
}

TEST(InputStream, NeverAsksAFinishedSourceAgain)
{
    memory_source source("x", {});
    input_stream stream(source);
    drain(stream);
    EXPECT_EQ(stream.take(), -1);
    EXPECT_FALSE(stream.fill());
    EXPECT_EQ(source.reads_at_end(), 1U);
}

TEST(InputStream, ReadsOnlyWhenTheBufferIsEmpty)
{
    memory_source source("abcdef", {1});
    input_stream stream(source);
    EXPECT_EQ(stream.peek(), 'a');
    EXPECT_EQ(stream.peek(), 'a');
    EXPECT_EQ(source.consumed(), 1U) << "a delivered byte must be served without waiting for more";
    stream.consume(1);
    EXPECT_EQ(source.consumed(), 1U);
    EXPECT_EQ(stream.take(), 'b');
    EXPECT_EQ(source.consumed(), 2U);
}

// The vector counts keep a byte per lane in two counters that take 64-byte blocks in turn, summed
// every 63 pairs of blocks at SSE2 and NEON and every 127 at AVX2, before a lane could wrap: long
// runs of line ends, and other bytes between them, at lengths on both sides of each summing
// point, at every kernel level.
TEST(CountNewlines, CountsEveryLineEndOfLongRuns)
{
    constexpr std::size_t pair = 128;
    constexpr std::size_t narrow = pair * 63;
    constexpr std::size_t wide = pair * 127;
    at_every_kernel_level([&](kernel_level level) {
        for (const std::size_t length :
             {std::size_t{0}, std::size_t{63}, std::size_t{64}, pair - 1, pair, pair + 1, narrow - 1, narrow,
              narrow + 1, narrow * 2 + 17, wide - 1, wide, wide + 1, wide * 3 + 129}) {
            const std::vector<unsigned char> newlines(length, '\n');
            EXPECT_EQ(count_newlines(newlines.data(), length), length) << length << " line ends, " << name_of(level);
            std::vector<unsigned char> every_third(length, 'x');
            std::uint64_t expected = 0;
            for (std::size_t index = 0; index < length; index += 3) {
                every_third[index] = '\n';
                ++expected;
            }
            EXPECT_EQ(count_newlines(every_third.data(), length), expected)
                << length << " bytes, every third a line end, " << name_of(level);
        }
    });
}

#if defined(__SANITIZE_ADDRESS__)
// Fast paths load whole words and vectors; one that looks past the data it was handed must fail
// under the sanitizer instead of quietly reading what an earlier block left in the buffer.
TEST(InputStreamDeathTest, BytesPastTheDataArePoisonedUnderAddressSanitizer)
{
    memory_source source("abc", {});
    input_stream stream(source, 64);
    ASSERT_TRUE(stream.fill());
    EXPECT_EQ(*stream.begin(), 'a');
    EXPECT_DEATH(static_cast<void>(*static_cast<const volatile unsigned char*>(stream.end())), "use-after-poison");
}
#endif

} // namespace
