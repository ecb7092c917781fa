#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_text_scan.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The per-level pieces of the token rules' pass over tokens spaced otherwise: the bytes of a
// block of 64 that a mask keeps, written together, and the bit operations that carry a mask of
// the block into the kept bytes' order and an index of the kept bytes back to the block.

namespace token_detail {

// Room that a compress of 64 bytes needs: each group of eight is stored whole.
inline constexpr std::size_t compressed_capacity = 64 + 8;

// For each mask of eight bits, the indices of its set bits in order, then 0x80, which a shuffle
// turns into a zero byte.
constexpr std::array<std::array<unsigned char, 8>, 256> make_kept_indices()
{
    std::array<std::array<unsigned char, 8>, 256> table{};
    for (unsigned mask = 0; mask != 256; ++mask) {
        unsigned count = 0;
        for (unsigned bit = 0; bit != 8; ++bit) {
            if ((mask >> bit & 1U) != 0) {
                table[mask][count++] = static_cast<unsigned char>(bit);
            }
        }
        for (; count != 8; ++count) {
            table[mask][count] = 0x80;
        }
    }
    return table;
}

inline constexpr std::array<std::array<unsigned char, 8>, 256> kept_indices = make_kept_indices();

// The bits of `value` where `mask` has its set bits, gathered into the lowest places in order.
inline std::uint64_t extract_bits_plain(std::uint64_t value, std::uint64_t mask)
{
    std::uint64_t gathered = 0;
    for (std::uint64_t chosen = value & mask; chosen != 0; chosen &= chosen - 1) {
        const std::uint64_t lowest = chosen & (0 - chosen);
        gathered |= std::uint64_t{1} << std::popcount(mask & (lowest - 1));
    }
    return gathered;
}

// The place of the set bit of `mask` that `rank` set bits precede (rank < popcount(mask)).
inline unsigned ranked_bit_plain(std::uint64_t mask, unsigned rank)
{
    unsigned place = 0;
    for (unsigned width = 32; width != 0; width /= 2) {
        const std::uint64_t low = mask & ((std::uint64_t{1} << width) - 1);
        const auto below = static_cast<unsigned>(std::popcount(low));
        if (rank >= below) {
            rank -= below;
            mask >>= width;
            place += width;
        } else {
            mask = low;
        }
    }
    return place;
}

// Writes the bytes of the 64 at `bytes` whose bits `keep` sets, in order, at `out`, which has
// room for compressed_capacity.
inline void compress_bytes_plain(const unsigned char* bytes, std::uint64_t keep, unsigned char* out)
{
    std::size_t count = 0;
    for (unsigned index = 0; index != 64; ++index) {
        out[count] = bytes[index];
        count += keep >> index & 1U;
    }
}

#if defined(__x86_64__)
[[gnu::target("ssse3")]] inline void compress_bytes_ssse3(const unsigned char* bytes, std::uint64_t keep,
                                                          unsigned char* out)
{
    std::size_t count = 0;
    for (unsigned group = 0; group != 8; ++group) {
        const unsigned mask = keep >> (8 * group) & 0xFFU;
        const __m128i group_bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + std::size_t{8} * group));
        const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kept_indices[mask].data()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + count), _mm_shuffle_epi8(group_bytes, indices));
        count += static_cast<unsigned>(std::popcount(mask));
    }
}

[[gnu::target("bmi2")]] inline std::uint64_t extract_bits_bmi2(std::uint64_t value, std::uint64_t mask)
{
    return _pext_u64(value, mask);
}

[[gnu::target("bmi,bmi2")]] inline unsigned ranked_bit_bmi2(std::uint64_t mask, unsigned rank)
{
    return static_cast<unsigned>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << rank, mask)));
}
#endif

#if defined(__aarch64__)
inline void compress_bytes_neon(const unsigned char* bytes, std::uint64_t keep, unsigned char* out)
{
    std::size_t count = 0;
    for (unsigned group = 0; group != 8; ++group) {
        const unsigned mask = keep >> (8 * group) & 0xFFU;
        const uint8x8_t kept = vtbl1_u8(vld1_u8(bytes + std::size_t{8} * group), vld1_u8(kept_indices[mask].data()));
        vst1_u8(out + count, kept);
        count += static_cast<unsigned>(std::popcount(mask));
    }
}
#endif

template <kernel_level Level>
inline void compress_bytes(const unsigned char* bytes, std::uint64_t keep, unsigned char* out)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::ssse3 || Level == kernel_level::avx2) {
        compress_bytes_ssse3(bytes, keep, out);
    } else
#elif defined(__aarch64__)
    if constexpr (Level == kernel_level::neon) {
        compress_bytes_neon(bytes, keep, out);
    } else
#endif
    {
        compress_bytes_plain(bytes, keep, out);
    }
}

template <kernel_level Level>
inline std::uint64_t extract_bits(std::uint64_t value, std::uint64_t mask)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::avx2) {
        return extract_bits_bmi2(value, mask);
    } else
#endif
    {
        return extract_bits_plain(value, mask);
    }
}

template <kernel_level Level>
inline unsigned ranked_bit(std::uint64_t mask, unsigned rank)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::avx2) {
        return ranked_bit_bmi2(mask, rank);
    } else
#endif
    {
        return ranked_bit_plain(mask, rank);
    }
}

} // namespace token_detail
