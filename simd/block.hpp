#pragma once

#include "simd/levels.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Blocks of 64 bytes in the registers of a kernel level, with the few operations the kernels
// are written in. Each test of a block's bytes gives `lanes`, one flag a byte, which combine with
// | & and and_not and become a mask as bits(): bit i for byte i; all() tells whether every flag is
// set without making the mask, for a loop that goes on while it is. shifted_in(lanes, before)
// moves each flag one lane up, lane 0 taking the last lane of `before`, the block before: what
// each byte's predecessor was, from tests made once a block. A range is [low, low + count)
// with count at most 128. The operations are the same at every level, so a kernel is written
// once; block<Level> is the block of the widest level below Level that has one of its own.

namespace simd {

inline constexpr std::size_t block_bytes = 64;

// Four stretches of 16 bytes, each from its own place, that a block holds side by side: bytes
// 0-15 from the first, 16-31 from the second, and so on.
struct quarters {
    std::array<const unsigned char*, 4> at;
};

// A lookup of sixteen entries, one for each value of a nibble, repeated across a block's bytes
// so that each level loads the lanes its byte shuffle indexes.
struct nibble_table {
    alignas(block_bytes) std::array<unsigned char, block_bytes> entries;

    static constexpr nibble_table repeated(const std::array<unsigned char, 16>& sixteen)
    {
        nibble_table table{};
        for (std::size_t index = 0; index < block_bytes; ++index) {
            table.entries[index] = sixteen[index % sixteen.size()];
        }
        return table;
    }
};

// ---- Plain C++: the bytes as eight words, tested a word at a time where a word's arithmetic can.

namespace plain_detail {

inline constexpr std::uint64_t low_bits = 0x0101010101010101U;
inline constexpr std::uint64_t high_bits = 0x8080808080808080U;

// The high bit of each byte of `word` that is not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t word)
{
    return (((word & ~high_bits) + ~high_bits) | word) & high_bits;
}

// One bit for each byte's high bit, byte i's in bit i.
constexpr std::uint64_t high_bits_gathered(std::uint64_t word)
{
    return ((word & high_bits) >> 7U) * 0x0102040810204080U >> 56U;
}

} // namespace plain_detail

// A test's flags as the high bit of each byte of the eight words, gathered into a mask only by
// bits(): the gather is a multiply a word, which a test combined with others pays once.
struct plain_lanes {
    std::array<std::uint64_t, 8> high;

    [[nodiscard]] std::uint64_t bits() const
    {
        std::uint64_t mask = 0;
        for (std::size_t word = 0; word < high.size(); ++word) {
            mask |= plain_detail::high_bits_gathered(high[word]) << (8U * word);
        }
        return mask;
    }
    [[nodiscard]] bool all() const
    {
        std::uint64_t every = plain_detail::high_bits;
        for (const std::uint64_t word : high) {
            every &= word;
        }
        return every == plain_detail::high_bits;
    }
    template <class Operation>
    static plain_lanes each(const plain_lanes& left, const plain_lanes& right, Operation operation)
    {
        plain_lanes result{};
        for (std::size_t word = 0; word < result.high.size(); ++word) {
            result.high[word] = operation(left.high[word], right.high[word]);
        }
        return result;
    }
    friend plain_lanes operator|(const plain_lanes& left, const plain_lanes& right)
    {
        return each(left, right, [](std::uint64_t l, std::uint64_t r) { return l | r; });
    }
    friend plain_lanes operator&(const plain_lanes& left, const plain_lanes& right)
    {
        return each(left, right, [](std::uint64_t l, std::uint64_t r) { return l & r; });
    }
    friend plain_lanes and_not(const plain_lanes& left, const plain_lanes& right)
    {
        return each(left, right, [](std::uint64_t l, std::uint64_t r) { return l & ~r; });
    }
    friend plain_lanes shifted_in(const plain_lanes& lanes, const plain_lanes& before)
    {
        plain_lanes result{};
        std::uint64_t carried = before.high.back() >> 56U;
        for (std::size_t word = 0; word < result.high.size(); ++word) {
            result.high[word] = (lanes.high[word] << 8U) | carried;
            carried = lanes.high[word] >> 56U;
        }
        return result;
    }
};

struct plain_block {
    using lanes = plain_lanes;
    std::array<std::uint64_t, 8> words{};

