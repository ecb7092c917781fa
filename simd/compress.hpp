#pragma once

#include "simd/block.hpp"
#include "simd/levels.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Compressing a block: the bytes of 64 that a keep mask marks (bit i for byte i), stored in
// order. Each level that can do better than a byte at a time specialises this one step: a
// table of byte shuffles with SSSE3, AVX2 and NEON, the compress instruction of AVX-512 VBMI2.

namespace simd {

namespace compress_detail {

// For each 8-bit mask, the byte shuffles that gather to the front the bytes whose bits are set,
// from the first or from the second half of sixteen bytes, and the number of those bytes: a
// count from the table where the level has no population count instruction.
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

// Stores the kept bytes one by one; every byte is stored, and the count moves on past the kept
// ones only, so that no branch depends on the mask. Each eighth of the block has a count of its
// own, which starts where the eighths before end, so that the eighths' stores do not wait for
// one another.
inline std::size_t compress_bit_by_bit(unsigned char* out, const unsigned char* bytes, std::uint64_t keep)
{
    if (keep == ~std::uint64_t{0}) {
        std::memcpy(out, bytes, 64);
        return 64;
    }
    std::size_t eighth_start = 0;
    for (unsigned eighth = 0; eighth < 8; ++eighth) {
        const auto mask = static_cast<unsigned>((keep >> (8U * eighth)) & 0xFFU);
        std::size_t count = 0;
        for (unsigned index = 0; index < 8; ++index) {
            out[eighth_start + count] = bytes[(8 * eighth) + index];
            count += (mask >> index) & 1U;
        }
        eighth_start += gathers.count[mask];
    }
    return eighth_start;
}

// Where the kept bytes before byte 8 * eighth end: the stores of a block's eighths go there, at
// offsets the mask alone gives, so that no store waits for another.
inline std::size_t kept_before(std::uint64_t keep, unsigned eighth)
{
    return static_cast<std::size_t>(std::popcount(keep & ((std::uint64_t{1} << (8U * eighth)) - 1U)));
}

#if defined(__x86_64__)
// Sixteen bytes a shuffle; each half stored where the one before ends.
[[KERNEL_TARGET_SSSE3]] inline std::size_t compress_ssse3(unsigned char* out, const unsigned char* bytes,
                                                          std::uint64_t keep)
{
    std::size_t count = 0;
    for (unsigned sixteenth = 0; sixteenth < 4; ++sixteenth) {
        const unsigned first = (keep >> (16U * sixteenth)) & 0xFFU;
        const unsigned second = (keep >> (16U * sixteenth + 8U)) & 0xFFU;
        const __m128i shuffle = _mm_set_epi64x(static_cast<long long>(gathers.second_half[second]),
                                               static_cast<long long>(gathers.first_half[first]));
        const __m128i gathered = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + std::size_t{16} * sixteenth)), shuffle);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + count), gathered);
        count += gathers.count[first];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + count), _mm_unpackhi_epi64(gathered, gathered));
        count += gathers.count[second];
    }
    return count;
}

// 32 bytes gathered by one shuffle, which works on each half in its own lane.
[[KERNEL_TARGET_AVX2]] inline void compress_thirty_two_avx2(unsigned char* out, const unsigned char* bytes,
                                                            std::uint64_t keep, unsigned half)
{
    const auto eighth = [&](unsigned index) { return (keep >> (8U * (4 * half + index))) & 0xFFU; };
    const __m128i first_shuffle = _mm_set_epi64x(static_cast<long long>(gathers.second_half[eighth(1)]),
                                                 static_cast<long long>(gathers.first_half[eighth(0)]));
    const __m128i second_shuffle = _mm_set_epi64x(static_cast<long long>(gathers.second_half[eighth(3)]),
                                                  static_cast<long long>(gathers.first_half[eighth(2)]));
    const __m256i gathered =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + std::size_t{32} * half)),
                            _mm256_inserti128_si256(_mm256_castsi128_si256(first_shuffle), second_shuffle, 1));
    const __m128i first = _mm256_castsi256_si128(gathered);
    const __m128i second = _mm256_extracti128_si256(gathered, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept_before(keep, 4 * half)), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept_before(keep, 4 * half + 1)),
                     _mm_unpackhi_epi64(first, first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept_before(keep, 4 * half + 2)), second);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept_before(keep, 4 * half + 3)),
                     _mm_unpackhi_epi64(second, second));
}

[[KERNEL_TARGET_AVX2]] inline std::size_t compress_avx2(unsigned char* out, const unsigned char* bytes,
                                                        std::uint64_t keep)
{
    compress_thirty_two_avx2(out, bytes, keep, 0);
    compress_thirty_two_avx2(out, bytes, keep, 1);
    return static_cast<std::size_t>(std::popcount(keep));
}

// The compress into a register, then one store: the compress straight to memory is far slower
// on some processors.
[[KERNEL_TARGET_AVX512]] inline std::size_t compress_avx512(unsigned char* out, const unsigned char* bytes,
                                                            std::uint64_t keep)
{
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, _mm512_loadu_si512(bytes)));
    return static_cast<std::size_t>(std::popcount(keep));
}

[[KERNEL_TARGET_AVX512]] inline std::size_t compress_store_raised_avx512(unsigned char* out, const unsigned char* bytes,
                                                                         std::uint64_t keep, unsigned char floor)
{
    _mm512_storeu_si512(out, avx512_block(bytes, keep, floor).bytes);
    return static_cast<std::size_t>(std::popcount(keep));
}
#endif

