#pragma once

#include "input/input_stream.hpp"
#include "text/reading_rules.hpp"

#include "core/outcome.hpp"
#include "core/processor_features.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <tmmintrin.h>
#endif

namespace text_detail {

// The roles of a rule's bytes as ranges, so that sixteen bytes can be classified at once:
// the compared bytes are one range of 0x00-0x7F (newline left out), newline and the bytes
// 0x80-0xFF have one role each, and the rest of 0x00-0x7F is passed over.
struct role_ranges {
    unsigned char compared_first;
    unsigned char compared_last;
    byte_role newline;
    byte_role high_bytes;

    [[nodiscard]] constexpr byte_role role_of(std::size_t byte) const
    {
        if (byte == '\n') {
            return newline;
        }
        if (byte >= 0x80) {
            return high_bytes;
        }
        return byte >= compared_first && byte <= compared_last ? byte_role::compared : byte_role::passed_over;
    }
};

template <class Rule>
constexpr role_ranges ranges_of()
{
    constexpr byte_roles roles = roles_of<Rule>();
    role_ranges ranges{.compared_first = 0x7F, .compared_last = 0, .newline = roles['\n'], .high_bytes = roles[0x80]};
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        if (roles[byte] == byte_role::compared) {
            ranges.compared_first = std::min(ranges.compared_first, static_cast<unsigned char>(byte));
            ranges.compared_last = std::max(ranges.compared_last, static_cast<unsigned char>(byte));
        }
    }
    return ranges;
}

template <class Rule>
constexpr bool ranges_describe_every_byte()
{
    constexpr byte_roles roles = roles_of<Rule>();
    constexpr role_ranges ranges = ranges_of<Rule>();
    for (std::size_t byte = 0; byte < roles.size(); ++byte) {
        if (ranges.role_of(byte) != roles[byte]) {
            return false;
        }
    }
    return true;
}

// Which of sixteen bytes are compared and which end a line: bit i stands for byte i.
struct block_roles {
    unsigned compared;
    unsigned line_end;
};

inline constexpr std::size_t block_size = 16;

#if defined(__SSE2__)
// The lanes of a block that hold compared bytes, all ones each.
template <role_ranges Ranges>
__m128i compared_lanes(__m128i block)
{
    static_assert(Ranges.compared_first <= Ranges.compared_last, "a rule compares at least one byte value");
    constexpr bool newline_in_range = Ranges.compared_first <= '\n' && '\n' <= Ranges.compared_last;
    // One signed comparison tests the range: the shift puts compared_first at -128.
    const __m128i shifted = _mm_add_epi8(block, _mm_set1_epi8(static_cast<char>(0x80 - Ranges.compared_first)));
    constexpr int range_end = -128 + (Ranges.compared_last - Ranges.compared_first) + 1;
    const __m128i compared = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(range_end)));
    if constexpr (newline_in_range) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')), compared);
    }
    return compared;
}
#endif

template <role_ranges Ranges>
block_roles classify_block(const unsigned char* bytes)
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i compared = compared_lanes<Ranges>(block);
    const __m128i newline = _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'));
    block_roles roles{.compared = static_cast<unsigned>(_mm_movemask_epi8(compared)), .line_end = 0};
    if constexpr (Ranges.newline == byte_role::line_end) {
        roles.line_end |= static_cast<unsigned>(_mm_movemask_epi8(newline));
    }
    if constexpr (Ranges.high_bytes == byte_role::line_end) {
        roles.line_end |= static_cast<unsigned>(_mm_movemask_epi8(block));
    }
    return roles;
#else
    block_roles roles{.compared = 0, .line_end = 0};
    for (std::size_t index = 0; index < block_size; ++index) {
        const byte_role role = Ranges.role_of(bytes[index]);
        roles.compared |= static_cast<unsigned>(role == byte_role::compared) << index;
        roles.line_end |= static_cast<unsigned>(role == byte_role::line_end) << index;
    }
    return roles;
#endif
}

// Whether every byte that can stand in a stretch without a line end is compared, so that the
// stretch takes one step a byte.
constexpr bool every_byte_compared_or_line_end(const role_ranges& ranges)
{
    return ranges.newline == byte_role::line_end && ranges.high_bytes == byte_role::line_end &&
           ranges.compared_first == 0 && ranges.compared_last == 0x7F;
}

// How many of the `length` bytes at `bytes` are compared: the few that a vector scan leaves
// over, or a whole stretch where there is none.
template <role_ranges Ranges>
std::uint64_t count_compared(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t count = 0;
    for (std::size_t index = 0; index < length; ++index) {
        count += Ranges.role_of(bytes[index]) == byte_role::compared ? 1U : 0U;
    }
    return count;
}

