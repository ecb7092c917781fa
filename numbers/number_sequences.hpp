#pragma once

#include "core/outcome.hpp"
#include "core/processor_features.hpp"
#include "input/input_stream.hpp"
#include "numbers/number_read.hpp"
#include "numbers/number_text_scan.hpp"
#include "simd/compress.hpp"
#include "simd/levels.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// How a side that gives no number at a step is judged: chk_grid_numbers also compares the
// two conversion results, chk_column_numbers counts such a side as -1, chk_row_numbers lets
// it keep its last number (-1 before the first).
enum class sequence_rule { grid, column, row };

// The steps of compare_number_sequences, templates that each program instantiates for its own
// rule and step count. The parts that reach the blocks are always inlined: one compiled on its
// own would hold the blocks' operations as calls, since a function without the level's target
// cannot inline them, and the entry's flattening does not take them in afterwards.
namespace number_sequence_detail {

using number_detail::is_digit;
using number_detail::is_sign;
using number_detail::is_space;

enum class identical_steps { none, passed_over, stand_still };

// What a pass over identical bytes did: how many number steps it took, and for a stand-still,
// the offset on each side of the text that is not a number where both sides stopped.
struct identical_pass {
    identical_steps steps = identical_steps::none;
    std::uint64_t step_count = 0;
    std::uint64_t player_stop = 0;
    std::uint64_t answer_stop = 0;
};

// The number steps that identical bytes take, counted in [bytes + from, bytes + to) where the
// bytes from `bytes` on are taken from the start of a step: one for each sign (with its digits,
// or alone) and one for each run of digits that no sign leads. Counts add up over ranges.
template <class Searches>
[[gnu::always_inline]] inline std::uint64_t count_number_steps(const unsigned char* bytes, std::size_t from,
                                                               std::size_t to)
{
    std::uint64_t steps = 0;
    // Whether the byte before is a digit or a sign, carried into the next 64.
    std::uint64_t led_before = from != 0 && (is_digit(bytes[from - 1]) || is_sign(bytes[from - 1])) ? 1 : 0;
    std::size_t index = from;
    for (; index + 64 <= to; index += 64) {
        const number_text_bits bits = Searches::classify(bytes + index);
        const std::uint64_t led = ((bits.digit | bits.sign) << 1U) | led_before;
        steps += static_cast<unsigned>(std::popcount(bits.sign) + std::popcount(bits.digit & ~led));
        led_before = (bits.digit | bits.sign) >> 63U;
    }
    bool led = led_before != 0;
    for (; index < to; ++index) {
        const unsigned char byte = bytes[index];
        steps += is_sign(byte) || (is_digit(byte) && !led) ? 1U : 0U;
        led = is_sign(byte) || is_digit(byte);
    }
    return steps;
}

// The steps in [0, to), from what a scan counted on the way and the count of the difference.
template <class Searches>
[[gnu::always_inline]] inline std::uint64_t number_steps_before(const unsigned char* bytes, std::size_t to,
                                                                const counted_number_steps& counted)
{
    return counted.end <= to ? counted.count + count_number_steps<Searches>(bytes, counted.end, to)
                             : counted.count - count_number_steps<Searches>(bytes, to, counted.end);
}

// Where both sides' next bytes are the same, both take the same number steps through them and
// every such step passes. Moves both sides to the start of the last number that begins in
// that stretch; its number read then follows as usual, reads the rest of it wherever it ends
// and sets both values. When the stretch reaches a byte that is not number text, both sides
// will stand still at that same byte, and nothing after it is ever read.
template <class Searches, step_count Count>
[[gnu::always_inline]] inline identical_pass pass_over_identical_steps(input_stream& player, input_stream& answer)
{
    const std::size_t length = std::min(player.available(), answer.available());
    const unsigned char* const bytes = player.begin();
    if (length == 0 || *bytes != *answer.begin()) {
        return {};
    }
    counted_number_steps counted;
    const std::size_t stop = Count == step_count::kept
                                 ? Searches::find_stop_counting(bytes, answer.begin(), length, counted)
                                 : Searches::find_stop(bytes, answer.begin(), length);
    if constexpr (Count == step_count::kept) {
        // The line ends of the whole rounds, for the places the streams show: the bytes are the
        // same on both sides, and a buffer's reader counts only the bytes around them.
        count_lines_of_both(player, answer, counted.end, counted.newlines);
    }
    if (stop != length && bytes[stop] == answer.begin()[stop]) {
        // White space before the text is consumed by one more step that finds no number there,
        // and the step after it stands still.
        const std::uint64_t steps_before = stop != 0 && is_space(bytes[stop - 1]) ? 1 : 0;
        return {.steps = identical_steps::stand_still,
                .step_count =
                    Count == step_count::kept ? number_steps_before<Searches>(bytes, stop, counted) + steps_before : 0,
                .player_stop = player.offset() + stop,
                .answer_stop = answer.offset() + stop};
    }
    std::size_t index = stop;
    while (index != 0 && !is_digit(bytes[index - 1])) {
        --index;
    }
    while (index != 0 && is_digit(bytes[index - 1])) {
        --index;
    }
    if (index != 0 && is_sign(bytes[index - 1])) {
        --index;
    }
    if (index == 0) {
        return {};
    }
    const std::uint64_t steps = Count == step_count::kept ? number_steps_before<Searches>(bytes, index, counted) : 0;
    player.consume(index);
    answer.consume(index);
    return {.steps = identical_steps::passed_over, .step_count = steps};
}

// The numbers written plainly in a side's next 64 bytes, an optional sign and digits, each
// ended inside those bytes. They stop at the first byte that would take a step of another
// kind: a byte that is not number text, or a sign without a digit after it.
class plain_numbers {
public:
    static constexpr std::size_t window = 64;
    static constexpr std::size_t reach = window + 32; // a number's bytes are compared 32 at a time

    plain_numbers(const unsigned char* bytes, const number_text_bits& bits) : bytes_(bytes)
    {
        const std::uint64_t digit_starts = bits.digit & ~(bits.digit << 1U);
        const std::uint64_t digit_ends = bits.digit & ~(bits.digit >> 1U) & ~(std::uint64_t{1} << 63U);
        const std::uint64_t signed_starts = (digit_starts >> 1U) & bits.sign;
        const std::uint64_t stops = bits.other | (bits.sign & ~(bits.digit >> 1U));
        const std::uint64_t before_stop = (stops & (0 - stops)) - 1U;
        starts_ = ((digit_starts & ~(signed_starts << 1U)) | signed_starts) & before_stop;
        ends_ = digit_ends & before_stop;
        number_bytes_ = (bits.digit | bits.sign) & before_stop;
        spaces_ = ~(bits.digit | bits.sign | bits.other);
    }

