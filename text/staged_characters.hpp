#pragma once

#include "input/input_stream.hpp"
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

// Which of sixteen bytes are compared and which end a line: bit i stands for byte i.
struct block_roles {
    unsigned compared;
    unsigned line_end;
};

inline constexpr std::size_t block_size = 16;

#if defined(__x86_64__)
template <role_ranges Ranges>
block_roles classify_block_sse2(const unsigned char* bytes)
{
    const __m128i block = load_sse2(bytes);
    block_roles roles{.compared = static_cast<unsigned>(_mm_movemask_epi8(compared_lanes_sse2<Ranges>(block))),
                      .line_end = 0};
    if constexpr (Ranges.newline == byte_role::line_end) {
        roles.line_end |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
    }
    if constexpr (Ranges.high_bytes == byte_role::line_end) {
        roles.line_end |= static_cast<unsigned>(_mm_movemask_epi8(block));
    }
    return roles;
}

// Both blocks of a pair in one 32-byte vector.
template <role_ranges Ranges>
[[gnu::target("avx2,bmi,bmi2,popcnt")]] block_roles classify_block_pair_avx2(const unsigned char* bytes)
{
    const __m256i blocks = load_avx2(bytes);
    block_roles roles{.compared = static_cast<unsigned>(_mm256_movemask_epi8(compared_lanes_avx2<Ranges>(blocks))),
                      .line_end = 0};
    if constexpr (Ranges.newline == byte_role::line_end) {
        roles.line_end |=
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(blocks, _mm256_set1_epi8('\n'))));
    }
    if constexpr (Ranges.high_bytes == byte_role::line_end) {
        roles.line_end |= static_cast<unsigned>(_mm256_movemask_epi8(blocks));
    }
    return roles;
}
#endif

#if defined(__aarch64__)
// Bit i for lane i of sixteen that is all ones: each lane keeps its own bit of a byte, and
// each half is summed across.
inline unsigned lane_bits_neon(uint8x16_t lanes)
{
    static constexpr std::uint8_t bit_of_lane[] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vandq_u8(lanes, vld1q_u8(bit_of_lane));
    return vaddv_u8(vget_low_u8(bits)) | static_cast<unsigned>(vaddv_u8(vget_high_u8(bits))) << 8U;
}

template <role_ranges Ranges>
block_roles classify_block_neon(const unsigned char* bytes)
{
    const uint8x16_t block = vld1q_u8(bytes);
    uint8x16_t line_ends = vdupq_n_u8(0);
    if constexpr (Ranges.newline == byte_role::line_end) {
        line_ends = vceqq_u8(block, vdupq_n_u8('\n'));
    }
    if constexpr (Ranges.high_bytes == byte_role::line_end) {
        line_ends = vorrq_u8(line_ends, vcgeq_u8(block, vdupq_n_u8(0x80)));
    }
    return {.compared = lane_bits_neon(compared_lanes_neon<Ranges>(block)), .line_end = lane_bits_neon(line_ends)};
}
#endif

template <role_ranges Ranges>
block_roles classify_block_plain(const unsigned char* bytes)
{
    block_roles roles{.compared = 0, .line_end = 0};
    for (std::size_t index = 0; index < block_size; ++index) {
        const byte_role role = Ranges.role_of(bytes[index]);
        roles.compared |= static_cast<unsigned>(role == byte_role::compared) << index;
        roles.line_end |= static_cast<unsigned>(role == byte_role::line_end) << index;
    }
    return roles;
}

// The roles of the sixteen bytes at `bytes` at one level.
template <kernel_level Level, role_ranges Ranges>
[[gnu::always_inline]] inline block_roles classify_block(const unsigned char* bytes)
{
    if constexpr (Level == kernel_level::plain) {
        return classify_block_plain<Ranges>(bytes);
#if defined(__x86_64__)
    } else if constexpr (Level == kernel_level::sse2 || Level == kernel_level::ssse3 || Level == kernel_level::avx2 ||
                         Level == kernel_level::avx512) {
        return classify_block_sse2<Ranges>(bytes);
#endif
#if defined(__aarch64__)
    } else if constexpr (Level == kernel_level::neon) {
        return classify_block_neon<Ranges>(bytes);
#endif
    } else {
        static_assert(Level == kernel_level::plain, "a level this architecture does not compile");
    }
}

// The roles of the 32 bytes at `bytes`, two blocks: bit i stands for byte i.
template <kernel_level Level, role_ranges Ranges>
[[gnu::always_inline]] inline block_roles classify_block_pair(const unsigned char* bytes)
{
    if constexpr (Level != kernel_level::avx2 && Level != kernel_level::avx512) {
        const block_roles first = classify_block<Level, Ranges>(bytes);
        const block_roles second = classify_block<Level, Ranges>(bytes + block_size);
        return {.compared = first.compared | second.compared << 16U,
                .line_end = first.line_end | second.line_end << 16U};
    } else {
#if defined(__x86_64__)
        return classify_block_pair_avx2<Ranges>(bytes);
#else
        static_assert(Level != kernel_level::avx2, "a level this architecture does not compile");
#endif
    }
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

using simd::compress_detail::gathers;

#if defined(__x86_64__)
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
    const auto first_count = static_cast<std::size_t>(std::popcount(first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), gathered);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + first_count), _mm_unpackhi_epi64(gathered, gathered));
    return first_count + static_cast<std::size_t>(std::popcount(second));
}
#endif