#if defined(__aarch64__)
// The shape of the SSSE3 step, with NEON's table lookup as the byte shuffle.
inline std::size_t compress_neon(unsigned char* out, const unsigned char* bytes, std::uint64_t keep)
{
    for (unsigned sixteenth = 0; sixteenth < 4; ++sixteenth) {
        const unsigned first = (keep >> (16U * sixteenth)) & 0xFFU;
        const unsigned second = (keep >> (16U * sixteenth + 8U)) & 0xFFU;
        const uint8x16_t shuffle =
            vcombine_u8(vcreate_u8(gathers.first_half[first]), vcreate_u8(gathers.second_half[second]));
        const uint8x16_t gathered = vqtbl1q_u8(vld1q_u8(bytes + std::size_t{16} * sixteenth), shuffle);
        vst1_u8(out + kept_before(keep, 2 * sixteenth), vget_low_u8(gathered));
        vst1_u8(out + kept_before(keep, 2 * sixteenth + 1), vget_high_u8(gathered));
    }
    return static_cast<std::size_t>(std::popcount(keep));
}

#endif

} // namespace compress_detail

inline constexpr std::array compress_levels{kernel_level::plain, kernel_level::ssse3, kernel_level::avx2,
                                            kernel_level::avx512, kernel_level::neon};

// Stores the bytes of the 64 at `bytes` that `keep` marks at `out`, in order, and returns how
// many. It may store all 64 bytes, so `out` needs 64 bytes of room whatever the count.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t compress_store(unsigned char* out, const unsigned char* bytes,
                                                         std::uint64_t keep)
{
    using namespace compress_detail;
    constexpr kernel_level level = serving_level(Level, compress_levels);
#if defined(__x86_64__)
    if constexpr (level == kernel_level::avx512) {
        return compress_avx512(out, bytes, keep);
    } else if constexpr (level == kernel_level::avx2) {
        return compress_avx2(out, bytes, keep);
    } else if constexpr (level == kernel_level::ssse3) {
        return compress_ssse3(out, bytes, keep);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return compress_neon(out, bytes, keep);
    } else
#endif
    {
        return compress_bit_by_bit(out, bytes, keep);
    }
}

// The bytes of the 64 at `bytes` that `keep` marks, in order, each below `floor` raised to it, as
// a block whose lanes past them are zeros.
template <kernel_level Level>
[[gnu::always_inline]] inline block<Level> compress_raised(const unsigned char* bytes, std::uint64_t keep,
                                                           unsigned char floor)
{
#if defined(__x86_64__)
    if constexpr (serving_level(Level, compress_levels) == kernel_level::avx512) {
        return block<Level>(bytes, keep, floor);
    } else
#endif
    {
        alignas(block_bytes) std::array<unsigned char, block_bytes> kept{};
        const std::size_t count = compress_store<Level>(kept.data(), bytes, keep);
        for (std::size_t index = 0; index < count; ++index) {
            kept[index] = std::max(kept[index], floor);
        }
        std::fill(kept.begin() + static_cast<std::ptrdiff_t>(count), kept.end(), 0);
        return block<Level>(kept.data());
    }
}

// As compress_store, with each kept byte below `floor` stored as `floor`.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t compress_store_raised(unsigned char* out, const unsigned char* bytes,
                                                                std::uint64_t keep, unsigned char floor)
{
#if defined(__x86_64__)
    if constexpr (serving_level(Level, compress_levels) == kernel_level::avx512) {
        return compress_detail::compress_store_raised_avx512(out, bytes, keep, floor);
    } else
#endif
    {
        const std::size_t count = compress_store<Level>(out, bytes, keep);
        for (std::size_t index = 0; index < count; ++index) {
            out[index] = std::max(out[index], floor);
        }
        return count;
    }
}

// Whether a level has BMI2's bit deposit (pdep).
constexpr bool has_bit_deposit(kernel_level level)
{
    return level == kernel_level::avx2 || level == kernel_level::avx512;
}

#if defined(__x86_64__)
// The bits of `value` moved to the places of the set bits of `mask`, lowest first (pdep).
[[KERNEL_TARGET_AVX2]] inline std::uint64_t deposit_bits(std::uint64_t value, std::uint64_t mask)
{
    return _pdep_u64(value, mask);
}
#endif

// The lowest `count` set bits of `mask`, which has more than `count`.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t lowest_set_bits(std::uint64_t mask, unsigned count)
{
#if defined(__x86_64__)
    if constexpr (has_bit_deposit(Level)) {
        return deposit_bits((std::uint64_t{1} << count) - 1U, mask);
    } else
#endif
    {
        std::uint64_t kept = 0;
        for (unsigned index = 0; index < count; ++index) {
            kept |= mask & (0 - mask);
            mask &= mask - 1U;
        }
        return kept;
    }
}

// The place of the set bit of `mask` that `rank` set bits precede (rank < popcount(mask)):
// where a compressed block's byte `rank` came from.
template <kernel_level Level>
[[gnu::always_inline]] inline unsigned ranked_bit(std::uint64_t mask, unsigned rank)
{
#if defined(__x86_64__)
    if constexpr (has_bit_deposit(Level)) {
        return static_cast<unsigned>(std::countr_zero(deposit_bits(std::uint64_t{1} << rank, mask)));
    } else
#endif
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
}

} // namespace simd
