#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"
#include "simd/block.hpp"
#include "tokens/token_pair.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

// Two decimals written alike up to k digits after the point, with the same sign and integer part,
// differ by less than 10^-k whatever digits follow. So where k is large enough for the tolerance,
// a pair is accepted without reading its values: the common case of reals printed with more
// decimals in the answer than in the output.

// How many fraction digits such a pair must share for each tolerance. A threshold out of reach
// stands for a tolerance that is not set, or is zero.
struct shared_fraction_digits {
    static constexpr std::int64_t out_of_reach = INT64_MAX / 4;

    std::int64_t for_absolute = out_of_reach; // 10^-k <= absolute
    // 10^-k <= relative * 10^(n-1) for an integer part of n digits, the first not zero: this is
    // the k for n = 1, and each further digit lowers it by one.
    std::int64_t for_relative_at_one_digit = out_of_reach;
};

namespace token_detail {

// floor(log10(value)) for a value of at least 1.
constexpr std::int64_t decimal_magnitude(std::uint64_t value)
{
    std::int64_t magnitude = 0;
    for (; value >= 10; value /= 10) {
        ++magnitude;
    }
    return magnitude;
}

// The k with 10^-k <= digits * 10^exponent: -exponent - floor(log10(digits)).
constexpr std::int64_t digits_within(const std::optional<decimal_tolerance>& tolerance)
{
    if (!tolerance || tolerance->digits == 0) {
        return shared_fraction_digits::out_of_reach;
    }
    return -tolerance->exponent - decimal_magnitude(tolerance->digits);
}

// Bits [from, to) of a mask, for from <= to < 64.
[[gnu::always_inline]] constexpr std::uint64_t bits_between(unsigned from, unsigned to)
{
    return ((std::uint64_t{1} << to) - 1) >> from << from;
}

} // namespace token_detail

constexpr shared_fraction_digits shared_fraction_digits_for(const token_settings& settings)
{
    return {.for_absolute = token_detail::digits_within(settings.absolute),
            .for_relative_at_one_digit = token_detail::digits_within(settings.relative)};
}

// Where a pair was accepted: the end of each token, and whether the two are the same bytes.
struct shared_prefix_acceptance {
    const unsigned char* player_end;
    const unsigned char* answer_end;
    bool alike_as_text;
};

// The tokens at `player` and `answer`, each with at least 64 bytes of its buffer from there,
// accepted as decimals of the form [sign] digits . digits ended by white space within those 64
// bytes, alike up to enough fraction digits for `needed`; nullopt where that does not show, and
// the pair is to be judged by its values.
template <kernel_level Level>
[[gnu::always_inline]] inline std::optional<shared_prefix_acceptance>
accepted_by_shared_prefix(const unsigned char* player, const unsigned char* answer,
                          const shared_fraction_digits& needed)
{
    const simd::block<Level> player_block(player);
    const simd::block<Level> answer_block(answer);
    // Each token ends at its first byte up to the space, so that the next pair's place waits for
    // one compare; that the byte is white space is checked beside the rest.
    const auto player_end = static_cast<unsigned>(std::countr_zero(player_block.in_range(0, ' ' + 1).bits()));
    const auto answer_end = static_cast<unsigned>(std::countr_zero(answer_block.in_range(0, ' ' + 1).bits()));
    const std::uint64_t player_others = ~player_block.in_range('0', 10).bits();
    const std::uint64_t answer_others = ~answer_block.in_range('0', 10).bits();
    const auto shared = static_cast<std::int64_t>(std::countr_zero(~player_block.equal(answer_block).bits()));
    const unsigned integer_start = number_detail::is_sign(player[0]) ? 1 : 0;
    // The sign, where there is one, is the first byte that is not a digit; the point comes next,
    // before the token's end.
    const auto point = static_cast<unsigned>(std::countr_zero(player_others & ~std::uint64_t{integer_start}));
    if (static_cast<std::int64_t>(point) >= shared || player[point] != '.' || player_end == 64 || answer_end == 64) {
        return std::nullopt;
    }
    if ((player_others & token_detail::bits_between(point + 1, player_end)) != 0 ||
        (answer_others & token_detail::bits_between(point + 1, answer_end)) != 0 ||
        !number_detail::is_space(player[player_end]) || !number_detail::is_space(answer[answer_end])) {
        return std::nullopt;
    }
    const std::int64_t fraction_digits =
        std::min(shared, static_cast<std::int64_t>(std::min(player_end, answer_end))) - point - 1;
    const auto integer_digits = static_cast<std::int64_t>(point - integer_start);
    // "." and "-." are no numbers: a pair without integer digits must share a fraction digit.
    if (integer_digits == 0 && fraction_digits == 0) {
        return std::nullopt;
    }
    const bool leading_digit = integer_digits != 0 && player[integer_start] != '0';
    const std::int64_t needed_digits =
        leading_digit ? std::min(needed.for_absolute, needed.for_relative_at_one_digit - (integer_digits - 1))
                      : needed.for_absolute;
    if (fraction_digits < needed_digits) {
        return std::nullopt;
    }
    return shared_prefix_acceptance{.player_end = player + player_end,
                                    .answer_end = answer + answer_end,
                                    .alike_as_text = player_end == answer_end && shared >= player_end};
}