#if defined(__aarch64__)
// The same shape as append_shuffled, with NEON's table lookup as the byte shuffle.
inline std::size_t append_table_lookup(unsigned char* out, const unsigned char* block, unsigned compared)
{
    const unsigned first = compared & 0xFFU;
    const unsigned second = compared >> 8U;
    const uint8x16_t shuffle =
        vcombine_u8(vcreate_u8(gathers.first_half[first]), vcreate_u8(gathers.second_half[second]));
    const uint8x16_t gathered = vqtbl1q_u8(vld1q_u8(block), shuffle);
    const auto first_count = static_cast<std::size_t>(std::popcount(first));
    vst1_u8(out, vget_low_u8(gathered));
    vst1_u8(out + first_count, vget_high_u8(gathered));
    return first_count + static_cast<std::size_t>(std::popcount(second));
}
#endif

#if defined(__x86_64__)
// Gathers a pair of blocks with one 32-byte shuffle, which works on each block in its own
// lane. The four halves are stored where the ones before end, at offsets that popcounts give
// from the mask alone, so no store waits for a count read from a table.
[[gnu::target("avx2,bmi,bmi2,popcnt")]] inline std::size_t
append_pair_shuffled(unsigned char* out, const unsigned char* blocks, std::uint32_t compared)
{
    const __m128i first_shuffle = _mm_set_epi64x(static_cast<long long>(gathers.second_half[(compared >> 8U) & 0xFFU]),
                                                 static_cast<long long>(gathers.first_half[compared & 0xFFU]));
    const __m128i second_shuffle =
        _mm_set_epi64x(static_cast<long long>(gathers.second_half[compared >> 24U]),
                       static_cast<long long>(gathers.first_half[(compared >> 16U) & 0xFFU]));
    const __m256i gathered = _mm256_shuffle_epi8(
        load_avx2(blocks), _mm256_inserti128_si256(_mm256_castsi128_si256(first_shuffle), second_shuffle, 1));
    const __m128i first = _mm256_castsi256_si128(gathered);
    const __m128i second = _mm256_extracti128_si256(gathered, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(compared & 0xFFU)),
                     _mm_unpackhi_epi64(first, first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(compared & 0xFFFFU)), second);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(compared & 0xFFFFFFU)),
                     _mm_unpackhi_epi64(second, second));
    return static_cast<std::size_t>(std::popcount(compared));
}
#endif

// The block appender of one level.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t append_block(unsigned char* out, const unsigned char* block,
                                                       unsigned compared)
{
    if constexpr (Level == kernel_level::plain || Level == kernel_level::sse2) {
        return append_bit_by_bit(out, block, compared);
#if defined(__x86_64__)
    } else if constexpr (Level == kernel_level::ssse3 || Level == kernel_level::avx2 || Level == kernel_level::avx512) {
        return append_shuffled(out, block, compared);
#endif
#if defined(__aarch64__)
    } else if constexpr (Level == kernel_level::neon) {
        return append_table_lookup(out, block, compared);
#endif
    } else {
        static_assert(Level == kernel_level::plain, "a level this architecture does not compile");
    }
}

// Appends the compared bytes of the pair of blocks at `blocks` (bit i of `compared` for byte
// i); `out` needs 32 bytes of room whatever the count.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t append_block_pair(unsigned char* out, const unsigned char* blocks,
                                                            std::uint32_t compared)
{
    if constexpr (Level != kernel_level::avx2 && Level != kernel_level::avx512) {
        const std::size_t first = append_block<Level>(out, blocks, compared & 0xFFFFU);
        return first + append_block<Level>(out + first, blocks + block_size, compared >> 16U);
    } else {
#if defined(__x86_64__)
        return append_pair_shuffled(out, blocks, compared);
#else
        static_assert(Level != kernel_level::avx2, "a level this architecture does not compile");
#endif
    }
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
    // a line end is. Whole blocks go at once; a block with a line end, or with more compared
    // bytes than there is room for, goes byte by byte.
    template <kernel_level Level>
    [[gnu::always_inline]] void pack(input_stream& side, std::size_t limit)
    {
        // A local count: the byte stores could alias a member, which would put a store and a
        // reload of the count into every block.
        std::size_t count = count_;
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        bool stopped = false;
        // Four blocks a round while there is room for them, then two, then single blocks. The
        // vector levels gain from the fewer tests and branches a block; the plain one, whose
        // blocks cost far more than their round, loses to the longer loop and takes two.
        if constexpr (Level != kernel_level::plain) {
            while (static_cast<std::size_t>(end - position) >= 4 * block_size && limit - count >= 4 * block_size) {
                const block_roles first = classify_block_pair<Level, ranges>(position);
                const block_roles second = classify_block_pair<Level, ranges>(position + 2 * block_size);
                if ((first.line_end | second.line_end) != 0) {
                    break;
                }
                count += append_block_pair<Level>(characters_ + count, position, first.compared);
                count += append_block_pair<Level>(characters_ + count, position + 2 * block_size, second.compared);
                position += 4 * block_size;
            }
        }
        while (static_cast<std::size_t>(end - position) >= 2 * block_size && limit - count >= 2 * block_size) {
            const block_roles pair = classify_block_pair<Level, ranges>(position);
            if (pair.line_end != 0) {
                break;
            }
            count += append_block_pair<Level>(characters_ + count, position, pair.compared);
            position += 2 * block_size;
        }
        while (!stopped && static_cast<std::size_t>(end - position) >= block_size) {
            const block_roles block = classify_block<Level, ranges>(position);
            if (block.line_end == 0 && (block.compared == 0 || limit - count >= block_size)) {
                count += append_block<Level>(characters_ + count, position, block.compared);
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

    unsigned char characters_[capacity + block_size];
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    const unsigned char* origin_ = nullptr; // the side's next byte when the staged characters began
    bool staged_end_of_data_ = false;
};

} // namespace text_detail