    [[nodiscard]] bool has_number() const { return ends_ != 0; }
    // Where the next number's text begins, at its sign or first digit, and where it ends.
    [[nodiscard]] unsigned start() const { return static_cast<unsigned>(std::countr_zero(starts_)); }
    [[nodiscard]] unsigned end() const { return static_cast<unsigned>(std::countr_zero(ends_)) + 1U; }
    [[nodiscard]] const unsigned char* bytes() const { return bytes_; }
    // The bits of the numbers' starts, last digits and bytes, from the byte `from` on.
    [[nodiscard]] std::uint64_t starts_from(unsigned from) const { return starts_ >> from; }
    // Where the first number that starts at `from` or later starts, 64 or more when none does.
    [[nodiscard]] unsigned next_start(unsigned from) const
    {
        return from < 64 ? from + static_cast<unsigned>(std::countr_zero(starts_ >> from)) : 64;
    }
    [[nodiscard]] std::uint64_t last_digits_from(unsigned from) const { return ends_ >> from; }
    [[nodiscard]] std::uint64_t number_bytes_from(unsigned from) const { return number_bytes_ >> from; }
    // The bits of the white space, before a stop or after it, from the byte `from` on.
    [[nodiscard]] std::uint64_t spaces_from(unsigned from) const { return spaces_ >> from; }
    void next()
    {
        starts_ &= starts_ - 1U;
        ends_ &= ends_ - 1U;
    }

private:
    const unsigned char* bytes_;
    std::uint64_t starts_;
    std::uint64_t ends_;
    std::uint64_t number_bytes_;
    std::uint64_t spaces_;
};

// A side's next 64 bytes as far as the pairing of alike numbers needs them: where its white
// space lies. Its numbers are worked out only where that pairing fails.
struct spaced_window {
    const unsigned char* bytes;
    std::uint64_t spaces;

