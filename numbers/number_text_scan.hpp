#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"
#include "simd/block.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The kernels of the number rules, written once over the blocks of the vector layer and
// compiled at every level of the build's architecture.

// The levels the number comparisons have entries of their own for: SSSE3 adds only shuffles,
// which these kernels do not use, and runs SSE2's.
inline constexpr std::array number_kernel_levels{kernel_level::plain, kernel_level::sse2, kernel_level::avx2,
                                                 kernel_level::avx512, kernel_level::neon};

// The level that the number reads' slow path, compiled once rather than per level, runs at:
// the one every processor of the architecture has.
#if defined(__x86_64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::sse2;
#elif defined(__aarch64__)
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::neon;
#else
inline constexpr kernel_level baseline_number_kernel_level = kernel_level::plain;
#endif

// Classes of 64 bytes, one bit a byte, the first byte in the lowest bit.
struct number_text_bits {
    std::uint64_t digit = 0;
    std::uint64_t sign = 0;
    std::uint64_t other = 0; // neither white space, a sign nor a digit
};

// One round of 64 bytes of the search over identical bytes: the player's digits and signs, its
// signs and its line ends, as lanes for a count to add, and the bytes that are number text and the
// same on both sides.
template <kernel_level Level>
struct number_text_round {
    simd::lanes<Level> digit_or_sign;
    simd::lanes<Level> sign;
    simd::lanes<Level> newline;
    std::uint64_t go_on;
};

// The number steps that a scan counted while it passed over identical bytes in whole rounds of
// 64: one for each sign and each run of digits that no sign leads, in [0, end), and the line
// ends (0x0A) there.
struct counted_number_steps {
    std::uint64_t count = 0;
    std::uint64_t newlines = 0;
    std::size_t end = 0;
};

namespace number_detail {

constexpr bool is_number_text(unsigned byte)
{
    return is_space(byte) || is_sign(byte) || is_digit(byte);
}

} // namespace number_detail

// ---- The kernels, at any level.

template <kernel_level Level>
[[gnu::always_inline]] inline number_text_bits classify_number_text(const unsigned char* bytes)
{
    const simd::block<Level> block(bytes);
    const simd::lanes<Level> digit = block.in_range('0', 10);
    const simd::lanes<Level> sign = block.equal('-') | block.equal('+');
    return {.digit = digit.bits(), .sign = sign.bits(), .other = ~(digit | sign | simd::space_lanes(block)).bits()};
}

// Bit i tells whether byte i of the 64 at `bytes` is white space.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t space_bytes(const unsigned char* bytes)
{
    return simd::space_lanes(simd::block<Level>(bytes)).bits();
}

// Bit i tells whether byte i of the 64 at `left` and at `right` are the same.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t equal_bytes(const unsigned char* left, const unsigned char* right)
{
    return simd::block<Level>(left).equal(simd::block<Level>(right)).bits();
}

// Returns the first index below `length` at which the two sides' bytes differ or the player's
// byte is not number text (white space, a sign or a digit), or `length` when there is none; a
// byte at a time, for what whole rounds leave over.
inline std::size_t find_number_text_stop_bytewise(const unsigned char* player, const unsigned char* answer,
                                                  std::size_t length)
{
    std::size_t index = 0;
    while (index < length && player[index] == answer[index] && number_detail::is_number_text(player[index])) {
        ++index;
    }
    return index;
}

namespace number_detail {

// The classes of number text, one bit each, for the levels that look bytes up by nibbles. The
// bytes of each class share their high nibble, so a byte's class is exactly the and of its
// nibbles' entries: tab to CR are white space apart from the space.
inline constexpr unsigned digit_class = 0x01;
inline constexpr unsigned sign_class = 0x02;
inline constexpr unsigned control_space_class = 0x04;
inline constexpr unsigned blank_class = 0x08;
inline constexpr unsigned text_classes = digit_class | sign_class | control_space_class | blank_class;

constexpr unsigned char class_of(unsigned byte)
{
    return static_cast<unsigned char>((is_digit(byte) ? digit_class : 0U) | (is_sign(byte) ? sign_class : 0U) |
                                      (byte != ' ' && is_space(byte) ? control_space_class : 0U) |
                                      (byte == ' ' ? blank_class : 0U));
}

// Each nibble value's entry: every class that a byte with that value in that nibble has.
constexpr simd::nibble_table class_table(unsigned nibble_shift)
{
    std::array<unsigned char, 16> entries{};
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        entries[(byte >> nibble_shift) & 0x0FU] |= class_of(byte);
    }
    return simd::nibble_table::repeated(entries);
}

