#pragma once

#include "input/input_stream.hpp"
#include "simd/block.hpp"
#include "simd/compress.hpp"
#include "text/in_step_scan.hpp"
#include "text/reading_rules.hpp"

#include "core/outcome.hpp"
#include "core/processor_features.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text_detail {

// Which of 64 bytes are compared and which end a line: bit i stands for byte i.
struct block_roles {
    std::uint64_t compared;
    std::uint64_t line_end;
};

// The roles of the 64 bytes at `bytes` at one level.
template <kernel_level Level, role_ranges Ranges>
[[gnu::always_inline]] inline block_roles classify_block(const unsigned char* bytes)
{
    constexpr line_end_bytes line_ends{.newline = Ranges.newline == byte_role::line_end,
                                       .high_bytes = Ranges.high_bytes == byte_role::line_end};
    const simd::block<Level> block(bytes);
    return {.compared = compared_lanes<Level, Ranges>(block).bits(),
            .line_end = line_end_bits<Level, line_ends>(block)};
}

// The characters that one side contributes to the coming comparison steps, taken ahead from
// its buffer and packed, so that the two sides can be compared many steps at a time however
// differently their passed-over bytes fall. A line end, or the end of the data, is staged as
// staged_line_end and is always the last character staged.
template <class Rule>
class staged_characters {
public:
    static constexpr std::size_t capacity = 4096;
    static constexpr unsigned char staged_line_end = 0x80; // no compared byte has the high bit

    // Stages at most `limit` characters (limit >= 1) in place of the present ones, with the
    // kernels of `Level`. Reads from the source only while nothing is staged, since the step
    // needs this side's character.
    template <kernel_level Level>
    [[gnu::always_inline]] void stage(input_stream& side, std::size_t limit)
    {
        count_ = 0;
        next_ = 0;
        staged_end_of_data_ = false;
        while (count_ == 0) {
            if (!side.fill()) {
                characters_[count_++] = staged_line_end;
                staged_end_of_data_ = true;
                return;
            }
            origin_ = side.begin();
            pack<Level>(side, std::min(limit, capacity));
        }
    }

    // Where the character `ahead` of the next one was taken from `side`, the stream it was
    // staged from. Walks the bytes again from where the staging began, which are still in the
    // side's buffer: a side is read from its source only while nothing is staged.
    [[nodiscard]] side_place place_of(std::size_t ahead, const input_stream& side) const
    {
        if (staged_end_of_data_) {
            return {.offset = side.offset(), .held = held_kind::ended};
        }
        const std::size_t index = next_ + ahead;
        std::size_t seen = 0;
        for (const unsigned char* position = origin_;; ++position) {
            const byte_role role = roles[*position];
            if (role == byte_role::passed_over) {
                continue;
            }
            if (seen == index) {
                return {.offset = side.offset_of(position),
                        .held = role == byte_role::compared ? held_kind::character : held_kind::line_end};
            }
            ++seen;
        }
    }

    [[nodiscard]] const unsigned char* next() const { return characters_ + next_; }
    [[nodiscard]] std::size_t remaining() const { return count_ - next_; }
    [[nodiscard]] bool ends_line() const { return characters_[count_ - 1] == staged_line_end; }
    void drop(std::size_t count) { next_ += count; }

private:
    static constexpr role_ranges ranges = ranges_of<Rule>();
    static_assert(ranges_describe_every_byte<Rule>(), "the block classification must agree with the rule");
    static constexpr byte_roles roles = roles_of<Rule>();