// One side's block from a separator on, classified once for every decimal whose token it holds
// whole, so that the pairs of a block of short reals are judged from two masks and one compare
// each for their shared bytes. A token ends at white space; its marks are its bytes other than
// digits and a sign that starts it: in a decimal of the form [sign] digits . digits, its point
// alone.
struct decimal_block {
    std::uint64_t spaces;
    std::uint64_t marks;
};

template <kernel_level Level>
[[gnu::always_inline]] inline decimal_block classified_decimals(const unsigned char* at)
{
    const simd::block<Level> bytes(at);
    const std::uint64_t spaces = simd::space_lanes(bytes).bits();
    const std::uint64_t leading_signs = (bytes.equal('+') | bytes.equal('-')).bits() & (spaces << 1U);
    return {.spaces = spaces, .marks = ~bytes.in_range('0', 10).bits() & ~spaces & ~leading_signs};
}

// The thresholds of shared_fraction_digits as bytes shared from a token's start, with the point
// at `point` (the first byte 0): point + 1 + for_absolute; or, for an integer part whose first
// digit is not zero, at most for_relative_at_one_digit + 2 bytes after the sign, wherever the
// point lies. A decimal without integer digits needs a fraction digit: that the absolute
// threshold is taken as one digit at least turns down pairs of tolerances of 1 and more with a
// zero for integer part, which the pair's values then decide.
struct shared_bytes_needed {
    std::int64_t after_point;
    std::int64_t relative_after_sign;

    explicit shared_bytes_needed(const shared_fraction_digits& digits)
        : after_point(1 + std::max<std::int64_t>(digits.for_absolute, 1)),
          relative_after_sign(digits.for_relative_at_one_digit + 2)
    {
    }
};

// A token of a classified block: its first byte, its length and its marks from its first byte on.
struct token_in_block {
    const unsigned char* start;
    unsigned length;
    std::uint64_t marks;
};

enum class block_pair_decision : unsigned char { rejected, accepted, alike_as_text };

// The decision of accepted_by_shared_prefix on a pair of tokens of classified blocks, each with
// 64 bytes of its buffer from its start; it turns down what that turns down, and the pairs named
// above.
template <kernel_level Level>
[[gnu::always_inline]] inline block_pair_decision
decided_in_blocks(const token_in_block& player, const token_in_block& answer, const shared_bytes_needed& needed)
{
    const std::uint64_t player_marks = player.marks & ((std::uint64_t{1} << player.length) - 1);
    const std::uint64_t answer_marks = answer.marks & ((std::uint64_t{1} << answer.length) - 1);
    const auto point = static_cast<std::int64_t>(std::countr_zero(player_marks));
    // The player's one mark is a point, and the answer's one mark lies at the same place.
    const bool one_point = player_marks != 0 && (player_marks & (player_marks - 1)) == 0 &&
                           player.start[point] == '.' && answer_marks == player_marks;
    const std::int64_t sign = number_detail::is_sign(player.start[0]) ? 1 : 0;
    const unsigned char first_digit = player.start[sign];
    const std::int64_t by_absolute = point + needed.after_point;
    const std::int64_t needed_bytes =
        first_digit >= '1' && first_digit <= '9'
            ? std::max(std::min(by_absolute, needed.relative_after_sign + sign), point + 1)
            : by_absolute;
    const std::int64_t shared =
        std::countr_zero(~simd::block<Level>(player.start).equal(simd::block<Level>(answer.start)).bits());
    // Shared bytes past the player's token take in its white space: the two are alike as text.
    if (!one_point || shared < needed_bytes) {
        return block_pair_decision::rejected;
    }
    return player.length == answer.length && shared >= player.length ? block_pair_decision::alike_as_text
                                                                     : block_pair_decision::accepted;
}