inline constexpr simd::nibble_table low_nibble_classes = class_table(0);
inline constexpr simd::nibble_table high_nibble_classes = class_table(4);

constexpr bool lookup_gives_every_class()
{
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const unsigned looked_up =
            byte < 0x80 ? low_nibble_classes.entries[byte & 0x0FU] & high_nibble_classes.entries[byte >> 4U] : 0U;
        if (looked_up != class_of(byte)) {
            return false;
        }
    }
    return true;
}
static_assert(lookup_gives_every_class(), "a class whose bytes differ in their high nibble");

// One round of 64 bytes of the search over identical bytes, with the classes looked up.
template <kernel_level Level>
[[gnu::always_inline]] inline number_text_round<Level> round_by_lookup(const unsigned char* player,
                                                                       const unsigned char* answer)
{
    const simd::block<Level> player_block(player);
    const simd::block<Level> classes(player_block, low_nibble_classes, high_nibble_classes);
    return {.digit_or_sign = classes.any_bits(digit_class | sign_class),
            .sign = classes.any_bits(sign_class),
            .newline = player_block.equal('\n'),
            .go_on = (player_block.equal(simd::block<Level>(answer)) & classes.any_bits(text_classes)).bits()};
}

// The same round with the classes compared for.
template <kernel_level Level>
[[gnu::always_inline]] inline number_text_round<Level> round_by_compares(const unsigned char* player,
                                                                         const unsigned char* answer)
{
    const simd::block<Level> player_block(player);
    const simd::lanes<Level> digit = player_block.in_range('0', 10);
    const simd::lanes<Level> sign = player_block.equal('-') | player_block.equal('+');
    const simd::lanes<Level> text = digit | sign | simd::space_lanes(player_block);
    return {.digit_or_sign = digit | sign,
            .sign = sign,
            .newline = player_block.equal('\n'),
            .go_on = (player_block.equal(simd::block<Level>(answer)) & text).bits()};
}

template <kernel_level Level>
[[gnu::always_inline]] inline number_text_round<Level> round_at(const unsigned char* player,
                                                                const unsigned char* answer)
{
    if constexpr (simd::looks_up_nibbles<Level>) {
        return round_by_lookup<Level>(player, answer);
    } else {
        return round_by_compares<Level>(player, answer);
    }
}

} // namespace number_detail