    // A word at a time, so that each goes straight to a register: one copy of the 64 bytes is
    // made through the stack and read back a word at a time.
    explicit plain_block(const unsigned char* at)
    {
        for (std::size_t word = 0; word < words.size(); ++word) {
            std::memcpy(&words[word], at + 8 * word, sizeof(std::uint64_t));
        }
    }
    explicit plain_block(const quarters& from)
    {
        for (std::size_t word = 0; word < words.size(); ++word) {
            std::memcpy(&words[word], from.at[word / 2] + 8 * (word % 2), sizeof(std::uint64_t));
        }
    }

    [[nodiscard]] lanes equal(unsigned char byte) const { return zero_bytes(plain_detail::low_bits * byte); }
    [[nodiscard]] lanes equal(const plain_block& other) const { return xor_equal(other, 0); }
    // Where a byte of this block and the other's differ by `value` in their bits.
    [[nodiscard]] lanes xor_equal(const plain_block& other, unsigned char value) const
    {
        lanes result{};
        for (std::size_t word = 0; word < words.size(); ++word) {
            result.high[word] =
                ~plain_detail::nonzero_bytes(words[word] ^ other.words[word] ^ (plain_detail::low_bits * value)) &
                plain_detail::high_bits;
        }
        return result;
    }
    // Each byte moved by `low` without carries between bytes, then below `count`: a byte under
    // 0x80 plus 0x80 - count reaches the high bit exactly when it is count or more. Where `low`
    // is a multiple of the power of two that holds `count` (the digits), an exclusive or moves
    // the range to the bottom and leaves every other byte at that power or above; else a
    // subtraction without borrows does.
    [[nodiscard]] lanes in_range(unsigned char low, unsigned char count) const
    {
        using namespace plain_detail;
        const std::uint64_t lows = low_bits * low;
        const std::uint64_t count_complements = low_bits * static_cast<unsigned char>(0x80 - count);
        const bool aligned = (low & (std::bit_ceil(unsigned{count}) - 1U)) == 0;
        lanes result{};
        for (std::size_t word = 0; word < words.size(); ++word) {
            const std::uint64_t moved =
                aligned ? words[word] ^ lows
                        : ((words[word] | high_bits) - (lows & ~high_bits)) ^ ((words[word] ^ ~lows) & high_bits);
            result.high[word] = ~(((moved & ~high_bits) + count_complements) | moved) & high_bits;
        }
        return result;
    }
    [[nodiscard]] lanes high() const
    {
        lanes result{};
        for (std::size_t word = 0; word < words.size(); ++word) {
            result.high[word] = words[word] & plain_detail::high_bits;
        }
        return result;
    }

private:
    [[nodiscard]] lanes zero_bytes(std::uint64_t pattern) const
    {
        lanes result{};
        for (std::size_t word = 0; word < words.size(); ++word) {
            result.high[word] = ~plain_detail::nonzero_bytes(words[word] ^ pattern) & plain_detail::high_bits;
        }
        return result;
    }
};

// Counts the lanes set in many rounds: the high bits of each word, moved to the bottom of their
// bytes and summed into the top byte by one multiply, since this level's instructions may have
// no population count.
class plain_counter {
public:
    using lanes = plain_lanes;
    static constexpr unsigned adds_before_take = std::numeric_limits<unsigned>::max();

    void add(const lanes& counted)
    {
        for (const std::uint64_t word : counted.high) {
            count_ += (word >> 7U) * plain_detail::low_bits >> 56U;
        }
    }
    std::uint64_t take()
    {
        const std::uint64_t count = count_;
        count_ = 0;
        return count;
    }

private:
    std::uint64_t count_ = 0;
};

#if defined(__x86_64__)
// ---- SSE2, which every x86-64 processor has: four vectors of sixteen bytes.

struct sse2_lanes {
    __m128i parts[4];