    // Where its first byte that is not white space lies, 64 when there is none.
    [[nodiscard]] unsigned first_text() const { return static_cast<unsigned>(std::countr_zero(~spaces)); }
    // Where its first byte at `from` or later that is not white space lies, 64 or more when there
    // is none.
    [[nodiscard]] unsigned next_text(unsigned from) const
    {
        return from < 64 ? from + static_cast<unsigned>(std::countr_zero(~spaces >> from)) : 64;
    }
};

// Numbers paired at once, from the first number of each side on.
struct alike_numbers {
    unsigned count = 0;
    unsigned end = 0;    // past the last pair's text, from the first number's start
    unsigned length = 0; // of the last pair's text
};

// Where both sides lay out their numbers alike from their first numbers on, in the same places
// with the same bytes or white space on both (as one number a line against ten a line does
// between line ends), every player's number that ends before the first other difference is a
// pair of the same text: they are paired at once, without a comparison for each. In that stretch
// the answer holds the same bytes as the player but for white space, so its numbers, ends and
// stops lie where the player's do and need not be worked out; a number's byte after its last
// digit must lie in the stretch too, or the answer's number might run on. The first numbers
// must start within 32 bytes, so that 64 bytes from them are buffered.
template <class Searches>
[[gnu::always_inline]] inline alike_numbers pair_alike_numbers(const plain_numbers& player, const spaced_window& answer)
{
    constexpr unsigned furthest_first = plain_numbers::reach - plain_numbers::window;
    const unsigned player_first = player.start();
    const unsigned answer_first = answer.first_text();
    if (player_first > furthest_first || answer_first > furthest_first) {
        return {};
    }
    // Where both windows start at their first numbers, as they mostly do after the first one, the
    // bytes are compared from places known before the classes, and no load waits for them.
    const std::uint64_t equal = (player_first | answer_first) == 0
                                    ? Searches::equal_bytes(player.bytes(), answer.bytes)
                                    : Searches::equal_bytes(player.bytes() + player_first, answer.bytes + answer_first);
    const std::uint64_t alike = equal | (player.spaces_from(player_first) & (answer.spaces >> answer_first));
    const std::uint64_t before_difference = (~alike & (alike + 1U)) - 1U;
    const std::uint64_t paired_last_digits = player.last_digits_from(player_first) & (before_difference >> 1U);
    if (paired_last_digits == 0) {
        return {};
    }
    const unsigned last_digit = 63U - static_cast<unsigned>(std::countl_zero(paired_last_digits));
    const std::uint64_t starts_to_last = player.starts_from(player_first) & ((std::uint64_t{2} << last_digit) - 1U);
    const unsigned last_start = 63U - static_cast<unsigned>(std::countl_zero(starts_to_last));
    return {.count = static_cast<unsigned>(std::popcount(paired_last_digits)),
            .end = last_digit + 1U,
            .length = last_digit + 1U - last_start};
}

// The pass over numbers laid out otherwise, a stretch at a time: each side keeps its bytes but
// for white space, of which each run keeps its first byte, so that where both sides hold the
// same numbers their kept bytes are the same but for which white space byte stands for a run. A
// stretch of each side is compressed whole before the two are compared, so that no block waits
// on the comparison of the one before. Each side's stretch stops at the first byte that the
// comparison could take for white space, a byte below '+' that is not white space: before it, a
// kept byte below '+' is white space on both sides, and the comparison needs no classes. The
// player's stretch also stops at the first byte that takes a step of another kind, a byte that is
// not number text or a sign without a digit after it, and counts its numbers as its blocks are
// kept; the answer's bytes that are not number text differ from the player's, which are. A
// stretch takes `first_kept_bytes` kept bytes at first, for sides that differ soon after, and
// twice as many each time one agrees whole, up to `most_kept_bytes`.
inline constexpr std::size_t kept_blocks = 64;
static_assert(kept_blocks <= 255, "the separators of a stretch are counted in byte lanes");
inline constexpr std::size_t first_kept_bytes = 128;
inline constexpr std::size_t most_kept_bytes = 2048;

// One side's stretch: for each block the kept bytes before it, and on the player's side the
// numbers (runs of digits) begun before it, both where keep_number_text keeps it; the kept bytes
// of its blocks, those it counts and those before the first stop (all of them where there is
// none), and the kept bytes, with room for the 64 that a block's compress and the comparison's
// last load may touch.
struct kept_number_text {
    std::array<std::size_t, kept_blocks> before;
    std::array<std::size_t, kept_blocks> numbers_before;
    std::size_t blocks;
    std::size_t in_blocks;
    std::size_t count;
    std::size_t before_stop;
    std::array<unsigned char, (kept_blocks + 1) * simd::block_bytes> bytes;
};

enum class kept_side { player, answer };

// The keep mask of a block: all but white space after white space, where the byte before the
// first block of a stretch counts as white space.
inline std::uint64_t number_text_keep(std::uint64_t space, std::uint64_t space_before)
{
    return ~(space & ((space << 1U) | space_before));
}

// Compresses blocks from `from` on into `kept` until it holds `want` bytes, its room is full, the
// next block would not lie before `end` or a block holds a stop. The run of white space that the
// stretch begins in is dropped whole: both sides stand at the start of a step, where white
// space is skipped.
template <class Searches, kept_side Side>
[[gnu::always_inline]] inline void keep_number_text(const unsigned char* from, const unsigned char* end,
                                                    std::size_t want, kept_number_text& kept)
{
    constexpr std::uint64_t last_bit = std::uint64_t{1} << 63U;
    // Counted in locals: the stores of kept bytes may alias anything, and would send the counts
    // through memory.
    std::uint64_t space_before = 1;
    std::uint64_t digit_before = 0;
    std::uint64_t sign_before = 0;
    std::size_t blocks = 0;
    std::size_t count = 0;
    std::size_t numbers = 0;
    std::size_t before_stop = SIZE_MAX;
    for (const unsigned char* block = from;
         count < want && blocks < kept_blocks && end - block >= std::ptrdiff_t{simd::block_bytes};
         block += simd::block_bytes) {
        std::uint64_t space = 0;
        std::uint64_t stops = 0;
        if constexpr (Side == kept_side::player) {
            const number_text_bits bits = Searches::classify(block);
            if ((sign_before & ~bits.digit & 1U) != 0) {
                // The last byte kept, a sign at the end of the block before, has no digit after it.
                before_stop = count - 1;
                break;
            }
            space = ~(bits.digit | bits.sign | bits.other);
            stops = bits.other | (bits.sign & ~(bits.digit >> 1U) & ~last_bit);
            kept.numbers_before[blocks] = numbers;
            numbers += static_cast<unsigned>(std::popcount(bits.digit & ~((bits.digit << 1U) | digit_before)));
            digit_before = bits.digit >> 63U;
            sign_before = bits.sign >> 63U;
        } else {
            space = Searches::space_bytes(block);
            stops = Searches::below_sign(block) & ~space;
        }
        const std::uint64_t keep = number_text_keep(space, space_before);
        space_before = space >> 63U;
        kept.before[blocks] = count;
        ++blocks;
        const std::size_t kept_here = simd::compress_store<Searches::level>(kept.bytes.data() + count, block, keep);
        if (stops != 0) {
            before_stop = count + static_cast<unsigned>(std::popcount(keep & ((stops & (0 - stops)) - 1U)));
            count += kept_here;
            break;
        }
        count += kept_here;
    }
    kept.blocks = blocks;
    kept.in_blocks = count;
    kept.count = count;
    kept.before_stop = std::min(before_stop, count);
    // The comparison's last load reads past the kept bytes: they are given a value.
    std::memset(kept.bytes.data() + count, 0, simd::block_bytes);
}

// The keep mask of block `block` of the stretch that starts at `from`, worked out again.
template <class Searches>
[[gnu::always_inline]] inline std::uint64_t keep_of_block(const unsigned char* from, std::size_t block)
{
    const unsigned char* const bytes = from + block * simd::block_bytes;
    return number_text_keep(Searches::space_bytes(bytes), block == 0 || is_space(bytes[-1]) ? 1U : 0U);
}

// How far into its stretch, which starts at `from`, a side moves to reach its kept byte of rank
// `rank`; to the end of its blocks where it keeps no more.
template <class Searches>
[[gnu::always_inline]] inline std::size_t place_of_kept(const unsigned char* from, const kept_number_text& kept,
                                                        std::size_t rank)
{
    if (rank >= kept.count) {
        return kept.blocks * simd::block_bytes;
    }
    std::size_t block = 0;
    while (block + 1 < kept.blocks && kept.before[block + 1] <= rank) {
        ++block;
    }
    return block * simd::block_bytes +
           simd::ranked_bit<Searches::level>(keep_of_block<Searches>(from, block),
                                             static_cast<unsigned>(rank - kept.before[block]));
}

// The rank among its stretch's kept bytes of the kept byte `place` bytes into the stretch.
template <class Searches>
[[gnu::always_inline]] inline std::size_t rank_of_kept(const unsigned char* from, const kept_number_text& kept,
                                                       std::size_t place)
{
    const std::size_t block = place / simd::block_bytes;
    const std::uint64_t below = (std::uint64_t{1} << (place % simd::block_bytes)) - 1U;
    return kept.before[block] + static_cast<unsigned>(std::popcount(keep_of_block<Searches>(from, block) & below));
}

// As place_of_kept, for a stretch kept without classes, which holds the kept byte of rank `rank`:
// found from the last block back, by the blocks' keep masks worked out again, since the ranks
// looked for lie near a stretch's end.
template <class Searches>
[[gnu::always_inline]] inline std::size_t place_of_spaced_kept(const unsigned char* from, const kept_number_text& kept,
                                                               std::size_t rank)
{
    std::size_t block = kept.blocks - 1;
    std::uint64_t keep = keep_of_block<Searches>(from, block);
    std::size_t before = kept.in_blocks - static_cast<unsigned>(std::popcount(keep));
    while (before > rank) {
        --block;
        keep = keep_of_block<Searches>(from, block);
        before -= static_cast<unsigned>(std::popcount(keep));
    }
    return block * simd::block_bytes + simd::ranked_bit<Searches::level>(keep, static_cast<unsigned>(rank - before));
}

// How many kept bytes both stretches hold alike from their start, before either side's first
// stop: the same, or white space on both sides.
template <class Searches>
[[gnu::always_inline]] inline std::size_t kept_alike(const kept_number_text& from_player,
                                                     const kept_number_text& from_answer)
{
    const std::size_t common = std::min(from_player.before_stop, from_answer.before_stop);
    for (std::size_t first = 0; first < common; first += simd::block_bytes) {
        const unsigned char* const player = from_player.bytes.data() + first;
        const unsigned char* const answer = from_answer.bytes.data() + first;
        const std::uint64_t alike =
            Searches::equal_bytes(player, answer) | (Searches::below_sign(player) & Searches::below_sign(answer));
        if (alike != ~std::uint64_t{0}) {
            return std::min(common, first + static_cast<std::size_t>(std::countr_one(alike)));
        }
    }
    return common;
}

// The numbers of a player's stretch, from `from` on, whose last digits lie before `limit`:
// how many, and where the last one ends, past its last digit.
struct numbers_before_limit {
    std::uint64_t count = 0;
    std::size_t end = 0;
};

template <class Searches>
[[gnu::always_inline]] inline numbers_before_limit count_numbers_before(const unsigned char* from,
                                                                        const kept_number_text& kept, std::size_t limit)
{
    if (limit == 0) {
        return {};
    }
    const std::size_t block = limit / simd::block_bytes;
    const std::uint64_t digit = Searches::classify(from + block * simd::block_bytes).digit;
    const std::uint64_t digit_before = block != 0 && is_digit(from[(block * simd::block_bytes) - 1]) ? 1U : 0U;
    const std::uint64_t below = (std::uint64_t{1} << (limit % simd::block_bytes)) - 1U;
    // The runs begun before the limit, but for one that goes on past it.
    const std::uint64_t count = kept.numbers_before[block] +
                                static_cast<unsigned>(std::popcount(digit & ~((digit << 1U) | digit_before) & below)) -
                                (is_digit(from[limit - 1]) && is_digit(from[limit]) ? 1U : 0U);
    if (count == 0) {
        return {};
    }
    std::size_t end = limit;
    while (!is_digit(from[end - 1]) || is_digit(from[end])) {
        --end;
    }
    return {.count = count, .end = end};
}

// The room for a stretch of each side, left unset since each stretch fills it before it is read,
// and what the next pair of stretches takes.
struct kept_number_pair {
    std::size_t want = first_kept_bytes;
    kept_number_text player;
    kept_number_text answer;
};

// What a stretch of each side paired: how many numbers, how far each side moves on, to the byte
// after the last pair's text, and whether the two agreed to the end.
struct paired_stretch {
    std::uint64_t count = 0;
    std::size_t player_end = 0;
    std::size_t answer_end = 0;
    bool whole = false;
};

// Pairs the numbers of a stretch of each side that lie before the first kept byte that is not
// alike; a number is paired where the kept byte after its last digit is alike too, so that
// neither side's number runs on, and then both sides' numbers end at the same kept byte.
template <class Searches>
[[gnu::always_inline]] inline paired_stretch
pair_kept_numbers_exactly(const unsigned char* player, const unsigned char* player_end, const unsigned char* answer,
                          const unsigned char* answer_end, kept_number_pair& pair)
{
    keep_number_text<Searches, kept_side::player>(player, player_end, pair.want, pair.player);
    keep_number_text<Searches, kept_side::answer>(answer, answer_end, pair.want, pair.answer);
    const std::size_t alike = kept_alike<Searches>(pair.player, pair.answer);
    if (alike == 0) {
        return {};
    }
    const numbers_before_limit numbers =
        count_numbers_before<Searches>(player, pair.player, place_of_kept<Searches>(player, pair.player, alike) - 1);
    if (numbers.count == 0) {
        return {};
    }
    const std::size_t last_digit = rank_of_kept<Searches>(player, pair.player, numbers.end - 1);
    return {.count = numbers.count,
            .player_end = numbers.end,
            .answer_end = place_of_kept<Searches>(answer, pair.answer, last_digit) + 1,
            .whole = alike == std::min(pair.player.count, pair.answer.count) &&
                     pair.player.before_stop == pair.player.count && pair.answer.before_stop == pair.answer.count};
}

// Where the blocks that a stretch from `from` may take end: as many as fit before `end`, and
// no more than its room holds.
inline const unsigned char* spaced_blocks_end(const unsigned char* from, const unsigned char* end)
{
    const auto fit = static_cast<std::size_t>(end - from) / simd::block_bytes;
    return from + std::min(fit, kept_blocks) * simd::block_bytes;
}

// The keep mask of a block of a stretch as keep_spaced_text keeps it, the byte before the first
// block taken for white space, and the block's control bytes added to `controls`.
template <class Searches>
[[gnu::always_inline]] inline std::uint64_t spaced_keep_of(const unsigned char* block, const unsigned char* from,
                                                           control_check<Searches::level>& controls)
{
    const simd::block<Searches::level> bytes(block);
    controls.add(bytes);
    return block == from ? number_text_keep(bytes.in_range(0, ' ' + 1).bits(), 1) : spaced_keep<Searches::level>(block);
}

// Keeps a stretch as keep_number_text does, but for classes and stops: each byte up to ' ' is
// taken for white space, and each run's kept byte is stored as ' ', so that where both sides
// hold the same numbers their kept bytes are the same. Gives whether every byte so taken is
// white space; a control byte makes the stretch one for keep_number_text.
template <class Searches>
[[gnu::always_inline]] inline bool keep_spaced_text(const unsigned char* from, const unsigned char* end,
                                                    std::size_t want, kept_number_text& kept)
{
    control_check<Searches::level> controls;
    const unsigned char* const blocks_end = spaced_blocks_end(from, end);
    const unsigned char* block = from;
    std::size_t count = 0;
    for (; count < want && block != blocks_end; block += simd::block_bytes) {
        const std::uint64_t keep = spaced_keep_of<Searches>(block, from, controls);
        count += simd::compress_store_raised<Searches::level>(kept.bytes.data() + count, block, keep, ' ');
    }
    kept.blocks = static_cast<std::size_t>(block - from) / simd::block_bytes;
    kept.in_blocks = count;
    kept.count = count;
    kept.before_stop = count;
    // The comparison reads a block and a byte past the kept bytes: they are given a value.
    std::memset(kept.bytes.data() + count, 0, simd::block_bytes);
    return controls.clean();
}

// The numbers that the answer's stretch pairs with the player's, kept by keep_spaced_text: the
// player's runs of digits whose last digit and the byte after it lie before the first kept byte
// that differs. The bytes before that difference, the same on both sides, are checked to be number
// text in which each sign has a digit after it and no digit a sign; where they are not, or a
// control byte was taken for white space, `number_text` is false and the stretches are left to
// the exact pass. In such text each number before the difference ends at its separator.
struct spaced_pairs {
    bool number_text = true;
    bool whole = false; // no kept byte differs
    std::uint64_t count = 0;
    std::size_t last_digit = 0; // the kept rank of the last paired number's last digit
};

// The kept bytes of a block before the first that differs from the player's, with the numbers
// they end and whether they hold a fault, by the bits of their classes: the one block of a
// stretch where not every kept byte counts.
struct differing_block {
    std::uint64_t before_difference = 0;
    std::uint64_t numbers = 0;
    bool faults = false;
};

template <class Searches>
[[gnu::always_inline]] inline differing_block count_before_difference(const simd::block<Searches::level>& kept_bytes,
                                                                      std::uint64_t alike, unsigned kept_here,
                                                                      const kept_number_text& player, std::size_t count)
{
    const std::uint64_t in_block = kept_here == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kept_here) - 1U;
    const std::uint64_t before_difference = ((~alike & (alike + 1U)) - 1U) & in_block;
    const std::uint64_t digit = kept_bytes.in_range('0', 10).bits();
    const std::uint64_t sign = (kept_bytes.equal('+') | kept_bytes.equal('-')).bits();
    const std::uint64_t space = kept_bytes.equal(' ').bits();
    const unsigned char last_before = count == 0 ? ' ' : player.bytes[count - 1];
    const std::uint64_t digit_before = is_digit(last_before) ? 1U : 0U;
    const std::uint64_t sign_before = is_sign(last_before) ? 1U : 0U;
    // Each byte tested against the one before it, so that the last byte before the difference
    // needs none after it.
    const std::uint64_t faults =
        ~(digit | sign | space) | (~digit & ((sign << 1U) | sign_before)) | (sign & ((digit << 1U) | digit_before));
    return {.before_difference = before_difference,
            .numbers = static_cast<unsigned>(std::popcount(space & before_difference)),
            .faults = (faults & before_difference) != 0};
}