// The search of find_number_text_stop_bytewise, 64 bytes a round.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t find_number_text_stop(const unsigned char* player,
                                                                const unsigned char* answer, std::size_t length)
{
    std::size_t index = 0;
    for (; index + 64 <= length; index += 64) {
        if (const std::uint64_t stops = ~number_detail::round_at<Level>(player + index, answer + index).go_on;
            stops != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
    }
    return index + find_number_text_stop_bytewise(player + index, answer + index, length - index);
}

namespace number_detail {

// Sums the counting search's lane counters into `counted`.
template <kernel_level Level>
[[gnu::always_inline]] inline void take_number_counts(simd::shifted_lane_counter<Level>& steps,
                                                      simd::lane_counter<Level>& newlines,
                                                      counted_number_steps& counted)
{
    counted.count += steps.take();
    counted.newlines += newlines.take();
}

} // namespace number_detail

// The same search, counting the number steps and the line ends of the rounds it passes over
// while their classes are in registers, by lane counters instead of a population count of each
// class's mask, which costs a mask move a class where a level's lanes are vectors; the caller
// counts the rest.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t
find_number_text_stop_counting(const unsigned char* player, const unsigned char* answer, std::size_t length,
                               counted_number_steps& counted)
{
    simd::shifted_lane_counter<Level> steps;
    simd::lane_counter<Level> newlines;
    unsigned adds = 0;
    simd::lanes<Level> led_before{}; // the last lane: whether the byte before the round is a digit or a sign
    std::size_t index = 0;
    for (; index + 64 <= length; index += 64) {
        const number_text_round<Level> round = number_detail::round_at<Level>(player + index, answer + index);
        if (const std::uint64_t stops = ~round.go_on; stops != 0) {
            number_detail::take_number_counts<Level>(steps, newlines, counted);
            counted.end = index;
            return index + static_cast<std::size_t>(std::countr_zero(stops));
        }
        // The signs and the digits that no digit or sign leads: the signs and the digits or signs
        // that none leads, as a sign counts wherever it stands.
        steps.add(round.sign | and_not(round.digit_or_sign, shifted_in(round.digit_or_sign, led_before)));
        newlines.add(round.newline);
        led_before = round.digit_or_sign;
        if (++adds == std::min(steps.adds_before_take, newlines.adds_before_take)) {
            number_detail::take_number_counts<Level>(steps, newlines, counted);
            adds = 0;
        }
    }
    number_detail::take_number_counts<Level>(steps, newlines, counted);
    counted.end = index;
    return index + find_number_text_stop_bytewise(player + index, answer + index, length - index);
}

// ---- The check of kept number text: blocks whose bytes are each a kept byte, ' ' or above (white
// space raised to ' '), or a zero past the kept bytes, with `next` the 64 bytes after each one's
// place, which are kept bytes too.

namespace number_detail {

// Whether a kept byte is a fault: not number text, a sign without a digit after it, or a digit
// with a sign right after it, whose numbers a count of the separators would miss. Zeros are not.
// Where `next` is not number text, a fault may be told or not: it lies past what the check covers.
constexpr bool kept_text_fault(unsigned kept, unsigned next)
{
    return kept != 0 && (!(kept == ' ' || is_sign(kept) || is_digit(kept)) || (is_sign(kept) && !is_digit(next)) ||
                         (is_digit(kept) && is_sign(next)));
}

// The check by compares, with the faults' bits gathered.
template <kernel_level Level>
class kept_text_check_by_compares {
public:
    [[gnu::always_inline]] void add(const simd::block<Level>& kept, const unsigned char* next)
    {
        const simd::block<Level> after(next);
        const simd::lanes<Level> digit = kept.in_range('0', 10);
        const simd::lanes<Level> sign = kept.equal('+') | kept.equal('-');
        const simd::lanes<Level> text = digit | sign | kept.equal(' ') | kept.equal(0);
        const simd::lanes<Level> sign_after = after.equal('+') | after.equal('-');
        faults_ |= (~text.bits()) | and_not(sign, after.in_range('0', 10)).bits() | (digit & sign_after).bits();
    }
    [[nodiscard]] bool clean() const { return faults_ == 0; }

private:
    std::uint64_t faults_ = 0;
};

#if defined(__x86_64__)
// The check in the vector's bytes, which needs no mask moved out per block. Kept bytes are ' '
// or above, or zero: of those up to '9', a byte's high nibble, 2 or 3, and a lookup by its low
// nibble tell its class. Digits alone among number text have bit 0x10; a sign's low nibble is B
// or D, as it is of ';' and '=', which are not number text and may only make a fault told.
// For each low nibble, 0x10 where the byte 0x2_ with it is a fault or a sign: the bit that digits
// alone among number text have.
constexpr simd::nibble_table twos_with_bit(bool (*test)(unsigned))
{
    std::array<unsigned char, 16> entries{};
    for (unsigned low = 0; low < 16; ++low) {
        entries[low] = test(0x20U | low) ? 0x10 : 0;
    }
    return simd::nibble_table::repeated(entries);
}

constexpr bool is_not_number_text(unsigned byte)
{
    return !is_number_text(byte);
}

constexpr bool is_sign_byte(unsigned byte)
{
    return is_sign(byte);
}

inline constexpr simd::nibble_table not_text_twos = twos_with_bit(is_not_number_text);
inline constexpr simd::nibble_table sign_twos = twos_with_bit(is_sign_byte);

class kept_text_check_avx512 {
public:
    [[KERNEL_TARGET_AVX512]] kept_text_check_avx512() : above_digits_(_mm512_setzero_si512()), bits_(above_digits_) {}

    [[KERNEL_TARGET_AVX512]] void add(const simd::avx512_block& kept, const unsigned char* next)
    {
        // a | (b & ~c) and a | (b & c) as ternary logic.
        constexpr int or_and_not = 0xF4;
        constexpr int or_and = 0xF8;
        const __m512i after = _mm512_loadu_si512(next);
        const __m512i sign_lookup = _mm512_load_si512(sign_twos.entries.data());
        above_digits_ = _mm512_or_si512(above_digits_, _mm512_subs_epu8(kept.bytes, _mm512_set1_epi8('9')));
        // A 0x2_ byte that is not number text, a sign whose next byte lacks a digit's bit, a
        // digit before a sign.
        bits_ = _mm512_ternarylogic_epi64(
            bits_, _mm512_shuffle_epi8(_mm512_load_si512(not_text_twos.entries.data()), kept.bytes), kept.bytes,
            or_and_not);
        bits_ = _mm512_ternarylogic_epi64(bits_, _mm512_shuffle_epi8(sign_lookup, kept.bytes), after, or_and_not);
        bits_ = _mm512_ternarylogic_epi64(bits_, kept.bytes, _mm512_shuffle_epi8(sign_lookup, after), or_and);
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] bool clean() const
    {
        return _mm512_test_epi8_mask(above_digits_, above_digits_) == 0 &&
               _mm512_test_epi8_mask(bits_, _mm512_set1_epi8(0x10)) == 0;
    }

private:
    __m512i above_digits_;
    __m512i bits_;
};
#endif

template <kernel_level Level>
struct kept_text_check_of {
    using type = kept_text_check_by_compares<Level>;
};

#if defined(__x86_64__)
template <>
struct kept_text_check_of<kernel_level::avx512> {
    using type = kept_text_check_avx512;
};
#endif

} // namespace number_detail

// Gathers kept_text_fault over blocks of kept number text: add(kept, next) for each, clean()
// where none held a fault.
template <kernel_level Level>
using kept_text_check = typename number_detail::kept_text_check_of<Level>::type;

// ---- The steps of keeping a stretch of spaced number text, where each byte up to ' ' is taken for
// white space and each run's first byte is kept, raised to ' '.

namespace number_detail {

template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t spaced_keep_by_compares(const unsigned char* block)
{
    const simd::lanes<Level> space = simd::block<Level>(block).in_range(0, ' ' + 1);
    const simd::lanes<Level> space_before = simd::block<Level>(block - 1).in_range(0, ' ' + 1);
    return ~(space & space_before).bits();
}

// Control bytes, below ' ' and not white space, gathered by compares.
template <kernel_level Level>
class control_check_by_compares {
public:
    [[gnu::always_inline]] void add(const simd::block<Level>& bytes)
    {
        found_ |= and_not(bytes.in_range(0, ' '), bytes.in_range(0x09, 5)).bits();
    }
    [[nodiscard]] bool clean() const { return found_ == 0; }

private:
    std::uint64_t found_ = 0;
};

// The kept white space runs of blocks of kept bytes, counted by the population count of each.
template <kernel_level Level>
class separator_count_by_compares {
public:
    [[gnu::always_inline]] void add(const simd::block<Level>& kept)
    {
        count_ += static_cast<unsigned>(std::popcount(kept.equal(' ').bits()));
    }
    [[nodiscard]] std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

#if defined(__x86_64__)
// A byte and the one before it both white space where their maximum is: the keep mask comes
// straight from one compare into a mask register, which the compress reads, and no mask goes
// through a general register.
[[KERNEL_TARGET_AVX512]] inline std::uint64_t spaced_keep_avx512(const unsigned char* block)
{
    return _mm512_cmpgt_epu8_mask(_mm512_max_epu8(_mm512_loadu_si512(block), _mm512_loadu_si512(block - 1)),
                                  _mm512_set1_epi8(' '));
}

// For each low nibble, all bits where both the bytes 0x0_ and 0x1_ with it are control bytes, and
// 0x10 where only 0x1_ is: 0x09 to 0x0D are white space.
constexpr simd::nibble_table make_control_nibbles()
{
    std::array<unsigned char, 16> entries{};
    for (unsigned low = 0; low < 16; ++low) {
        entries[low] = is_space(low) ? 0x10 : 0xFF;
    }
    return simd::nibble_table::repeated(entries);
}

inline constexpr simd::nibble_table control_nibbles = make_control_nibbles();

// The control bytes gathered in the vector's bytes. A saturating add of 0x60 keeps a byte below ' '
// below 0x80 with its low five bits, and gives every other byte its high bit, which the shuffle
// looks up as zero; the entry of a byte's low nibble, and its bit 0x10, then tell a control byte.
class control_check_avx512 {
public:
    [[KERNEL_TARGET_AVX512]] control_check_avx512() : found_(_mm512_setzero_si512()) {}

    [[KERNEL_TARGET_AVX512]] void add(const simd::avx512_block& bytes)
    {
        constexpr int or_and = 0xF8; // a | (b & c) as ternary logic
        const __m512i below_space = _mm512_adds_epu8(bytes.bytes, _mm512_set1_epi8(0x60));
        found_ = _mm512_ternarylogic_epi64(
            found_, _mm512_shuffle_epi8(_mm512_load_si512(control_nibbles.entries.data()), below_space), below_space,
            or_and);
    }
    [[nodiscard, KERNEL_TARGET_AVX512]] bool clean() const { return _mm512_test_epi8_mask(found_, found_) == 0; }

private:
    __m512i found_;
};

// The separators counted in the byte lanes of the level's counter, taken once a stretch.
class separator_count_avx512 {
public:
    [[KERNEL_TARGET_AVX512]] void add(const simd::avx512_block& kept) { lanes_.add(kept.equal(' ')); }
    [[nodiscard]] std::uint64_t count() { return lanes_.take(); }

private:
    simd::lane_counter<kernel_level::avx512> lanes_;
};

// Whether a lane is neither alike nor zero, by one test of both masks in their registers.
[[KERNEL_TARGET_AVX512]] inline bool kept_bytes_differ_avx512(const simd::avx512_block& kept,
                                                              const simd::avx512_block& other)
{
    return _kortestc_mask64_u8(_mm512_cmpeq_epi8_mask(kept.bytes, other.bytes),
                               _mm512_testn_epi8_mask(kept.bytes, kept.bytes)) == 0;
}
#endif

template <kernel_level Level>
struct spaced_steps_of {
    using control_check = control_check_by_compares<Level>;
    using separator_count = separator_count_by_compares<Level>;
};

#if defined(__x86_64__)
template <>
struct spaced_steps_of<kernel_level::avx512> {
    using control_check = control_check_avx512;
    using separator_count = separator_count_avx512;
};
#endif

} // namespace number_detail

// The keep mask of the 64 bytes at `block`, whose byte before is readable: all but white space
// right after white space.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t spaced_keep(const unsigned char* block)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::avx512) {
        return number_detail::spaced_keep_avx512(block);
    } else
#endif
    {
        return number_detail::spaced_keep_by_compares<Level>(block);
    }
}