    [[nodiscard]] std::uint64_t bits() const
    {
        std::uint64_t mask = 0;
        for (unsigned part = 0; part < 4; ++part) {
            mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(parts[part]))} << (16U * part);
        }
        return mask;
    }
    [[nodiscard]] bool all() const
    {
        const __m128i every = _mm_and_si128(_mm_and_si128(parts[0], parts[1]), _mm_and_si128(parts[2], parts[3]));
        return _mm_movemask_epi8(every) == 0xFFFF;
    }
    template <class Operation>
    static sse2_lanes each(const sse2_lanes& left, const sse2_lanes& right, Operation operation)
    {
        return {{operation(left.parts[0], right.parts[0]), operation(left.parts[1], right.parts[1]),
                 operation(left.parts[2], right.parts[2]), operation(left.parts[3], right.parts[3])}};
    }
    friend sse2_lanes operator|(const sse2_lanes& left, const sse2_lanes& right)
    {
        return each(left, right, [](__m128i l, __m128i r) { return _mm_or_si128(l, r); });
    }
    friend sse2_lanes operator&(const sse2_lanes& left, const sse2_lanes& right)
    {
        return each(left, right, [](__m128i l, __m128i r) { return _mm_and_si128(l, r); });
    }
    friend sse2_lanes and_not(const sse2_lanes& left, const sse2_lanes& right)
    {
        return each(left, right, [](__m128i l, __m128i r) { return _mm_andnot_si128(r, l); });
    }
    // SSE2 has no byte alignment across two vectors: two byte shifts and an or make one.
    friend sse2_lanes shifted_in(const sse2_lanes& lanes, const sse2_lanes& before)
    {
        const auto joined = [](__m128i part, __m128i previous) {
            return _mm_or_si128(_mm_slli_si128(part, 1), _mm_srli_si128(previous, 15));
        };
        return {{joined(lanes.parts[0], before.parts[3]), joined(lanes.parts[1], lanes.parts[0]),
                 joined(lanes.parts[2], lanes.parts[1]), joined(lanes.parts[3], lanes.parts[2])}};
    }
};

struct sse2_block {
    using lanes = sse2_lanes;
    __m128i parts[4];

    explicit sse2_block(const unsigned char* at)
        : parts{_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48))}
    {
    }
    explicit sse2_block(const quarters& from)
        : parts{_mm_loadu_si128(reinterpret_cast<const __m128i*>(from.at[0])),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.at[1])),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.at[2])),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.at[3]))}
    {
    }

    template <class Operation>
    [[nodiscard]] lanes each(Operation operation) const
    {
        return {{operation(parts[0], 0), operation(parts[1], 1), operation(parts[2], 2), operation(parts[3], 3)}};
    }
    [[nodiscard]] lanes equal(unsigned char byte) const
    {
        const __m128i pattern = _mm_set1_epi8(static_cast<char>(byte));
        return each([&](__m128i part, unsigned) { return _mm_cmpeq_epi8(part, pattern); });
    }
    [[nodiscard]] lanes equal(const sse2_block& other) const
    {
        return each([&](__m128i part, unsigned index) { return _mm_cmpeq_epi8(part, other.parts[index]); });
    }
    [[nodiscard]] lanes xor_equal(const sse2_block& other, unsigned char value) const
    {
        const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
        return each([&](__m128i part, unsigned index) {
            return _mm_cmpeq_epi8(_mm_xor_si128(part, other.parts[index]), pattern);
        });
    }
    // One signed comparison tests the range: the shift puts `low` at -128.
    [[nodiscard]] lanes in_range(unsigned char low, unsigned char count) const
    {
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - low));
        const __m128i end = _mm_set1_epi8(static_cast<char>(-128 + count));
        return each([&](__m128i part, unsigned) { return _mm_cmplt_epi8(_mm_add_epi8(part, shift), end); });
    }
    [[nodiscard]] lanes high() const
    {
        return each([](__m128i part, unsigned) { return _mm_cmplt_epi8(part, _mm_setzero_si128()); });
    }
};

// Counts set lanes in byte lanes, all four vectors into one: an add raises a lane by at most 4.
class sse2_counter {
public:
    using lanes = sse2_lanes;
    static constexpr unsigned adds_before_take = 255 / 4;

    void add(const lanes& counted)
    {
        for (const __m128i& part : counted.parts) {
            lanes_ = _mm_sub_epi8(lanes_, part);
        }
    }
    std::uint64_t take()
    {
        const __m128i sums = _mm_sad_epu8(lanes_, _mm_setzero_si128());
        lanes_ = _mm_setzero_si128();
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }

private:
    __m128i lanes_ = _mm_setzero_si128();
};

// ---- AVX2: two vectors of 32 bytes.

struct avx2_lanes {
    __m256i parts[2];