// Keeps the answer's stretch as keep_spaced_text does, but for the bytes, which are compared with
// the player's kept bytes at once, while in registers, and not stored: the comparison then needs no
// pass of its own, and the check of the number text looks at the kept bytes, the same on both
// sides, without moving their classes out of the vector. The numbers are counted by the player's
// separators, the white space runs it keeps. The stretch ends where the player's does, or at the
// first difference.
template <class Searches>
[[gnu::always_inline]] inline spaced_pairs pair_spaced_answer(const unsigned char* from, const unsigned char* end,
                                                              const kept_number_text& player, kept_number_text& kept)
{
    control_check<Searches::level> controls;
    kept_text_check<Searches::level> check;
    separator_count<Searches::level> separators;
    std::uint64_t numbers = 0;
    bool faults = false;
    const unsigned char* const blocks_end = spaced_blocks_end(from, end);
    const unsigned char* block = from;
    std::size_t count = 0;
    std::size_t alike_count = 0;
    for (; count < player.count && block != blocks_end; block += simd::block_bytes) {
        const std::uint64_t keep = spaced_keep_of<Searches>(block, from, controls);
        const simd::block<Searches::level> kept_bytes(simd::compress_raised<Searches::level>(block, keep, ' '));
        const auto kept_here = static_cast<unsigned>(std::popcount(keep));
        // The lanes past the kept bytes hold zeros, as do the player's kept bytes past its count,
        // where no kept byte is alike.
        const simd::block<Searches::level> player_bytes(player.bytes.data() + count);
        if (kept_bytes_differ<Searches::level>(kept_bytes, player_bytes)) {
            const differing_block last = count_before_difference<Searches>(
                kept_bytes, kept_bytes.equal(player_bytes).bits(), kept_here, player, count);
            numbers = last.numbers;
            faults = last.faults;
            alike_count = count + static_cast<unsigned>(std::popcount(last.before_difference));
            count += kept_here;
            block += simd::block_bytes; // the differing block is the stretch's last
            break;
        }
        check.add(kept_bytes, player.bytes.data() + count + 1);
        separators.add(kept_bytes);
        count += kept_here;
        alike_count = count;
    }
    numbers += separators.count();
    kept.blocks = static_cast<std::size_t>(block - from) / simd::block_bytes;
    kept.in_blocks = count;
    kept.count = std::min(count, player.count);
    kept.before_stop = kept.count;
    if (!controls.clean() || faults || !check.clean()) {
        return {.number_text = false};
    }
    // The last paired number's last digit: the last digit whose next byte is alike too.
    std::size_t last_digit = numbers == 0 ? 0 : alike_count - 2;
    while (numbers != 0 && !(is_digit(player.bytes[last_digit]) && !is_digit(player.bytes[last_digit + 1]))) {
        --last_digit;
    }
    return {.whole = alike_count == kept.count, .count = numbers, .last_digit = last_digit};
}

