#include "tokens/token_pair.hpp"

#include "tokens/exact_decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>

namespace {

bool ends_token(int byte)
{
    return byte >= 0 && number_detail::is_space(static_cast<unsigned>(byte));
}

constexpr unsigned char ascii_lower(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

constexpr std::size_t max_tolerance_digits = 19;

// The digits of a scan without its trailing zeros.
std::size_t digits_without_trailing_zeros(const number_scan& scan)
{
    std::size_t count = scan.kept();
    while (count != 0 && scan.digits()[count - 1] == 0) {
        --count;
    }
    return count;
}

} // namespace

std::optional<decimal_tolerance> parse_tolerance(std::string_view text)
{
    number_scan scan;
    for (const char byte : text) {
        if (ends_token(static_cast<unsigned char>(byte))) {
            return std::nullopt;
        }
        scan.step(static_cast<unsigned char>(byte));
    }
    if (!scan.is_number() || scan.exponent_saturated()) {
        return std::nullopt;
    }
    if (scan.is_zero()) {
        return decimal_tolerance{};
    }
    const std::size_t count = digits_without_trailing_zeros(scan);
    if (scan.negative() || scan.nonzero_beyond_kept() || count > max_tolerance_digits) {
        return std::nullopt;
    }
    decimal_tolerance tolerance{.digits = 0, .exponent = scan.magnitude() - static_cast<std::int64_t>(count)};
    for (std::size_t index = 0; index != count; ++index) {
        tolerance.digits = tolerance.digits * 10 + scan.digits()[index];
    }
    return tolerance;
}

namespace {

enum class alike_end : unsigned char { both_ended, differ };

constexpr bool alike_bytes(unsigned char player, unsigned char answer, bool case_sensitive)
{
    return player == answer || (!case_sensitive && ascii_lower(player) == ascii_lower(answer));
}

// Reads both tokens on while their bytes are alike under the case setting, handing each run of
// alike bytes to `take`; stops where they differ or where one of them ends.
template <class Take>
alike_end read_alike(input_stream& player, input_stream& answer, bool case_sensitive, Take take)
{
    for (;;) {
        const int player_byte = player.peek();
        const int answer_byte = answer.peek();
        const bool player_ended = player_byte < 0 || ends_token(player_byte);
        const bool answer_ended = answer_byte < 0 || ends_token(answer_byte);
        if (player_ended || answer_ended) {
            return player_ended && answer_ended ? alike_end::both_ended : alike_end::differ;
        }
        const unsigned char* const player_bytes = player.begin();
        const unsigned char* const answer_bytes = answer.begin();
        const std::size_t count = std::min(player.available(), answer.available());
        std::size_t index = 0;
        while (index != count && !ends_token(player_bytes[index]) &&
               alike_bytes(player_bytes[index], answer_bytes[index], case_sensitive)) {
            ++index;
        }
        take(answer_bytes, answer_bytes + index);
        player.consume(index);
        answer.consume(index);
        if (index == 0) {
            return alike_end::differ;
        }
    }
}

void skip_token(input_stream& side)
{
    while (side.fill()) {
        const unsigned char* position = side.begin();
        while (position != side.end() && !ends_token(*position)) {
            ++position;
        }
        side.consume_to(position);
        if (position != side.end()) {
            return;
        }
    }
}

// Two tokens compared as strings, with no number read.
token_judgement judge_strings(input_stream& player, input_stream& answer, bool case_sensitive)
{
    token_judgement judgement;
    if (read_alike(player, answer, case_sensitive, [](const unsigned char*, const unsigned char*) {}) ==
        alike_end::differ) {
        judgement.difference = token_difference::strings_differ;
        skip_token(player);
        skip_token(answer);
    }
    return judgement;
}

// Reads a side's token up to its next significant digit beyond the kept ones and returns that
// digit, or -1 where the token ends (the stream then stands at the byte after it).
int next_tail_digit(number_scan& scan, input_stream& side)
{
    while (side.fill()) {
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        while (position != end && !ends_token(*position)) {
            const int digit = scan.step(*position++);
            if (digit >= 0) {
                side.consume_to(position);
                return digit;
            }
        }
        side.consume_to(position);
        if (position != end) {
            return -1;
        }
    }
    return -1;
}

void read_to_token_end(number_scan& scan, input_stream& side)
{
    while (next_tail_digit(scan, side) >= 0) {
    }
}

// The digits of two numbers beyond the kept ones, paired by place from the first significant
// digit on (a side whose digits have ended counts zeros): their difference, player's minus
// answer's, is (leading + rest) units of the place `places` past the last kept one, where rest
// lies strictly between -1 and 1 and has the sign rest_order.
struct tail_difference {
    wide_signed leading = 0;
    std::uint64_t places = 0;
    int rest_order = 0;