    [[nodiscard, KERNEL_TARGET_AVX2]] std::uint64_t bits() const
    {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(parts[0]))} |
               std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(parts[1]))} << 32U;
    }
    [[nodiscard, KERNEL_TARGET_AVX2]] bool all() const
    {
        return _mm256_movemask_epi8(_mm256_and_si256(parts[0], parts[1])) == -1;
    }
    [[KERNEL_TARGET_AVX2]] friend avx2_lanes operator|(const avx2_lanes& left, const avx2_lanes& right)
    {
        return {{_mm256_or_si256(left.parts[0], right.parts[0]), _mm256_or_si256(left.parts[1], right.parts[1])}};
    }
    [[KERNEL_TARGET_AVX2]] friend avx2_lanes operator&(const avx2_lanes& left, const avx2_lanes& right)
    {
        return {{_mm256_and_si256(left.parts[0], right.parts[0]), _mm256_and_si256(left.parts[1], right.parts[1])}};
    }
    [[KERNEL_TARGET_AVX2]] friend avx2_lanes and_not(const avx2_lanes& left, const avx2_lanes& right)
    {
        return {
            {_mm256_andnot_si256(right.parts[0], left.parts[0]), _mm256_andnot_si256(right.parts[1], left.parts[1])}};
    }
    // The byte alignment works within 128-bit halves: each half is aligned with the half below
    // it, which the permute brings, the previous vector's upper half below the lower one.
    [[KERNEL_TARGET_AVX2]] friend avx2_lanes shifted_in(const avx2_lanes& lanes, const avx2_lanes& before)
    {
        const __m256i low_below = _mm256_permute2x128_si256(before.parts[1], lanes.parts[0], 0x21);
        const __m256i high_below = _mm256_permute2x128_si256(lanes.parts[0], lanes.parts[1], 0x21);
        return {
            {_mm256_alignr_epi8(lanes.parts[0], low_below, 15), _mm256_alignr_epi8(lanes.parts[1], high_below, 15)}};
    }
};

struct avx2_block {
    using lanes = avx2_lanes;
    __m256i parts[2];

    [[KERNEL_TARGET_AVX2]] explicit avx2_block(const unsigned char* at)
        : parts{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32))}
    {
    }
    [[KERNEL_TARGET_AVX2]] explicit avx2_block(const quarters& from)
        : parts{_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(from.at[1]),
                                    reinterpret_cast<const __m128i*>(from.at[0])),
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(from.at[3]),
                                    reinterpret_cast<const __m128i*>(from.at[2]))}
    {
    }
    // The classes of the bytes of `bytes`, looked up as looks_up_nibbles tells.
    [[KERNEL_TARGET_AVX2]] avx2_block(const avx2_block& bytes, const nibble_table& low, const nibble_table& high)
        : parts{classes_of(bytes.parts[0], low, high), classes_of(bytes.parts[1], low, high)}
    {
    }

    [[nodiscard, KERNEL_TARGET_AVX2]] lanes equal(unsigned char byte) const
    {
        const __m256i pattern = _mm256_set1_epi8(static_cast<char>(byte));
        return {{_mm256_cmpeq_epi8(parts[0], pattern), _mm256_cmpeq_epi8(parts[1], pattern)}};
    }
    [[nodiscard, KERNEL_TARGET_AVX2]] lanes equal(const avx2_block& other) const
    {
        return {{_mm256_cmpeq_epi8(parts[0], other.parts[0]), _mm256_cmpeq_epi8(parts[1], other.parts[1])}};
    }
    [[nodiscard, KERNEL_TARGET_AVX2]] lanes xor_equal(const avx2_block& other, unsigned char value) const
    {
        const __m256i pattern = _mm256_set1_epi8(static_cast<char>(value));
        return {{_mm256_cmpeq_epi8(_mm256_xor_si256(parts[0], other.parts[0]), pattern),
                 _mm256_cmpeq_epi8(_mm256_xor_si256(parts[1], other.parts[1]), pattern)}};
    }
    [[nodiscard, KERNEL_TARGET_AVX2]] lanes in_range(unsigned char low, unsigned char count) const
    {
        const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - low));
        const __m256i end = _mm256_set1_epi8(static_cast<char>(-128 + count));
        return {{_mm256_cmpgt_epi8(end, _mm256_add_epi8(parts[0], shift)),
                 _mm256_cmpgt_epi8(end, _mm256_add_epi8(parts[1], shift))}};
    }
    [[nodiscard, KERNEL_TARGET_AVX2]] lanes high() const
    {
        return {
            {_mm256_cmpgt_epi8(_mm256_setzero_si256(), parts[0]), _mm256_cmpgt_epi8(_mm256_setzero_si256(), parts[1])}};
    }
    // The bits' high bit is clear, so every byte and them is below 0x80, and a signed compare
    // with 0 tells which are not zero.
    [[nodiscard, KERNEL_TARGET_AVX2]] lanes any_bits(unsigned char bits) const
    {
        const __m256i pattern = _mm256_set1_epi8(static_cast<char>(bits));
        return {{_mm256_cmpgt_epi8(_mm256_and_si256(parts[0], pattern), _mm256_setzero_si256()),
                 _mm256_cmpgt_epi8(_mm256_and_si256(parts[1], pattern), _mm256_setzero_si256())}};
    }