// Pairs the numbers of a stretch of each side as pair_kept_numbers_exactly does, from stretches
// kept without classes, which cost far less a block; where a stretch holds a control byte, or
// text other than numbers before the sides differ, the exact pass pairs it again.
template <class Searches>
[[gnu::always_inline]] inline paired_stretch
pair_kept_numbers(const unsigned char* player, const unsigned char* player_end, const unsigned char* answer,
                  const unsigned char* answer_end, kept_number_pair& pair)
{
    if (!keep_spaced_text<Searches>(player, player_end, pair.want, pair.player)) {
        return pair_kept_numbers_exactly<Searches>(player, player_end, answer, answer_end, pair);
    }
    const spaced_pairs pairs = pair_spaced_answer<Searches>(answer, answer_end, pair.player, pair.answer);
    if (!pairs.number_text) {
        return pair_kept_numbers_exactly<Searches>(player, player_end, answer, answer_end, pair);
    }
    if (pairs.count == 0) {
        return {};
    }
    return {.count = pairs.count,
            .player_end = place_of_spaced_kept<Searches>(player, pair.player, pairs.last_digit) + 1,
            .answer_end = place_of_spaced_kept<Searches>(answer, pair.answer, pairs.last_digit) + 1,
            .whole = pairs.whole};
}

// The length of the number whose text ends at `end`, its digits and a sign before them, none
// of which lies before `from`.
inline unsigned number_text_length(const unsigned char* from, const unsigned char* end)
{
    const unsigned char* start = end;
    while (start != from && is_digit(start[-1])) {
        --start;
    }
    if (start != from && is_sign(start[-1])) {
        --start;
    }
    return static_cast<unsigned>(end - start);
}