    [[nodiscard]] bool is_zero() const { return leading == 0; }
};

// Enough digits of a tail difference that a tolerance's 19 lie wholly above its last place
// wherever the two are near.
constexpr wide_signed tail_precision = static_cast<wide_signed>(1'000'000'000'000'000'000) * 1'000'000'000'000'000'000;

// The order of the rest of two tails, read to the ends of both tokens.
int compare_rest(number_scan& player_scan, input_stream& player, number_scan& answer_scan, input_stream& answer)
{
    for (;;) {
        const int player_digit = next_tail_digit(player_scan, player);
        const int answer_digit = next_tail_digit(answer_scan, answer);
        if (player_digit < 0 && answer_digit < 0) {
            return 0;
        }
        const int order = std::max(player_digit, 0) - std::max(answer_digit, 0);
        if (order != 0) {
            read_to_token_end(player_scan, player);
            read_to_token_end(answer_scan, answer);
            return order < 0 ? -1 : 1;
        }
    }
}

// Reads both tokens to their ends, the digits beyond the kept ones in lockstep.
tail_difference read_tails(number_scan& player_scan, input_stream& player, number_scan& answer_scan,
                           input_stream& answer)
{
    // Both sides hold the same digits up to here, those past the kept ones included.
    tail_difference tails;
    tails.places = player_scan.significant() - std::min<std::uint64_t>(player_scan.significant(), kept_digit_count);
    for (;;) {
        const int player_digit = next_tail_digit(player_scan, player);
        const int answer_digit = next_tail_digit(answer_scan, answer);
        if (player_digit < 0 && answer_digit < 0) {
            return tails;
        }
        tails.leading = tails.leading * 10 + (std::max(player_digit, 0) - std::max(answer_digit, 0));
        ++tails.places;
        if (tails.leading >= tail_precision || tails.leading <= -tail_precision) {
            tails.rest_order = compare_rest(player_scan, player, answer_scan, answer);
            return tails;
        }
    }
}

answer_kind kind_of(const number_head& answer, const token_settings& settings)
{
    if (settings.integers_exact && answer.is_integer()) {
        return answer_kind::integer;
    }
    if ((settings.absolute || settings.relative) && answer.is_number()) {
        return answer_kind::real;
    }
    return answer_kind::string;
}

// Whether two numbers, whose digits beyond the kept ones differ by `tails`, are equal.
bool values_equal(const number_scan& player, const number_scan& answer, const tail_difference& tails)
{
    if (player.is_zero() || answer.is_zero()) {
        return player.is_zero() && answer.is_zero();
    }
    if (player.negative() != answer.negative() || player.magnitude() != answer.magnitude() || !tails.is_zero()) {
        return false;
    }
    const std::size_t common = std::min(player.kept(), answer.kept());
    const auto zero = [](unsigned char digit) { return digit == 0; };
    return std::equal(player.digits(), player.digits() + common, answer.digits()) &&
           std::all_of(player.digits() + common, player.digits() + player.kept(), zero) &&
           std::all_of(answer.digits() + common, answer.digits() + answer.kept(), zero);
}

// A non-negative quantity known to lie in [low, high], or in (low, high] when low_open.
struct bounds {
    exact_decimal low;
    exact_decimal high;
    bool low_open = false;
};

// |value| of a number: its kept digits, and less than a unit more when a non-zero digit follows.
struct magnitude_bounds {
    exact_decimal low;
    exact_decimal high;
    bool inexact;
};

magnitude_bounds magnitude_of(const number_scan& scan)
{
    magnitude_bounds magnitude{.low = kept_magnitude(scan), .high = {}, .inexact = scan.nonzero_beyond_kept()};
    magnitude.high =
        magnitude.inexact
            ? exact_sum(magnitude.low, power_of_ten(scan.magnitude() - static_cast<std::int64_t>(kept_digit_count)))
            : magnitude.low;
    return magnitude;
}

// A number far below the other (by more places than the kept digits and a margin) only as a
// bound: above zero and below a unit far past the other's kept digits. That keeps every sum and
// difference within exact_digit_capacity.
void bound_far_below(magnitude_bounds& smaller, std::int64_t larger_power)
{
    smaller.low = exact_decimal{};
    smaller.high = power_of_ten(larger_power - static_cast<std::int64_t>(kept_digit_count + exact_margin));
    smaller.inexact = true;
}

// base + steps * 10^power, which must not be negative.
exact_decimal offset_by(const exact_decimal& base, wide_signed steps, std::int64_t power)
{
    const exact_decimal step = integer_value(static_cast<wide_unsigned>(steps < 0 ? -steps : steps), power);
    return steps < 0 ? exact_difference(base, step) : exact_sum(base, step);
}

// |s - a| for numbers of the same sign and power of ten, from their kept digits and the
// difference of the digits after them. Where that difference lies too many places past the kept
// digits to be added to theirs, it counts as less than a unit far past them.
bounds error_of_aligned(const number_scan& player, const number_scan& answer, const tail_difference& tails)
{
    const exact_decimal player_kept = kept_magnitude(player);
    const exact_decimal answer_kept = kept_magnitude(answer);
    const auto kept_order = exact_compare(player_kept, answer_kept);
    bounds error;
    error.low =
        kept_order >= 0 ? exact_difference(player_kept, answer_kept) : exact_difference(answer_kept, player_kept);
    error.high = error.low;
    if (tails.is_zero()) {
        return error;
    }
    // |s - a| = |kept difference| + sign * (leading + rest) units, the sign that of the kept
    // difference, or of the tails where the kept digits are equal.
    const int sign = kept_order != 0 ? (kept_order > 0 ? 1 : -1) : (tails.leading > 0 ? 1 : -1);
    const wide_signed steps = sign > 0 ? tails.leading : -tails.leading;
    const std::int64_t last_kept = answer.magnitude() - static_cast<std::int64_t>(kept_digit_count);
    const auto margin = static_cast<std::int64_t>(exact_margin);
    const auto places = static_cast<std::int64_t>(tails.places);
    const bool addable = error.low.is_zero() || places <= margin;
    // Past that, |leading| + 1 < 10^38 units bound the tails' part.
    const std::int64_t power = addable ? last_kept - places : std::max(last_kept - places + 38, last_kept - margin);
    const wide_signed near = addable ? steps : (steps > 0 ? 0 : -1);
    const int rest = addable ? tails.rest_order * sign : 1;
    const exact_decimal at = offset_by(error.low, near, power);
    const exact_decimal beyond = offset_by(error.low, near + rest, power);
    const bool beyond_is_higher = rest > 0;
    error.low = rest == 0 || beyond_is_higher ? at : beyond;
    error.high = rest == 0 || !beyond_is_higher ? at : beyond;
    error.low_open = rest != 0;
    return error;
}

// |s - a| from the two magnitudes' bounds.
bounds error_of_bounds(const magnitude_bounds& player, const magnitude_bounds& answer, bool opposite_signs)
{
    bounds error;
    error.low_open = player.inexact || answer.inexact;
    if (opposite_signs) {
        error.low = exact_sum(player.low, answer.low);
        error.high = exact_sum(player.high, answer.high);
    } else if (exact_compare(player.low, answer.high) >= 0) {
        error.low = exact_difference(player.low, answer.high);
        error.high = exact_difference(player.high, answer.low);
    } else if (exact_compare(answer.low, player.high) >= 0) {
        error.low = exact_difference(answer.low, player.high);
        error.high = exact_difference(answer.high, player.low);
    } else {
        // Overlapping bounds: non-zero numbers of different powers of ten, so never equal.
        error.low = exact_decimal{};
        error.low_open = true;
        const exact_decimal above = exact_difference(player.high, answer.low);
        const exact_decimal below = exact_difference(answer.high, player.low);
        error.high = exact_compare(above, below) >= 0 ? above : below;
    }
    return error;
}

bounds error_of(const number_scan& player, const number_scan& answer, const magnitude_bounds& player_magnitude,
                const magnitude_bounds& answer_magnitude, const tail_difference& tails)
{
    const bool both_nonzero = !player.is_zero() && !answer.is_zero();
    const bool opposite_signs = both_nonzero && player.negative() != answer.negative();
    if (both_nonzero && !opposite_signs && player.magnitude() == answer.magnitude()) {
        return error_of_aligned(player, answer, tails);
    }
    return error_of_bounds(player_magnitude, answer_magnitude, opposite_signs);
}

// Whether an error is surely above a tolerance that is at most `limit` (below it when
// limit_open).
bool surely_above(const bounds& error, const exact_decimal& limit, bool limit_open)
{
    const auto order = exact_compare(error.low, limit);
    return order > 0 || (order == 0 && (error.low_open || limit_open));
}

// Shifts a non-zero integer to 19 digits.
leading_part widened(leading_part part)
{
    constexpr std::uint64_t nineteen_digits = 1'000'000'000'000'000'000;
    while (part.leading < nineteen_digits) {
        part.leading *= 10;
        --part.power;
    }
    return part;
}

decimal_estimate estimate_of_ratio(const exact_decimal& numerator, const exact_decimal& denominator)
{
    if (denominator.is_zero()) {
        return {.significand = 0, .exponent = 0, .infinite = true};
    }
    if (numerator.is_zero()) {
        return {};
    }
    constexpr unsigned scale_digits = 4;
    const leading_part top = widened(leading_of(numerator));
    const leading_part bottom = widened(leading_of(denominator));
    const auto ratio = static_cast<wide_unsigned>(top.leading) * 10'000 / bottom.leading;
    return round_estimate(static_cast<std::uint64_t>(ratio), top.power - bottom.power - scale_digits);
}

decimal_estimate estimate_of_value(const exact_decimal& value)
{
    if (value.is_zero()) {
        return {};
    }
    const leading_part part = leading_of(value);
    return round_estimate(part.leading, part.power);
}

// The judgement of two numbers against the tolerances set.
token_judgement judge_within_tolerance(const number_scan& player, const number_scan& answer,
                                       const tail_difference& tails, const token_settings& settings)
{
    magnitude_bounds player_magnitude = magnitude_of(player);
    magnitude_bounds answer_magnitude = magnitude_of(answer);
    const std::int64_t far = static_cast<std::int64_t>(kept_digit_count + exact_margin);
    if (!player.is_zero() && !answer.is_zero()) {
        if (player.magnitude() > answer.magnitude() + far) {
            bound_far_below(answer_magnitude, player.magnitude());
        } else if (answer.magnitude() > player.magnitude() + far) {
            bound_far_below(player_magnitude, answer.magnitude());
        }
    }
    const bounds error = error_of(player, answer, player_magnitude, answer_magnitude, tails);
    bool accepted = settings.absolute && !surely_above(error, tolerance_value(*settings.absolute), false);
    if (settings.relative && !accepted) {
        const exact_decimal limit = exact_product(answer_magnitude.high, *settings.relative);
        accepted = !surely_above(error, limit, answer_magnitude.inexact && settings.relative->digits != 0);
    }
    token_judgement judgement;
    judgement.compared_as = answer_kind::real;
    if (accepted) {
        return judgement;
    }
    judgement.difference = token_difference::outside_tolerance;
    const exact_decimal& shown = error.low.is_zero() ? error.high : error.low;
    judgement.absolute_error = estimate_of_value(shown);
    judgement.relative_error = estimate_of_ratio(shown, kept_magnitude(answer));
    judgement.absolute_broken = settings.absolute.has_value();
    judgement.relative_broken = settings.relative.has_value();
    return judgement;
}

// A value of up to 38 digits: digits * 10^power.
struct short_value {
    wide_unsigned digits;
    std::int64_t power;
};

constexpr std::int64_t wide_digits = 38;

// 10^0 to 10^38, and the largest value that each of them multiplies without overflow.
struct wide_powers {
    std::array<wide_unsigned, wide_digits + 1> power;
    std::array<wide_unsigned, wide_digits + 1> most_multiplied;
};

constexpr wide_powers make_wide_powers()
{
    wide_powers table{};
    wide_unsigned value = 1;
    for (std::size_t index = 0; index != table.power.size(); ++index) {
        table.power[index] = value;
        table.most_multiplied[index] = ~wide_unsigned{0} / value;
        value *= 10;
    }
    return table;
}

constexpr wide_powers wide_power_table = make_wide_powers();

wide_unsigned power_of_ten_wide(std::int64_t power)
{
    return wide_power_table.power[static_cast<std::size_t>(power)];
}

// Exact, at any powers.
std::strong_ordering compare_short(const short_value& left, const short_value& right)
{
    if (left.digits == 0 || right.digits == 0) {
        return (left.digits != 0) <=> (right.digits != 0);
    }
    if (left.power == right.power) {
        return left.digits <=> right.digits;
    }
    const bool left_higher = left.power > right.power;
    const short_value& higher = left_higher ? left : right;
    const short_value& lower = left_higher ? right : left;
    const std::int64_t shift = higher.power - lower.power;
    // 10^39 exceeds every value of 128 bits.
    const bool beyond =
        shift > wide_digits || higher.digits > wide_power_table.most_multiplied[static_cast<std::size_t>(shift)];
    const auto order =
        beyond ? std::strong_ordering::greater : higher.digits * power_of_ten_wide(shift) <=> lower.digits;
    return left_higher ? order : 0 <=> order;
}

short_value value_of(const number_head& head)
{
    return {head.leading(), head.magnitude() - static_cast<std::int64_t>(head.kept())};
}

// Reads a side's token into `head` as far as its buffer holds it, and returns where it ends: at
// white space, or at the end of the data; null where the buffer ends first and the token may go on.
const unsigned char* read_in_buffer(number_head& head, input_stream& side)
{
    side.fill();
    const unsigned char* position = side.begin();
    for (; position != side.end() && !ends_token(*position); ++position) {
        head.step(*position, nullptr);
    }
    return position != side.end() || side.ended() ? position : nullptr;
}

constexpr std::size_t short_digits = 19;

enum class short_outcome : unsigned char { accepted, rejected, too_far_apart };

// A number of up to 38 digits with its sign.
struct signed_short_value {
    short_value magnitude;
    bool negative;
};

// Whether two numbers of up to 19 significant digits each are accepted, by integer arithmetic,
// unless their powers of ten lie too far apart for it.
short_outcome short_values_accepted(const signed_short_value& player, const signed_short_value& answer,
                                    const token_settings& settings, answer_kind kind)
{
    const short_value& output = player.magnitude;
    const short_value& expected = answer.magnitude;
    const bool same_sign = player.negative == answer.negative || output.digits == 0 || expected.digits == 0;
    if (kind == answer_kind::integer) {
        return same_sign && compare_short(output, expected) == 0 ? short_outcome::accepted : short_outcome::rejected;
    }
    const std::int64_t low = std::min(output.power, expected.power);
    if (std::max(output.power, expected.power) - low > static_cast<std::int64_t>(short_digits)) {
        return short_outcome::too_far_apart;
    }
    const wide_unsigned s = output.digits * power_of_ten_wide(output.power - low);
    const wide_unsigned a = expected.digits * power_of_ten_wide(expected.power - low);
    const short_value error{same_sign ? (s > a ? s - a : a - s) : s + a, low};
    const auto within = [&](const std::optional<decimal_tolerance>& tolerance, short_value limit) {
        return tolerance && compare_short(error, limit) <= 0;
    };
    const bool accepted =
        within(settings.absolute, {settings.absolute ? settings.absolute->digits : 0,
                                   settings.absolute ? settings.absolute->exponent : 0}) ||
        within(settings.relative,
               {settings.relative ? static_cast<wide_unsigned>(settings.relative->digits) * expected.digits : 0,
                settings.relative ? settings.relative->exponent + expected.power : 0});
    return accepted ? short_outcome::accepted : short_outcome::rejected;
}

short_outcome short_numbers_accepted(const number_head& player, const number_head& answer,
                                     const token_settings& settings, answer_kind kind)
{
    return short_values_accepted({value_of(player), player.negative()}, {value_of(answer), answer.negative()}, settings,
                                 kind);
}

// The judgement of a pair that lies wholly in both buffers where it needs no more than a
// number's first 19 digits, or where the answer is text; nullopt for every other pair, with
// both streams as they were.
bool quick_judgement(const number_head& common, input_stream& player, input_stream& answer,
                     const token_settings& settings, token_judgement& judgement)
{
    number_head player_head = common;
    number_head answer_head = common;
    const unsigned char* const player_end = read_in_buffer(player_head, player);
    const unsigned char* const answer_end = read_in_buffer(answer_head, answer);
    if (player_end == nullptr || answer_end == nullptr) {
        return false;
    }
    judgement.compared_as = kind_of(answer_head, settings);
    if (judgement.compared_as == answer_kind::string) {
        const bool equal = std::equal(
            player.begin(), player_end, answer.begin(), answer_end,
            [&](unsigned char left, unsigned char right) { return alike_bytes(left, right, settings.case_sensitive); });
        judgement.difference = equal ? token_difference::none : token_difference::strings_differ;
    } else {
        if (!player_head.is_number()) {
            judgement.difference = token_difference::not_a_number;
        } else if (player_head.kept() > short_digits || answer_head.kept() > short_digits ||
                   short_numbers_accepted(player_head, answer_head, settings, judgement.compared_as) !=
                       short_outcome::accepted) {
            return false; // the full judgement gives the errors
        }
    }
    player.consume_to(player_end);
    answer.consume_to(answer_end);
    return true;
}

// A token of the number grammar with at most 19 mantissa digits (leading zeros counted) and an
// exponent of at most four digits: (-1)^negative * digits * 10^power.
struct short_number {
    signed_short_value value{};
    bool integer = false; // of the grammar sign? digit+
};

constexpr std::size_t short_exponent_digits = 4;

// 10^0 to 10^19, every power a short number's digits reach.
constexpr std::array<std::uint64_t, short_digits + 1> powers_of_ten = [] {
    std::array<std::uint64_t, short_digits + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The value of the `count` (1 to 8) digits in the lowest bytes of `word`, the first the most
// significant: the bytes above them are shifted out, and the pairs, fours and eights of digits
// combined by multiplication.
std::uint64_t digits_value(std::uint64_t word, unsigned count)
{
    constexpr std::uint64_t lanes = 0x000000FF000000FFU;
    std::uint64_t value = (word - 0x3030303030303030U) << (8U * (8U - count));
    value = value * 10 + (value >> 8U);
    return ((value & lanes) * (100 + (1'000'000ULL << 32U)) + ((value >> 16U) & lanes) * (1 + (10'000ULL << 32U))) >>
           32U;
}

// Reads digits at `position` into `value` while there are any and `count` stays within `most`,
// eight at a time where the buffer holds as many. Gives the first byte after them, or null where
// the run of digits goes on past `most`.
const unsigned char* read_digit_run(const unsigned char* position, const unsigned char* end, std::uint64_t& value,
                                    std::size_t& count, std::size_t most)
{
    while (end - position >= 8) {
        const std::uint64_t word = number_detail::load_word(position);
        const std::uint64_t stops = number_detail::non_digit_bits(word);
        const auto run = stops == 0 ? 8U : static_cast<unsigned>(std::countr_zero(stops)) / 8U;
        if (count + run > most) {
            return nullptr;
        }
        if (run != 0) {
            value = value * powers_of_ten[run] + digits_value(word, run);
            count += run;
        }
        position += run;
        if (run != 8) {
            return position;
        }
    }
    for (; position != end && number_detail::is_digit(*position); ++position) {
        if (count == most) {
            return nullptr;
        }
        value = value * 10 + static_cast<unsigned char>(*position - '0');
        ++count;
    }
    return position;
}

// Reads the token at `begin` as a short number within [begin, end), where `data_ends` tells
// whether the data end at `end`. Gives where the token ends; null where it is no short number or
// may go on past `end`. Steps through the token's parts one run of digits at a time.
const unsigned char* read_short_number_stepwise(const unsigned char* begin, const unsigned char* end, bool data_ends,
                                                short_number& number)
{
    const unsigned char* position = begin;
    if (position != end && number_detail::is_sign(*position)) {
        number.value.negative = *position++ == '-';
    }
    std::uint64_t digits = 0;
    std::size_t mantissa_digits = 0;
    position = read_digit_run(position, end, digits, mantissa_digits, short_digits);
    std::size_t fraction_digits = 0;
    const bool point = position != nullptr && position != end && *position == '.';
    if (point) {
        const std::size_t integer_digits = mantissa_digits;
        position = read_digit_run(position + 1, end, digits, mantissa_digits, short_digits);
        fraction_digits = mantissa_digits - integer_digits;
    }
    if (position == nullptr || mantissa_digits == 0) {
        return nullptr;
    }
    std::uint64_t exponent = 0;
    bool exponent_negative = false;
    const bool has_exponent = position != end && number_grammar::is_exponent_mark(*position);
    if (has_exponent) {
        ++position;
        if (position != end && number_detail::is_sign(*position)) {
            exponent_negative = *position++ == '-';
        }
        std::size_t exponent_digits = 0;
        position = read_digit_run(position, end, exponent, exponent_digits, short_exponent_digits);
        if (position == nullptr || exponent_digits == 0) {
            return nullptr;
        }
    }
    const bool ends_here = position != end ? number_detail::is_space(*position) : data_ends;
    if (!ends_here) {
        return nullptr;
    }
    const auto written_exponent = static_cast<std::int64_t>(exponent);
    number.value.magnitude = {.digits = digits,
                              .power = (exponent_negative ? -written_exponent : written_exponent) -
                                       static_cast<std::int64_t>(fraction_digits)};
    number.integer = !point && !has_exponent;
    return position;
}

// The bytes a decimal of the common form is read from at once: a sign, 19 digits, a point and
// the byte after them fit, with room to spare. Its digits are read a word at a time, so that
// the buffer must hold a word more after the window.
constexpr std::size_t plain_decimal_window = 24;
constexpr std::size_t plain_decimal_reach = 1 + plain_decimal_window + 8;

// One bit for each byte of `word` that is not a digit, byte i's as bit i.
[[gnu::always_inline]] inline unsigned non_digit_byte_mask(std::uint64_t word)
{
    constexpr std::uint64_t gather_low_bits = 0x0102040810204080U;
    return static_cast<unsigned>(((number_detail::non_digit_bits(word) >> 7U) * gather_low_bits) >> 56U);
}

// The value of the `count` (at most 19) digits at `digits`, which the window holds.
[[gnu::always_inline]] inline std::uint64_t digit_string_value(const unsigned char* digits, unsigned count)
{
    std::uint64_t value = 0;
    for (; count > 8; count -= 8, digits += 8) {
        value = value * powers_of_ten[8] + digits_value(number_detail::load_word(digits), 8);
    }
    return count == 0 ? value : value * powers_of_ten[count] + digits_value(number_detail::load_word(digits), count);
}

// Reads the token at `begin`, whose buffer holds at least its reach, as a decimal
// of the common form, [sign] digits [. digits] ended by white space, from a mask of the window's
// digit bytes: no branch depends on how many digits each part has. Gives where the token ends;
// null where it has another form, which the stepwise reading then takes.
[[gnu::always_inline]] inline const unsigned char* read_plain_decimal(const unsigned char* begin, short_number& number)
{
    const bool signed_token = number_detail::is_sign(*begin);
    const unsigned char* const digits = begin + (signed_token ? 1 : 0);
    const unsigned stops = non_digit_byte_mask(number_detail::load_word(digits)) |
                           (non_digit_byte_mask(number_detail::load_word(digits + 8)) << 8U) |
                           (non_digit_byte_mask(number_detail::load_word(digits + 16)) << 16U) |
                           (1U << plain_decimal_window);
    const auto integer_digits = static_cast<unsigned>(std::countr_zero(stops));
    const bool point = integer_digits < plain_decimal_window && digits[integer_digits] == '.';
    const unsigned fraction_start = integer_digits + (point ? 1 : 0);
    const unsigned fraction_digits = point ? static_cast<unsigned>(std::countr_zero(stops >> fraction_start)) : 0;
    const unsigned token_end = fraction_start + fraction_digits;
    if (integer_digits + fraction_digits > short_digits || integer_digits + fraction_digits == 0 ||
        token_end >= plain_decimal_window || !number_detail::is_space(digits[token_end])) {
        return nullptr;
    }
    number.value.negative = signed_token && *begin == '-';
    number.value.magnitude = {.digits = digit_string_value(digits, integer_digits) * powers_of_ten[fraction_digits] +
                                        digit_string_value(digits + fraction_start, fraction_digits),
                              .power = -static_cast<std::int64_t>(fraction_digits)};
    number.integer = !point;
    return digits + token_end;
}

const unsigned char* read_short_number(const unsigned char* begin, const unsigned char* end, bool data_ends,
                                       short_number& number)
{
    if (static_cast<std::size_t>(end - begin) >= plain_decimal_reach) {
        if (const unsigned char* const token_end = read_plain_decimal(begin, number)) {
            return token_end;
        }
    }
    return read_short_number_stepwise(begin, end, data_ends, number);
}

// Any pair, read across buffers, with every digit of both numbers taken into account.
token_judgement judge_in_full(const token_prefix& common, input_stream& player, input_stream& answer,
                              const token_settings& settings)
{
    number_scan player_scan = common.scan();
    const auto take = [&](const unsigned char* begin, const unsigned char* end) { player_scan.feed(begin, end); };
    if (read_alike(player, answer, settings.case_sensitive, take) == alike_end::both_ended) {
        token_judgement equal;
        equal.compared_as = kind_of(player_scan, settings);
        return equal;
    }
    number_scan answer_scan = player_scan;
    const tail_difference tails = read_tails(player_scan, player, answer_scan, answer);
    const answer_kind kind = kind_of(answer_scan, settings);
    token_judgement judgement;
    judgement.compared_as = kind;
    if (kind == answer_kind::string) {
        judgement.difference = token_difference::strings_differ;
    } else if (!player_scan.is_number()) {
        judgement.difference = token_difference::not_a_number;
    } else if (kind == answer_kind::integer) {
        judgement.difference =
            values_equal(player_scan, answer_scan, tails) ? token_difference::none : token_difference::integers_differ;
    } else {
        return judge_within_tolerance(player_scan, answer_scan, tails, settings);
    }
    return judgement;
}

} // namespace

token_judgement judge_token_pair(const token_prefix& common, input_stream& player, input_stream& answer,
                                 const token_settings& settings)
{
    // With integers exact and no tolerance, integers are compared by value and all else as text.
    if (!settings.absolute && !settings.relative && !settings.integers_exact) {
        return judge_strings(player, answer, settings.case_sensitive);
    }
    token_judgement judgement;
    if (quick_judgement(common.scan(), player, answer, settings, judgement)) {
        return judgement;
    }
    return judge_in_full(common, player, answer, settings);
}

bool judge_short_numbers(const unsigned char* player_token, input_stream& player, const unsigned char* answer_token,
                         input_stream& answer, const token_settings& settings, token_judgement& judgement)
{
    short_number output;
    short_number expected;
    const unsigned char* const player_end = read_short_number(player_token, player.end(), player.ended(), output);
    if (player_end == nullptr) {
        return false;
    }
    const unsigned char* const answer_end = read_short_number(answer_token, answer.end(), answer.ended(), expected);
    if (answer_end == nullptr) {
        return false;
    }
    const answer_kind kind = settings.integers_exact && expected.integer ? answer_kind::integer
                             : settings.absolute || settings.relative    ? answer_kind::real
                                                                         : answer_kind::string;
    if (kind == answer_kind::string ||
        short_values_accepted(output.value, expected.value, settings, kind) != short_outcome::accepted) {
        return false;
    }
    judgement = token_judgement{};
    judgement.compared_as = kind;
    player.consume_to(player_end);
    answer.consume_to(answer_end);
    return true;
}