private:
    [[KERNEL_TARGET_AVX2]] static __m256i classes_of(__m256i part, const nibble_table& low, const nibble_table& high)
    {
        const __m256i low_entries = _mm256_load_si256(reinterpret_cast<const __m256i*>(low.entries.data()));
        const __m256i high_entries = _mm256_load_si256(reinterpret_cast<const __m256i*>(high.entries.data()));
        const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi16(part, 4), _mm256_set1_epi8(0x0F));
        return _mm256_and_si256(_mm256_shuffle_epi8(low_entries, part),
                                _mm256_shuffle_epi8(high_entries, high_nibbles));
    }
};

// The sum of the four 64-bit lanes of `sums`.
[[KERNEL_TARGET_AVX2]] inline std::uint64_t sum_of_quadwords(__m256i sums)
{
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

// Both vectors into one set of byte lanes: an add raises a lane by at most 2.
class avx2_counter {
public:
    using lanes = avx2_lanes;
    static constexpr unsigned adds_before_take = 255 / 2;

    [[KERNEL_TARGET_AVX2]] void add(const lanes& counted)
    {
        lanes_ = _mm256_sub_epi8(_mm256_sub_epi8(lanes_, counted.parts[0]), counted.parts[1]);
    }
    [[KERNEL_TARGET_AVX2]] std::uint64_t take()
    {
        const std::uint64_t count = sum_of_quadwords(_mm256_sad_epu8(lanes_, _mm256_setzero_si256()));
        lanes_ = _mm256_setzero_si256();
        return count;
    }

private:
    __m256i lanes_{};
};

// ---- AVX-512 with BW: one vector of 64 bytes, whose tests give their masks directly.

struct avx512_lanes {
    std::uint64_t mask;

    [[nodiscard]] std::uint64_t bits() const { return mask; }
    [[nodiscard]] bool all() const { return mask == ~std::uint64_t{0}; }
    friend avx512_lanes operator|(avx512_lanes left, avx512_lanes right) { return {left.mask | right.mask}; }
    friend avx512_lanes operator&(avx512_lanes left, avx512_lanes right) { return {left.mask & right.mask}; }
    friend avx512_lanes and_not(avx512_lanes left, avx512_lanes right) { return {left.mask & ~right.mask}; }
    friend avx512_lanes shifted_in(avx512_lanes lanes, avx512_lanes before)
    {
        return {(lanes.mask << 1U) | (before.mask >> 63U)};
    }
};

struct avx512_block {
    using lanes = avx512_lanes;
    __m512i bytes;

    [[KERNEL_TARGET_AVX512]] explicit avx512_block(const unsigned char* at) : bytes(_mm512_loadu_si512(at)) {}
    explicit avx512_block(const __m512i& held) : bytes(held) {}
    // The classes of the bytes of `looked_up`, as looks_up_nibbles tells: a constructor, so that
    // no 64-byte vector is returned by value, which code built for another level would take from
    // another place.
    [[KERNEL_TARGET_AVX512]] avx512_block(const avx512_block& looked_up, const nibble_table& low,
                                          const nibble_table& high)
        : bytes(_mm512_and_si512(
              _mm512_shuffle_epi8(_mm512_load_si512(low.entries.data()), looked_up.bytes),
              _mm512_shuffle_epi8(_mm512_load_si512(high.entries.data()),
                                  _mm512_and_si512(_mm512_srli_epi16(looked_up.bytes, 4), _mm512_set1_epi8(0x0F)))))
    {
    }

    // The bytes at `at` that `keep` marks, in order, each below `floor` raised to it, and zeros
    // after them: one compress, for simd::compress_raised. The maximum needs no mask, so it runs
    // beside the compare that makes the keep mask instead of after it.
    [[KERNEL_TARGET_AVX512]] avx512_block(const unsigned char* at, std::uint64_t keep, unsigned char floor)
        : bytes(_mm512_maskz_compress_epi8(
              keep, _mm512_max_epu8(_mm512_loadu_si512(at), _mm512_set1_epi8(static_cast<char>(floor)))))
    {
    }

    [[nodiscard, KERNEL_TARGET_AVX512]] lanes equal(unsigned char byte) const
    {
        return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(byte)))};
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] lanes equal(const avx512_block& other) const
    {
        return {_mm512_cmpeq_epi8_mask(bytes, other.bytes)};
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] lanes xor_equal(const avx512_block& other, unsigned char value) const
    {
        return {
            _mm512_cmpeq_epi8_mask(_mm512_xor_si512(bytes, other.bytes), _mm512_set1_epi8(static_cast<char>(value)))};
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] lanes in_range(unsigned char low, unsigned char count) const
    {
        return {_mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(low))),
                                       _mm512_set1_epi8(static_cast<char>(count)))};
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] lanes high() const { return {_mm512_movepi8_mask(bytes)}; }
    [[nodiscard, KERNEL_TARGET_AVX512]] lanes any_bits(unsigned char bits) const
    {
        return {_mm512_test_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(bits)))};
    }
};