// The text of the last number of a run passed over on both sides, and how many numbers the
// run held.
struct last_equal_number {
    const unsigned char* text = nullptr; // null when nothing was passed over
    unsigned length = 0;
    std::uint64_t count = 0;
};

// Numbers paired one by one, from the first number of each side on, while their texts are the
// same: where both sides' numbers are laid out otherwise.
struct numbers_paired_one_by_one {
    unsigned count = 0;
    unsigned player_end = 0; // past the last pair's text on each side
    unsigned answer_end = 0;
    unsigned length = 0;  // of the last pair's text
    bool all_same = true; // false where a pair differed, true where a side's numbers ran out
};

template <class Searches>
[[gnu::always_inline]] inline numbers_paired_one_by_one pair_numbers_one_by_one(plain_numbers player,
                                                                                plain_numbers answer)
{
    numbers_paired_one_by_one paired;
    for (; player.has_number() && answer.has_number(); player.next(), answer.next()) {
        const unsigned player_start = player.start();
        const unsigned answer_start = answer.start();
        const unsigned length = player.end() - player_start;
        // Both tests are made, with no branch between them; the bytes are read 32 at once, all buffered.
        const bool same_text =
            Searches::same_bytes(player.bytes() + player_start, answer.bytes() + answer_start, length);
        paired.all_same = (length == answer.end() - answer_start) & same_text;
        if (!paired.all_same) {
            break;
        }
        ++paired.count;
        paired.player_end = player.end();
        paired.answer_end = answer.end();
        paired.length = length;
    }
    return paired;
}

// Pairs numbers a stretch of each side at a time while the stretches agree whole, from `player`
// and `answer` on, and moves both past the last pair, which becomes `last`. Gives whether it
// paired any.
template <class Searches>
[[gnu::always_inline]] inline bool pass_kept_stretches(const unsigned char*& player, const unsigned char* player_end,
                                                       const unsigned char*& answer, const unsigned char* answer_end,
                                                       kept_number_pair& stretches, last_equal_number& last)
{
    bool paired = false;
    while (Searches::keeps_stretches && player_end - player > std::ptrdiff_t{simd::block_bytes} &&
           answer_end - answer > std::ptrdiff_t{simd::block_bytes}) {
        const paired_stretch stretch = pair_kept_numbers<Searches>(player, player_end, answer, answer_end, stretches);
        if (stretch.count == 0) {
            break;
        }
        const unsigned length = number_text_length(player, player + stretch.player_end);
        player += stretch.player_end;
        answer += stretch.answer_end;
        last = {.text = player - length, .length = length, .count = last.count + stretch.count};
        paired = true;
        if (!stretch.whole) {
            break;
        }
        stretches.want = std::min(stretches.want * 2, most_kept_bytes);
    }
    return paired;
}

// Where both sides hold the same numbers and differ only in the lengths of their runs of white
// space, as one number a line against ten a line does, their bytes are alike (the same, or white
// space on both) at one distance apart from run to run, and the distance changes only where one
// side's run ends before the other's. A stretch of each side is compared 64 bytes at a time at
// that distance, and where a run ends first, the side still in white space moves on to its next
// text; the blocks' places follow from the comparison alone, and a block that is alike whole
// waits for nothing. The stretch stops at the first difference of another kind, at the player's
// first byte that takes a step of another kind (a byte that is not number text, or a sign without
// a digit after it), or near the buffers' ends. Its numbers are counted by the starts of the
// player's runs of digits; one is paired where the byte after its last digit lies before the stop.
struct alike_stretch {
    std::uint64_t count = 0;
    const unsigned char* player_end = nullptr; // past the last pair's last digit
    const unsigned char* answer_end = nullptr;
};

// Past the last digit of the last number whose last digit and the byte after it lie before
// `limit`: the stretch holds one.
inline const unsigned char* last_number_end(const unsigned char* limit)
{
    const unsigned char* end = limit - 1;
    while (!is_digit(end[-1]) || is_digit(end[0])) {
        --end;
    }
    return end;
}

// Where a block's first byte at `from` or later that is not white space lies, 64 when there is none.
[[gnu::always_inline]] inline std::size_t next_text_in_block(std::uint64_t space, unsigned from)
{
    return std::min(simd::block_bytes, std::size_t{from} + static_cast<unsigned>(std::countr_zero(~space >> from)));
}

template <class Searches>
[[gnu::always_inline]] inline alike_stretch
pair_alike_stretch(const unsigned char* player, const unsigned char* player_end, const unsigned char* answer,
                   const unsigned char* answer_end)
{
    constexpr std::uint64_t last_bit = std::uint64_t{1} << 63U;
    std::uint64_t numbers = 0;
    std::uint64_t digit_before = 0;
    // Whether the bytes before both places are white space: at the start, both stand at the start of
    // a step, whose white space is skipped.
    std::uint64_t spaces_before = 1;
    unsigned limit = 0;
    // The player's byte after a block is read to tell whether a sign at its end has a digit after it.
    while (player_end - player > std::ptrdiff_t{simd::block_bytes} &&
           answer_end - answer >= std::ptrdiff_t{simd::block_bytes}) {
        const number_text_bits bits = Searches::classify(player);
        const std::uint64_t player_space = ~(bits.digit | bits.sign | bits.other);
        const std::uint64_t answer_space = Searches::space_bytes(answer);
        const std::uint64_t both_space = player_space & answer_space;
        const std::uint64_t unlike = ~(Searches::equal_bytes(player, answer) | both_space);
        const std::uint64_t digit_after = (bits.digit >> 1U) | (is_digit(player[simd::block_bytes]) ? last_bit : 0U);
        const std::uint64_t stops = bits.other | (bits.sign & ~digit_after);
        const std::uint64_t digit_starts = bits.digit & ~((bits.digit << 1U) | digit_before);
        if ((unlike | stops) == 0) {
            numbers += static_cast<unsigned>(std::popcount(digit_starts));
            digit_before = bits.digit >> 63U;
            spaces_before = both_space >> 63U;
            player += simd::block_bytes;
            answer += simd::block_bytes;
            continue;
        }
        const auto first_unlike = static_cast<unsigned>(std::countr_zero(unlike));
        const auto first_stop = static_cast<unsigned>(std::countr_zero(stops));
        // One side's run of white space ended before the other's: the byte before is white space on
        // both, and the one here on one side only.
        const bool run_ended =
            first_unlike < first_stop &&
            ((((both_space << 1U) | spaces_before) & (player_space | answer_space)) >> first_unlike & 1U) != 0;
        if (!run_ended) {
            limit = std::min(first_unlike, first_stop);
            numbers += static_cast<unsigned>(std::popcount(digit_starts & ((std::uint64_t{1} << limit) - 1U)));
            break;
        }
        numbers += static_cast<unsigned>(std::popcount(digit_starts & ((std::uint64_t{1} << first_unlike) - 1U)));
        digit_before = 0;
        spaces_before = 1;
        player += next_text_in_block(player_space, first_unlike);
        answer += next_text_in_block(answer_space, first_unlike);
    }
    // A number whose digits reach the stop may run on past it.
    if (numbers != 0 && is_digit(player[std::ptrdiff_t{limit} - 1])) {
        --numbers;
    }
    if (numbers == 0) {
        return {};
    }
    return {
        .count = numbers, .player_end = last_number_end(player + limit), .answer_end = last_number_end(answer + limit)};
}