// Block appenders: each stores the compared bytes of a block (bit i of `compared` for byte
// i) at `out`, in order, and returns how many. They may write all sixteen bytes, so `out`
// needs sixteen bytes of room whatever the count.
inline std::size_t append_bit_by_bit(unsigned char* out, const unsigned char* block, unsigned compared)
{
    if (compared == 0xFFFFU) {
        std::memcpy(out, block, block_size);
        return block_size;
    }
    std::size_t count = 0;
    for (std::size_t index = 0; index < block_size; ++index) {
        out[count] = block[index];
        count += (compared >> index) & 1U;
    }
    return count;
}

#if defined(__SSE2__)
// For each 8-bit mask, the byte shuffles that gather to the front the bytes whose bits are
// set, from the first or from the second half of a block, and the number of those bytes.
struct half_block_gathers {
    std::array<std::uint64_t, 256> first_half;
    std::array<std::uint64_t, 256> second_half;
    std::array<std::uint8_t, 256> count;
};

constexpr half_block_gathers make_half_block_gathers()
{
    half_block_gathers made{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t shuffle = 0;
        unsigned count = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((mask >> bit) & 1U) {
                shuffle |= std::uint64_t{bit} << (8 * count++);
            }
        }
        made.first_half[mask] = shuffle;
        made.second_half[mask] = shuffle + 0x0808080808080808U;
        made.count[mask] = static_cast<std::uint8_t>(count);
    }
    return made;
}

inline constexpr half_block_gathers gathers = make_half_block_gathers();

// Gathers both halves of the block with one byte shuffle; the second half is stored where
// the first half's bytes end.
[[gnu::target("ssse3")]] inline std::size_t append_shuffled(unsigned char* out, const unsigned char* block,
                                                            unsigned compared)
{
    const unsigned first = compared & 0xFFU;
    const unsigned second = compared >> 8U;
    const __m128i shuffle = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&gathers.first_half[first]))),
                     reinterpret_cast<const double*>(&gathers.second_half[second])));
    const __m128i gathered = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), shuffle);
    const std::size_t first_count = gathers.count[first];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), gathered);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + first_count), _mm_unpackhi_epi64(gathered, gathered));
    return first_count + gathers.count[second];
}
#endif

// The characters that one side contributes to the coming comparison steps, taken ahead from
// its buffer and packed, so that the two sides can be compared many steps at a time however
// differently their passed-over bytes fall. A line end, or the end of the data, is staged as
// staged_line_end and is always the last character staged.
template <class Rule>
class staged_characters {
public:
    static constexpr std::size_t capacity = 4096;
    static constexpr unsigned char staged_line_end = 0x80; // no compared byte has the high bit

    // Stages at most `limit` characters (limit >= 1) in place of the present ones. Reads from
    // the source only while nothing is staged, since the step needs this side's character.
    void stage(input_stream& side, std::size_t limit)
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
            pack(side, std::min(limit, capacity));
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
    // a line end is. Whole blocks go at once; a block with a line end, or with more compared
    // bytes than there is room for, goes byte by byte.
    template <class AppendBlock>
    [[gnu::always_inline]] void pack_with(input_stream& side, std::size_t limit, AppendBlock append_block)
    {
        // A local count: the byte stores could alias a member, which would put a store and a
        // reload of the count into every block.
        std::size_t count = count_;
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        bool stopped = false;
        // Two blocks a round while there is room for both, then single blocks.
        while (static_cast<std::size_t>(end - position) >= 2 * block_size && limit - count >= 2 * block_size) {
            const block_roles first = classify_block<ranges>(position);
            const block_roles second = classify_block<ranges>(position + block_size);
            if ((first.line_end | second.line_end) != 0) {
                break;
            }
            count += append_block(characters_ + count, position, first.compared);
            count += append_block(characters_ + count, position + block_size, second.compared);
            position += 2 * block_size;
        }
        while (!stopped && static_cast<std::size_t>(end - position) >= block_size) {
            const block_roles block = classify_block<ranges>(position);
            if (block.line_end == 0 && (block.compared == 0 || limit - count >= block_size)) {
                count += append_block(characters_ + count, position, block.compared);
                position += block_size;
            } else {
                stopped = pack_bytes(position, position + block_size, count, limit);
            }
        }
        if (!stopped) {
            pack_bytes(position, end, count, limit);
        }
        count_ = count;
        side.consume_to(position);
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

    void pack(input_stream& side, std::size_t limit)
    {
#if defined(__SSE2__)
        if (const kernel_level level = chosen_kernel_level();
            level == kernel_level::ssse3 || level == kernel_level::avx2) {
            pack_shuffled(side, limit);
            return;
        }
#endif
        pack_with(side, limit, append_bit_by_bit);
    }

#if defined(__SSE2__)
    [[gnu::target("ssse3")]] void pack_shuffled(input_stream& side, std::size_t limit)
    {
        pack_with(side, limit, append_shuffled);
    }
#endif

    unsigned char characters_[capacity + block_size];
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    const unsigned char* origin_ = nullptr; // the side's next byte when the staged characters began
    bool staged_end_of_data_ = false;
};

} // namespace text_detail