// Byte lanes raised by one under the mask: a masked subtract of all ones takes the mask where the
// compare left it, while a population count would first move it to a general register and then
// add it, three instructions an add.
class avx512_counter {
public:
    using lanes = avx512_lanes;
    static constexpr unsigned adds_before_take = 255;

    [[KERNEL_TARGET_AVX512]] void add(lanes counted)
    {
        lanes_ = _mm512_mask_sub_epi8(lanes_, counted.mask, lanes_, _mm512_set1_epi8(-1));
    }
    [[KERNEL_TARGET_AVX512]] std::uint64_t take()
    {
        // The halves extracted with a zeroing mask: g++ 12 warns of the unmasked extract, which the
        // cast and _mm512_reduce_add_epi64 are made of, that its undefined merge source may be read.
        const __m512i sums = _mm512_sad_epu8(lanes_, _mm512_setzero_si512());
        lanes_ = _mm512_setzero_si512();
        return sum_of_quadwords(_mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, sums, 0),
                                                 _mm512_maskz_extracti64x4_epi64(0xF, sums, 1)));
    }

private:
    __m512i lanes_{};
};

// A mask's population count. The lanes of a set made by shifting lanes across stand in a general
// register, where the shift was made: a count there does not move them back to a mask register.
class avx512_shifted_counter {
public:
    using lanes = avx512_lanes;
    static constexpr unsigned adds_before_take = std::numeric_limits<unsigned>::max();

    void add(lanes counted) { count_ += static_cast<unsigned>(std::popcount(counted.mask)); }
    std::uint64_t take()
    {
        const std::uint64_t count = count_;
        count_ = 0;
        return count;
    }

private:
    std::uint64_t count_ = 0;
};
#endif

#if defined(__aarch64__)
// ---- NEON, which every 64-bit ARM processor has: four vectors of sixteen bytes.

struct neon_lanes {
    uint8x16_t parts[4];

    // Each lane keeps its own bit of its group of eight, and pairwise sums gather the groups
    // into bytes: NEON has no byte mask move.
    [[nodiscard]] std::uint64_t bits() const
    {
        constexpr std::uint8_t weights_in_order[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t weights = vld1q_u8(weights_in_order);
        const uint8x16_t pairs = vpaddq_u8(vandq_u8(parts[0], weights), vandq_u8(parts[1], weights));
        const uint8x16_t more_pairs = vpaddq_u8(vandq_u8(parts[2], weights), vandq_u8(parts[3], weights));
        const uint8x16_t quads = vpaddq_u8(pairs, more_pairs);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
    }
    [[nodiscard]] bool all() const
    {
        return vminvq_u8(vandq_u8(vandq_u8(parts[0], parts[1]), vandq_u8(parts[2], parts[3]))) == 0xFF;
    }
    template <class Operation>
    static neon_lanes each(const neon_lanes& left, const neon_lanes& right, Operation operation)
    {
        return {{operation(left.parts[0], right.parts[0]), operation(left.parts[1], right.parts[1]),
                 operation(left.parts[2], right.parts[2]), operation(left.parts[3], right.parts[3])}};
    }
    friend neon_lanes operator|(const neon_lanes& left, const neon_lanes& right)
    {
        return each(left, right, [](uint8x16_t l, uint8x16_t r) { return vorrq_u8(l, r); });
    }
    friend neon_lanes operator&(const neon_lanes& left, const neon_lanes& right)
    {
        return each(left, right, [](uint8x16_t l, uint8x16_t r) { return vandq_u8(l, r); });
    }
    friend neon_lanes and_not(const neon_lanes& left, const neon_lanes& right)
    {
        return each(left, right, [](uint8x16_t l, uint8x16_t r) { return vbicq_u8(l, r); });
    }
    friend neon_lanes shifted_in(const neon_lanes& lanes, const neon_lanes& before)
    {
        return {{vextq_u8(before.parts[3], lanes.parts[0], 15), vextq_u8(lanes.parts[0], lanes.parts[1], 15),
                 vextq_u8(lanes.parts[1], lanes.parts[2], 15), vextq_u8(lanes.parts[2], lanes.parts[3], 15)}};
    }
};

struct neon_block {
    using lanes = neon_lanes;
    uint8x16_t parts[4];