// Pairs numbers a stretch at a time as pair_alike_stretch does, from `player` and `answer` on, and
// moves both past the last pair, which becomes `last`. Gives whether it paired any.
template <class Searches>
[[gnu::always_inline]] inline bool pass_alike_stretch(const unsigned char*& player, const unsigned char* player_end,
                                                      const unsigned char*& answer, const unsigned char* answer_end,
                                                      last_equal_number& last)
{
    if constexpr (Searches::pairs_alike_stretches) {
        const alike_stretch stretch = pair_alike_stretch<Searches>(player, player_end, answer, answer_end);
        if (stretch.count == 0) {
            return false;
        }
        const unsigned length = number_text_length(player, stretch.player_end);
        player = stretch.player_end;
        answer = stretch.answer_end;
        last = {.text = player - length, .length = length, .count = last.count + stretch.count};
        return true;
    } else {
        return false;
    }
}

// Pairs the numbers of the two sides while their texts are the same: each pair is a step in
// which both sides read the same number and all tests pass. Stretches of each side pair many
// numbers at once, longer while they agree whole; 64 bytes of each are paired at a time where a
// stretch stopped at a difference or near the buffers' ends. Numbers of equal value written
// differently ('+5' and '5') are left to the number reads. Moves both sides past the last such
// pair and returns its text.
template <class Searches>
[[gnu::always_inline]] inline last_equal_number pass_over_equal_numbers(input_stream& player, input_stream& answer)
{
    // Each side's place, held here and given to its stream at the end; a window may start where
    // the bytes it reads, up to plain_numbers::reach, are buffered.
    const unsigned char* player_at = player.begin();
    const unsigned char* answer_at = answer.begin();
    const auto windows_end = [](const input_stream& side) {
        return side.available() >= plain_numbers::reach ? side.end() - (plain_numbers::reach - 1) : side.begin();
    };
    const unsigned char* const player_windows_end = windows_end(player);
    const unsigned char* const answer_windows_end = windows_end(answer);
    last_equal_number last;
    const unsigned char* answer_after_last = answer_at;
    kept_number_pair stretches;
    for (;;) {
        if (pass_kept_stretches<Searches>(player_at, player.end(), answer_at, answer.end(), stretches, last) ||
            pass_alike_stretch<Searches>(player_at, player.end(), answer_at, answer.end(), last)) {
            answer_after_last = answer_at;
        }
        if (player_at >= player_windows_end || answer_at >= answer_windows_end) {
            break;
        }
        const plain_numbers player_numbers(player_at, Searches::classify(player_at));
        if (!player_numbers.has_number()) {
            break;
        }
        const spaced_window answer_window{.bytes = answer_at, .spaces = Searches::space_bytes(answer_at)};
        if (const alike_numbers alike = pair_alike_numbers<Searches>(player_numbers, answer_window); alike.count != 0) {
            const unsigned player_end = player_numbers.start() + alike.end;
            const unsigned answer_end = answer_window.first_text() + alike.end;
            last = {.text = player_at + player_end - alike.length,
                    .length = alike.length,
                    .count = last.count + alike.count};
            answer_after_last = answer_at + answer_end;
            // The next window starts at each side's next number where this one shows it, so that
            // its comparison of bytes need not wait for its classes to find the numbers.
            const unsigned player_next = player_numbers.next_start(player_end);
            const unsigned answer_next = answer_window.next_text(answer_end);
            player_at += player_next < 64 ? player_next : player_end;
            answer_at += answer_next < 64 ? answer_next : answer_end;
            continue;
        }
        const numbers_paired_one_by_one paired =
            pair_numbers_one_by_one<Searches>(player_numbers, plain_numbers(answer_at, Searches::classify(answer_at)));
        if (paired.count == 0) {
            break;
        }
        player_at += paired.player_end;
        answer_at += paired.answer_end;
        last = {.text = player_at - paired.length, .length = paired.length, .count = last.count + paired.count};
        answer_after_last = answer_at;
        if (!paired.all_same) {
            break;
        }
    }
    if (last.text != nullptr) {
        player.consume_to(last.text + last.length);
        answer.consume_to(answer_after_last);
    }
    return last;
}

// Looking for identical bytes is cheap, but on sides that differ at every step it never pays;
// after each miss in a row the next look waits about twice as many steps.
class pass_over_schedule {
public:
    bool due()
    {
        if (wait_ == 0) {
            return true;
        }
        --wait_;
        return false;
    }

    void record(identical_steps steps)
    {
        gap_ = steps == identical_steps::passed_over ? 0 : std::min(2 * gap_ + 1, longest_gap);
        wait_ = gap_;
    }

private:
    static constexpr unsigned longest_gap = 1023;
    unsigned gap_ = 0;
    unsigned wait_ = 0;
};