    // Packs from the buffered bytes until they are used up, `limit` characters are staged or
    // a line end is, 64 bytes at a time: a block's compared bytes are compressed into place,
    // cut at its first line end or at the limit; the bytes after the last whole block go one
    // at a time.
    template <kernel_level Level>
    [[gnu::always_inline]] void pack(input_stream& side, std::size_t limit)
    {
        // A local count: the byte stores could alias a member, which would put a store and a
        // reload of the count into every block.
        std::size_t count = count_;
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        bool stopped = false;
        pack_blocks_without_line_end<Level>(position, end, count, limit);
        while (!stopped && static_cast<std::size_t>(end - position) >= simd::block_bytes) {
            const block_roles block = classify_block<Level, ranges>(position);
            const std::uint64_t before_line_end = (block.line_end & (0 - block.line_end)) - 1U;
            const std::uint64_t kept = block.compared & before_line_end;
            // Compressed whole, into the room after the staged characters that any block has.
            const std::size_t kept_count = simd::compress_store<Level>(characters_ + count, position, kept);
            const std::size_t room = limit - count;
            if (kept_count >= room) {
                // The limit falls in this block: its first `room` compared bytes are the last staged.
                const std::uint64_t taken =
                    kept_count == room ? kept : simd::lowest_set_bits<Level>(kept, static_cast<unsigned>(room));
                count += room;
                position += taken == 0 ? 0 : 64 - std::countl_zero(taken);
                stopped = true;
            } else {
                count += kept_count;
                if (block.line_end != 0) {
                    characters_[count++] = staged_line_end;
                    position += std::countr_zero(block.line_end) + 1;
                    stopped = true;
                } else {
                    position += simd::block_bytes;
                }
            }
        }
        if (!stopped) {
            pack_bytes(position, end, count, limit);
        }
        count_ = count;
        side.consume_to(position);
    }

    // Compresses whole blocks with no line end while there is room for a whole one, so with no
    // test of the count, and stops before the first block that fails either. Where the compress
    // looks its shuffles up by the block's keep mask (SSSE3, AVX2), each block is classified
    // while the one before it is compressed: the lookups then do not wait on the
    // classification, and the last whole block is left to the caller. With AVX-512's compress
    // instruction there is no such wait, and the classification ahead measured slower.
    template <kernel_level Level>
    [[gnu::always_inline]] void pack_blocks_without_line_end(const unsigned char*& position, const unsigned char* end,
                                                             std::size_t& count, std::size_t limit)
    {
        constexpr kernel_level compress_level = simd::serving_level(Level, simd::compress_levels);
        if constexpr (compress_level == kernel_level::ssse3 || compress_level == kernel_level::avx2) {
            if (static_cast<std::size_t>(end - position) < 2 * simd::block_bytes) {
                return;
            }
            block_roles block = classify_block<Level, ranges>(position);
            while (block.line_end == 0 && static_cast<std::size_t>(end - position) >= 2 * simd::block_bytes &&
                   limit - count >= simd::block_bytes) {
                const block_roles following = classify_block<Level, ranges>(position + simd::block_bytes);
                count += simd::compress_store<Level>(characters_ + count, position, block.compared);
                position += simd::block_bytes;
                block = following;
            }
        } else {
            while (static_cast<std::size_t>(end - position) >= simd::block_bytes &&
                   limit - count >= simd::block_bytes) {
                const block_roles block = classify_block<Level, ranges>(position);
                if (block.line_end != 0) {
                    return;
                }
                count += simd::compress_store<Level>(characters_ + count, position, block.compared);
                position += simd::block_bytes;
            }
        }
    }

    // Packs the bytes from `position` to `end` one at a time; returns true, with `position`
    // just after the last byte taken, once `limit` characters or a line end are staged.
    bool pack_bytes(const unsigned char*& position, const unsigned char* end, std::size_t& count, std::size_t limit)
    {
        for (; position != end; ++position) {
            if (count == limit) {
                return true;
            }
            const byte_role role = roles[*position];
            if (role == byte_role::compared) {
                characters_[count++] = *position;
            } else if (role == byte_role::line_end) {
                characters_[count++] = staged_line_end;
                ++position;
                return true;
            }
        }
        return count == limit;
    }

    unsigned char characters_[capacity + simd::block_bytes]; // a compress may store a whole block
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    const unsigned char* origin_ = nullptr; // the side's next byte when the staged characters began
    bool staged_end_of_data_ = false;
};

} // namespace text_detail