    explicit neon_block(const unsigned char* at)
        : parts{vld1q_u8(at), vld1q_u8(at + 16), vld1q_u8(at + 32), vld1q_u8(at + 48)}
    {
    }
    explicit neon_block(const quarters& from)
        : parts{vld1q_u8(from.at[0]), vld1q_u8(from.at[1]), vld1q_u8(from.at[2]), vld1q_u8(from.at[3])}
    {
    }

    template <class Operation>
    [[nodiscard]] lanes each(Operation operation) const
    {
        return {{operation(parts[0], 0), operation(parts[1], 1), operation(parts[2], 2), operation(parts[3], 3)}};
    }
    [[nodiscard]] lanes equal(unsigned char byte) const
    {
        return each([&](uint8x16_t part, unsigned) { return vceqq_u8(part, vdupq_n_u8(byte)); });
    }
    [[nodiscard]] lanes equal(const neon_block& other) const
    {
        return each([&](uint8x16_t part, unsigned index) { return vceqq_u8(part, other.parts[index]); });
    }
    [[nodiscard]] lanes xor_equal(const neon_block& other, unsigned char value) const
    {
        return each([&](uint8x16_t part, unsigned index) {
            return vceqq_u8(veorq_u8(part, other.parts[index]), vdupq_n_u8(value));
        });
    }
    [[nodiscard]] lanes in_range(unsigned char low, unsigned char count) const
    {
        return each(
            [&](uint8x16_t part, unsigned) { return vcltq_u8(vsubq_u8(part, vdupq_n_u8(low)), vdupq_n_u8(count)); });
    }
    [[nodiscard]] lanes high() const
    {
        return each([](uint8x16_t part, unsigned) { return vcgeq_u8(part, vdupq_n_u8(0x80)); });
    }
};

// All four vectors into one set of byte lanes: an add raises a lane by at most 4.
class neon_counter {
public:
    using lanes = neon_lanes;
    static constexpr unsigned adds_before_take = 255 / 4;