// The byte searches of the two bulk steps at one kernel level.
template <kernel_level Level>
struct number_searches {
    // Read by compare_sequences through its template parameter, which cppcheck does not follow
    // into the kernel table's instantiations.
    // cppcheck-suppress unusedStructMember
    static constexpr kernel_level level = Level;
    // Whether numbers laid out otherwise are paired a stretch at a time: only where a block is
    // compressed in one instruction does that cost less than the pairing of 64 bytes at a time.
    static constexpr bool keeps_stretches = Level == kernel_level::avx512;
    // Whether stretches laid out alike but for the lengths of white space runs are paired by
    // comparing their bytes in place. At SSE2 and SSSE3 that pairs one number a line against ten a
    // line 40% faster, but costs their pass over identical numbers 3%.
    static constexpr bool pairs_alike_stretches = Level == kernel_level::plain || Level == kernel_level::avx2;
    // Direct calls, which the level's flattened entry inlines whole: a call through a pointer is
    // resolved only after the flattening and leaves the blocks' operations out of line.
    [[gnu::always_inline]] static std::size_t find_stop(const unsigned char* player, const unsigned char* answer,
                                                        std::size_t length)
    {
        return find_number_text_stop<Level>(player, answer, length);
    }
    [[gnu::always_inline]] static std::size_t find_stop_counting(const unsigned char* player,
                                                                 const unsigned char* answer, std::size_t length,
                                                                 counted_number_steps& counted)
    {
        return find_number_text_stop_counting<Level>(player, answer, length, counted);
    }
    [[gnu::always_inline]] static number_text_bits classify(const unsigned char* bytes)
    {
        return classify_number_text<Level>(bytes);
    }
    [[gnu::always_inline]] static bool same_bytes(const unsigned char* left, const unsigned char* right,
                                                  unsigned length)
    {
        return ::same_bytes<Level>(left, right, length);
    }
    [[gnu::always_inline]] static std::uint64_t equal_bytes(const unsigned char* left, const unsigned char* right)
    {
        return ::equal_bytes<Level>(left, right);
    }
    [[gnu::always_inline]] static std::uint64_t space_bytes(const unsigned char* bytes)
    {
        return ::space_bytes<Level>(bytes);
    }
    [[gnu::always_inline]] static std::uint64_t below_sign(const unsigned char* bytes)
    {
        return simd::block<Level>(bytes).in_range(0, '+').bits();
    }
};

// Where a side stood in a number step, from the number read it made there.
inline side_place place_of(const number_read& read)
{
    switch (read.result) {
    case conversion_result::ended:
        return {.offset = read.start, .held = held_kind::ended};
    case conversion_result::not_a_number:
        return {.offset = read.start, .held = held_kind::not_a_number};
    case conversion_result::number:
        break;
    }
    return {.offset = read.start, .held = held_kind::number};
}

inline comparison_outcome decided(verdict result, std::uint64_t step, const number_read& player,
                                  const number_read& answer)
{
    return {.result = result, .step = step, .player = place_of(player), .answer = place_of(answer)};
}

// Both sides stand at the same text that is not a number: the right verdict.
inline comparison_outcome stood_still(std::uint64_t step, const identical_pass& pass)
{
    return {.result = verdict::right,
            .step = step,
            .player = {.offset = pass.player_stop, .held = held_kind::not_a_number},
            .answer = {.offset = pass.answer_stop, .held = held_kind::not_a_number}};
}

// How a rule compares a long number with a kept one: only chk_row_numbers keeps numbers, and
// it reads a kept one again from the answer where the answer can be read again.
template <sequence_rule Rule>
long_keeping keeping_of(input_stream& answer)
{
    if constexpr (Rule == sequence_rule::row) {
        return answer.can_read_again() ? long_keeping::by_reading_again : long_keeping::by_hash;
    }
    return long_keeping::none;
}

template <sequence_rule Rule, class Searches, step_count Count>
[[gnu::always_inline]] inline comparison_outcome compare_sequences(input_stream& player, input_stream& answer)
{
    number_value player_value = sentinel_value;
    number_value answer_value = sentinel_value;
    const number_step_reader reader(Searches::level, keeping_of<Rule>(answer));
    pass_over_schedule schedule;
    last_equal_number last_passed_over;
    std::uint64_t steps = 0;
    for (;;) {
        if (schedule.due()) {
            const identical_pass pass = pass_over_identical_steps<Searches, Count>(player, answer);
            steps += pass.step_count;
            if (pass.steps == identical_steps::stand_still) {
                return stood_still(steps + 1, pass);
            }
            const last_equal_number last = pass.steps == identical_steps::none
                                               ? pass_over_equal_numbers<Searches>(player, answer)
                                               : last_equal_number{};
            if (last.text != nullptr) {
                steps += last.count;
                last_passed_over = last;
                schedule.record(identical_steps::passed_over);
                continue;
            }
            schedule.record(pass.steps);
        }
        if constexpr (Rule == sequence_rule::row) {
            // Both sides now hold the last number passed over. Its text stays in the buffer
            // until the next read, so its value is worked out only when a read follows.
            if (last_passed_over.text != nullptr) {
                player_value = number_text_value(last_passed_over.text, last_passed_over.length,
                                                 answer.offset() - last_passed_over.length, reader.keeping());
                answer_value = player_value;
                last_passed_over = {};
            }
        } else {
            player_value = sentinel_value;
            answer_value = sentinel_value;
        }
        ++steps;
        const step_reads reads = reader.read(player, answer, player_value, answer_value);
        if constexpr (Rule == sequence_rule::grid) {
            if (reads.player.result != reads.answer.result && reads.player.result != conversion_result::ended) {
                return decided(verdict::differs, steps, reads.player, reads.answer);
            }
        }
        if (reads.long_numbers_differ || player_value != answer_value) {
            return decided(verdict::differs, steps, reads.player, reads.answer);
        }
        if (player.ended() && answer.ended()) {
            return decided(verdict::right, steps, reads.player, reads.answer);
        }
        if (!reads.player.advanced && !reads.answer.advanced) {
            // Every later step would repeat this one. Either both sides stand at text that is
            // not a number (results 0 and 0), or one does and the other has ended.
            const bool alike = reads.player.result == reads.answer.result;
            return decided(alike ? verdict::right : verdict::differs, steps, reads.player, reads.answer);
        }
    }
}

// The kernel table's body: the whole loop of one rule and step count compiled at each level, so
// that the searches inline into it.
template <sequence_rule Rule, step_count Count>
struct sequence_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static comparison_outcome run(input_stream& player, input_stream& answer)
    {
        return compare_sequences<Rule, number_searches<Level>, Count>(player, answer);
    }
};

} // namespace number_sequence_detail

// Number steps until a pair of numbers differs or both sides have ended, by one rule and step
// count fixed at compile time: a program holds its own loop at each kernel level and no other.
template <sequence_rule Rule, step_count Count>
comparison_outcome compare_number_sequences(input_stream& player, input_stream& answer)
{
    return simd::chosen_entry<number_sequence_detail::sequence_kernel<Rule, Count>,
                              comparison_outcome(input_stream&, input_stream&), number_kernel_levels>()(player, answer);
}
