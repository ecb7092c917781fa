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