// Gathers the control bytes of blocks, which spaced text takes for white space: add(bytes) for
// each, clean() where none held one.
template <kernel_level Level>
using control_check = typename number_detail::spaced_steps_of<Level>::control_check;

// Counts the ' ' bytes of blocks of kept bytes: add(kept) for each, count() of all once; no more
// than 255 blocks.
template <kernel_level Level>
using separator_count = typename number_detail::spaced_steps_of<Level>::separator_count;

// Whether a block of kept bytes, zeros past its kept bytes, differs from `other` at a kept byte.
template <kernel_level Level>
[[gnu::always_inline]] inline bool kept_bytes_differ(const simd::block<Level>& kept, const simd::block<Level>& other)
{
#if defined(__x86_64__)
    if constexpr (Level == kernel_level::avx512) {
        return number_detail::kept_bytes_differ_avx512(kept, other);
    } else
#endif
    {
        return (~kept.equal(other).bits() & ~kept.equal(0).bits()) != 0;
    }
}

// Returns the first position in [position, end) that is not the digit 0, or `end`.
template <kernel_level Level = baseline_number_kernel_level>
[[gnu::always_inline]] inline const unsigned char* skip_zero_digits(const unsigned char* position,
                                                                    const unsigned char* end)
{
    while (end - position >= 64 && simd::block<Level>(position).equal('0').all()) {
        position += 64;
    }
    while (position != end && *position == '0') {
        ++position;
    }
    return position;
}

// Whether the first `length` bytes at `left` and `right` are the same; false for more than 32,
// at every level, so that longer numbers are left to the number reads alike. 32 bytes are read
// at each side.
template <kernel_level Level>
[[gnu::always_inline]] inline bool same_bytes(const unsigned char* left, const unsigned char* right, unsigned length)
{
    return simd::same_prefix<Level>(left, right, length);
}