// Four pairs are judged at once from each token's first 16 bytes, a slot of a block a token:
// every test of decided_in_blocks becomes a lane-wise test and mask arithmetic within slots of
// 16 bits, with no branch and no wait between one pair and the next. Only pairs that all four
// pass, none of them alike as text, are taken so; anything else goes to the pairs one by one.
namespace slot_detail {

inline constexpr std::uint64_t firsts = 0x0001000100010001U;
inline constexpr std::uint64_t tops = 0x8000800080008000U;
inline constexpr std::uint64_t slot_lanes = 16;

// The lanes below `count` in each slot, for a count taken between 0 and 16.
constexpr std::uint64_t lanes_below(std::int64_t count)
{
    const auto lanes = static_cast<unsigned>(std::clamp<std::int64_t>(count, 0, slot_lanes));
    return ((std::uint64_t{1} << lanes) - 1) * firsts;
}

// The top lane of each slot that has a lane set: every slot has one where this is `tops`.
[[gnu::always_inline]] constexpr std::uint64_t slots_with_one(std::uint64_t lanes)
{
    return (((lanes & ~tops) + ~tops) | lanes) & tops;
}

// The lanes below each slot's lowest lane set, where every slot has one.
[[gnu::always_inline]] constexpr std::uint64_t below_lowest(std::uint64_t lanes)
{
    return (lanes - firsts) & ~lanes;
}

// Each slot's lanes all set where its first lane is, and clear where it is not.
[[gnu::always_inline]] constexpr std::uint64_t whole_slots(std::uint64_t first_lanes)
{
    return first_lanes * 0xFFFFU;
}

} // namespace slot_detail

// The thresholds of shared_bytes_needed as lanes of a slot: the lanes from the point on, moved
// up by `absolute_shift` and kept where `absolute_kept`, are those from the absolute threshold
// on (none where it lies past the slot); the lanes below the relative threshold without a sign
// and with one.
struct slot_thresholds {
    unsigned absolute_shift;
    std::uint64_t absolute_kept;
    std::uint64_t relative_unsigned;
    std::uint64_t relative_signed;

    explicit slot_thresholds(const shared_bytes_needed& needed)
        : absolute_shift(needed.after_point < std::int64_t{slot_detail::slot_lanes}
                             ? static_cast<unsigned>(needed.after_point)
                             : 0U),
          absolute_kept(needed.after_point < std::int64_t{slot_detail::slot_lanes}
                            ? ~slot_detail::lanes_below(needed.after_point)
                            : 0U),
          relative_unsigned(slot_detail::lanes_below(needed.relative_after_sign)),
          relative_signed(slot_detail::lanes_below(needed.relative_after_sign + 1))
    {
    }
};

// Four pairs judged from their tokens' first 16 bytes: whether decided_in_blocks accepts each,
// none of them alike as text, with every token ended within its 16 bytes.
template <kernel_level Level>
[[gnu::always_inline]] inline bool four_pairs_accepted(const simd::quarters& player, const simd::quarters& answer,
                                                       const slot_thresholds& needed)
{
    using namespace slot_detail;
    const simd::block<Level> player_bytes(player);
    const simd::block<Level> answer_bytes(answer);
    const std::uint64_t player_spaces = simd::space_lanes(player_bytes).bits();
    const std::uint64_t answer_spaces = simd::space_lanes(answer_bytes).bits();
    const std::uint64_t player_body = below_lowest(player_spaces);
    const std::uint64_t answer_body = below_lowest(answer_spaces);
    const std::uint64_t signs = (player_bytes.equal('+') | player_bytes.equal('-')).bits() & firsts;
    // As in decided_in_blocks: the player's one mark a slot is a point. The answer's bytes up to
    // it are the player's wherever the pair shares enough, so that the answer's one mark is
    // there too where its bytes after the point are digits.
    const std::uint64_t point = player_body & ~player_bytes.in_range('0', 10).bits() & ~signs;
    const std::uint64_t before_point = below_lowest(point);
    const std::uint64_t answer_marks_after_point =
        answer_body & ~answer_bytes.in_range('0', 10).bits() & ~(before_point | point);
    const bool one_point =
        ((point & (point - firsts)) | (point & ~player_bytes.equal('.').bits()) | answer_marks_after_point) == 0;
    const std::uint64_t by_absolute = ~((~before_point << needed.absolute_shift) & needed.absolute_kept);
    const std::uint64_t by_relative =
        (by_absolute & (needed.relative_unsigned | (needed.relative_signed & whole_slots(signs)))) | before_point |
        point;
    const std::uint64_t nonzero = player_bytes.in_range('1', 9).bits();
    const std::uint64_t leading_digits = whole_slots((nonzero & firsts) | ((nonzero >> 1U) & signs));
    const std::uint64_t needed_lanes = (by_relative & leading_digits) | (by_absolute & ~leading_digits);
    const std::uint64_t same = player_bytes.equal(answer_bytes).bits();
    // A threshold past the player's token would take in its white space: such a pair is alike
    // as text where it is accepted at all.
    const bool shared_enough = ((needed_lanes & ~player_body) | (needed_lanes & ~same)) == 0;
    const std::uint64_t unlike_as_text = (player_body ^ answer_body) | (player_body & ~same);
    // Each token ends within its slot, has a point, and differs from the other as text.
    const bool in_every_slot = (slots_with_one(player_spaces) & slots_with_one(answer_spaces) & slots_with_one(point) &
                                slots_with_one(unlike_as_text)) == tops;
    return one_point & shared_enough & in_every_slot;
}