    void add(const lanes& counted)
    {
        for (const uint8x16_t& part : counted.parts) {
            lanes_ = vsubq_u8(lanes_, part);
        }
    }
    std::uint64_t take()
    {
        const std::uint64_t count = vaddlvq_u8(lanes_);
        lanes_ = vdupq_n_u8(0);
        return count;
    }

private:
    uint8x16_t lanes_ = vdupq_n_u8(0);
};
#endif

// ---- By level.

template <kernel_level Level>
struct level_types {
    using block = plain_block;
    using counter = plain_counter;
    using shifted_counter = plain_counter;
};

#if defined(__x86_64__)
template <>
struct level_types<kernel_level::sse2> {
    using block = sse2_block;
    using counter = sse2_counter;
    using shifted_counter = sse2_counter;
};

template <>
struct level_types<kernel_level::avx2> {
    using block = avx2_block;
    using counter = avx2_counter;
    using shifted_counter = avx2_counter;
};

template <>
struct level_types<kernel_level::avx512> {
    using block = avx512_block;
    using counter = avx512_counter;
    using shifted_counter = avx512_shifted_counter;
};
#endif

#if defined(__aarch64__)
template <>
struct level_types<kernel_level::neon> {
    using block = neon_block;
    using counter = neon_counter;
    using shifted_counter = neon_counter;
};
#endif

// The levels with blocks of their own; SSSE3 adds shuffles only, which compress_store uses.
inline constexpr std::array block_levels{kernel_level::plain, kernel_level::sse2, kernel_level::avx2,
                                         kernel_level::avx512, kernel_level::neon};

template <kernel_level Level>
using block = typename level_types<serving_level(Level, block_levels)>::block;

template <kernel_level Level>
using lanes = typename block<Level>::lanes;

// Whether a level's blocks look their bytes up by nibbles, which takes a byte shuffle:
// block(bytes, low, high) holds each byte's class, the entry of `low` at its low nibble and the
// entry of `high` at its high nibble, or 0 from 0x80 up; any_bits(bits), for bits below 0x80,
// where a class holds any of them. Classes whose bytes each share their high nibble come out
// exact, for two shuffles a block where compares take one or two a range.
template <kernel_level Level>
inline constexpr bool looks_up_nibbles = requires(const block<Level>& bytes, const nibble_table& table)
{
    block<Level>(bytes, table, table).any_bits(1);
};

// Counts the lanes set in rounds of blocks; take() every adds_before_take adds at least, or
// its byte lanes wrap.
template <kernel_level Level>
using lane_counter = typename level_types<serving_level(Level, block_levels)>::counter;

// A lane counter for sets made with shifted_in, which a level may count otherwise than the sets
// that its compares give; take() every adds_before_take adds at least.
template <kernel_level Level>
using shifted_lane_counter = typename level_types<serving_level(Level, block_levels)>::shifted_counter;

// White space: space, tab, LF, VT, FF and CR.
template <class Block>
[[gnu::always_inline]] inline auto space_lanes(const Block& bytes)
{
    return bytes.in_range(0x09, 5) | bytes.equal(' ');
}

// ---- The compare of a short prefix, which reads 32 bytes at each side.

namespace prefix_detail {

inline bool same_prefix_plain(const unsigned char* left, const unsigned char* right, unsigned length)
{
    return length <= 32 && std::memcmp(left, right, length) == 0;
}

// A mask of the first `length` bits, which is 63 or less, tested against the equal bytes' bits:
// bits from 32 on are never equal ones, so a longer length gives false.
inline bool equal_in_first(std::uint64_t equal, unsigned length)
{
    return (~equal & ((std::uint64_t{1} << length) - 1U)) == 0;
}

#if defined(__x86_64__)
inline bool same_prefix_sse2(const unsigned char* left, const unsigned char* right, unsigned length)
{
    const auto equal_bits = [&](unsigned at) {
        return std::uint64_t{static_cast<unsigned>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + at)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + at)))))}
               << at;
    };
    return equal_in_first(equal_bits(0) | equal_bits(16), length);
}

[[KERNEL_TARGET_AVX2]] inline bool same_prefix_avx2(const unsigned char* left, const unsigned char* right,
                                                    unsigned length)
{
    const __m256i equal = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right)));
    return equal_in_first(std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))}, length);
}
#endif

#if defined(__aarch64__)
inline bool same_prefix_neon(const unsigned char* left, const unsigned char* right, unsigned length)
{
    // Four bits a byte: the narrowing shift keeps the middle of each pair of bytes.
    const auto nibbles = [](uint8x16_t lanes) {
        return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
    };
    const auto first_nibbles = [](unsigned count) {
        return count >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4U * count)) - 1U;
    };
    const std::uint64_t first = nibbles(vceqq_u8(vld1q_u8(left), vld1q_u8(right)));
    const std::uint64_t second = nibbles(vceqq_u8(vld1q_u8(left + 16), vld1q_u8(right + 16)));
    return length <= 32 && (~first & first_nibbles(length)) == 0 &&
           (~second & first_nibbles(length > 16 ? length - 16 : 0)) == 0;
}
#endif

} // namespace prefix_detail

// A 64-byte block would read past what a short number's compare may: AVX-512 runs AVX2's.
inline constexpr std::array prefix_levels{kernel_level::plain, kernel_level::sse2, kernel_level::avx2,
                                          kernel_level::neon};

// Whether the first `length` bytes at `left` and `right` are the same; false for more than 32.
// Reads 32 bytes at each side.
template <kernel_level Level>
[[gnu::always_inline]] inline bool same_prefix(const unsigned char* left, const unsigned char* right, unsigned length)
{
    using namespace prefix_detail;
    constexpr kernel_level level = serving_level(Level, prefix_levels);
#if defined(__x86_64__)
    if constexpr (level == kernel_level::avx2) {
        return same_prefix_avx2(left, right, length);
    } else if constexpr (level == kernel_level::sse2) {
        return same_prefix_sse2(left, right, length);
    } else
#elif defined(__aarch64__)
    if constexpr (level == kernel_level::neon) {
        return same_prefix_neon(left, right, length);
    } else
#endif
    {
        return same_prefix_plain(left, right, length);
    }
}

} // namespace simd
