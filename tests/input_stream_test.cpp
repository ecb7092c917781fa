#include "input/input_stream.hpp"
#include "support/memory_source.hpp"

#include <gtest/gtest.h>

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
