// Each level's classification of a block's bytes by a text rule's roles against the plain one, on
// this processor without an emulator (a source of text_kernels_test).
#include "support/aligned_bytes.hpp"
#include "support/each_kernel_level.hpp"
#include "support/text_kernel_bytes.hpp"
#include "text/comparison.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using text_detail::role_ranges;

template <kernel_level Level, role_ranges Ranges>
void expect_block_roles_as_plain(const unsigned char* bytes, const char* name)
{
    const text_detail::block_roles plain = text_detail::classify_block<kernel_level::plain, Ranges>(bytes);
    const text_detail::block_roles level = text_detail::classify_block<Level, Ranges>(bytes);
    ASSERT_EQ(level.compared, plain.compared) << name;
    ASSERT_EQ(level.line_end, plain.line_end) << name;
}

// The plain classification against the rule's own byte table for every byte value at every
// place of a block, and every level against the plain one on those and on random blocks.
TEST(BlockClassification, GivesEveryByteItsRuleRoleAtEveryLevel)
{
    std::mt19937 random(11);
    for_each_rule([&](auto rule, const char* name) {
        constexpr role_ranges ranges = text_detail::ranges_of<typename decltype(rule)::type>();
        for (unsigned value = 0; value < 256; ++value) {
            for (std::size_t at = 0; at < simd::block_bytes; ++at) {
                std::vector<unsigned char> bytes(simd::block_bytes, '!');
                bytes[at] = static_cast<unsigned char>(value);
                const aligned_bytes block(bytes, at);
                const text_detail::block_roles plain =
                    text_detail::classify_block<kernel_level::plain, ranges>(block.data());
                const std::uint64_t bit = std::uint64_t{1} << at;
                ASSERT_EQ((plain.compared & bit) != 0, ranges.role_of(value) == byte_role::compared) << name << value;
                ASSERT_EQ((plain.line_end & bit) != 0, ranges.role_of(value) == byte_role::line_end) << name << value;
                ASSERT_EQ(plain.compared & ~bit, ranges.role_of('!') == byte_role::compared ? ~bit : 0) << name;
                at_each_level([&](auto level) {
                    expect_block_roles_as_plain<decltype(level)::value, ranges>(block.data(), name);
                });
            }
        }
        for (int trial = 0; trial < 2000; ++trial) {
            const aligned_bytes block(random_edge_bytes(random, simd::block_bytes), random() % 64);
            at_each_level(
                [&](auto level) { expect_block_roles_as_plain<decltype(level)::value, ranges>(block.data(), name); });
        }
    });
}

} // namespace
