#pragma once

#include "core/outcome.hpp"
#include "core/processor_features.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"
#include "simd/compress.hpp"
#include "simd/levels.hpp"
#include "tokens/shared_decimal_prefix.hpp"
#include "tokens/token_pair.hpp"
#include "tokens/token_rule_settings.hpp"
#include "tokens/token_scan.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace token_detail {

// One side's white space from where it stands to its next token or its end.
struct skipped_space {
    bool token_follows = false;
    bool skipped_any = false;
    std::uint64_t newlines = 0;
};

inline skipped_space skip_space(input_stream& side)
{
    skipped_space skipped;
    while (side.fill()) {
        const unsigned char* position = side.begin();
        const unsigned char* const end = side.end();
        while (position != end && is_space(*position)) {
            skipped.newlines += *position == '\n' ? 1U : 0U;
            ++position;
        }
        skipped.skipped_any = skipped.skipped_any || position != side.begin();
        side.consume_to(position);
        if (position != end) {
            skipped.token_follows = true;
            return skipped;
        }
    }
    return skipped;
}

// Where the run of bytes that are white space (or, when `space` is false, are not) that ends at
// `bytes + end` begins: 64 bytes a round backwards, since a token may fill a whole buffer.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t start_of_last_run(const unsigned char* bytes, std::size_t end, bool space)
{
    for (; end >= 64; end -= 64) {
        const std::uint64_t spaces = space_bytes<Level>(bytes + end - 64);
        const std::uint64_t others = space ? ~spaces : spaces;
        if (others != 0) {
            const auto after_last_other = static_cast<std::size_t>(std::countl_zero(others));
            return end - after_last_other;
        }
    }
    while (end != 0 && is_space(bytes[end - 1]) == space) {
        --end;
    }
    return end;
}

// Where the walk over both sides stands: the tokens begun so far, whether the last byte passed
// over belongs to a token, where each side's current token or run of white space began, and
// the common prefix of the current token, kept across refills. The prefix is fed lazily, up to
// `prefix_end`: only a token that runs on past its buffer, or that the quick judgement of short
// numbers cannot settle, needs it.
struct token_walk {
    std::uint64_t steps = 0;
    bool in_token = false;
    std::uint64_t player_run = 0;
    std::uint64_t answer_run = 0;
    std::uint64_t prefix_end = 0;
    token_prefix prefix;

    // After `count` bytes at `player`, the same on both sides under the case setting, were
    // passed over from the offsets given.
    template <kernel_level Level>
    void passed_over(const unsigned char* player, std::size_t count, std::uint64_t player_offset,
                     std::uint64_t answer_offset)
    {
        const bool last_is_space = is_space(player[count - 1]);
        const std::size_t run = start_of_last_run<Level>(player, count - 1, last_is_space);
        if (run != 0 || last_is_space == in_token) {
            player_run = player_offset + run;
            answer_run = answer_offset + run;
            if (!last_is_space) {
                prefix.reset();
                prefix_end = player_run;
            }
        }
        in_token = !last_is_space;
    }

    // Feeds the prefix the player's bytes of the current token that it has passed over, which
    // its buffer still holds: called before that buffer is replaced and before a judgement.
    void feed_prefix(const input_stream& player)
    {
        if (in_token) {
            prefix.feed(player.buffer_start() + (prefix_end - player.buffer_offset()), player.begin());
            prefix_end = player.offset();
        }
    }

    void at_run_start(const input_stream& player, const input_stream& answer)
    {
        in_token = false;
        player_run = player.offset();
        answer_run = answer.offset();
        prefix.reset();
    }
};

// Where a side's current token, begun at `run`, starts in its buffer; null where an earlier
// buffer held its start.
inline const unsigned char* token_start_in_buffer(const input_stream& side, std::uint64_t run)
{
    return run >= side.buffer_offset() ? side.buffer_start() + (run - side.buffer_offset()) : nullptr;
}

inline side_place token_at(std::uint64_t offset, bool token)
{
    return {.offset = offset, .held = token ? held_kind::token : held_kind::ended};
}

// A side's place at a difference of white space: where its run began, or its token or end when
// the run is empty there.
inline side_place space_at(const input_stream& side, std::uint64_t run_start, bool token_follows)
{
    if (run_start < side.offset()) {
        return {.offset = run_start, .held = held_kind::white_space};
    }
    return token_at(run_start, token_follows);
}

// Decides what the white space between two tokens, or after the last ones, gives, when the two
// sides' bytes differ there or a side has ended: each side's run is read to its end. Gives the
// outcome when this decides; otherwise both sides stand at a token, the walk at the start of a
// run that has not begun.
inline std::optional<comparison_outcome> judge_between_tokens(input_stream& player, input_stream& answer,
                                                              token_walk& walk, const token_rule_settings& settings)
{
    const skipped_space from_player = skip_space(player);
    const skipped_space from_answer = skip_space(answer);
    const bool runs_differ =
        settings.spacing == token_spacing::exact
            ? from_player.skipped_any || from_answer.skipped_any
            : settings.spacing == token_spacing::lines && from_player.newlines != from_answer.newlines;
    const std::uint64_t step = walk.steps + 1;
    const auto spacing_difference = [&] {
        return comparison_outcome{.result = verdict::differs,
                                  .step = step,
                                  .player = space_at(player, walk.player_run, from_player.token_follows),
                                  .answer = space_at(answer, walk.answer_run, from_answer.token_follows)};
    };
    if (from_player.token_follows != from_answer.token_follows) {
        return comparison_outcome{.result = verdict::differs,
                                  .step = step,
                                  .player = token_at(player.offset(), from_player.token_follows),
                                  .answer = token_at(answer.offset(), from_answer.token_follows)};
    }
    if (!from_player.token_follows) {
        if (settings.spacing == token_spacing::exact && runs_differ) {
            return spacing_difference();
        }
        return comparison_outcome{.result = verdict::right,
                                  .step = step,
                                  .player = token_at(player.offset(), false),
                                  .answer = token_at(answer.offset(), false)};
    }
    if (runs_differ) {
        return spacing_difference();
    }
    walk.player_run = player.offset();
    walk.answer_run = answer.offset();
    return std::nullopt;
}

// The pass over alike tokens compares the two sides' bytes with their white space dropped, but
// for what tells the runs of white space apart under the spacing: a run keeps its first byte
// when lines do not count; when they do, its line feeds, and its last byte where it has none. A
// stretch of each side is compressed whole before the two are compared, so that no block waits
// on the comparison of the one before; it takes `first_kept` kept bytes at first, for a pair
// that differs soon after, and twice as many each time one passes whole, up to `most_kept`.
inline constexpr std::size_t stretch_blocks = 64;
inline constexpr std::size_t first_kept = 128;
inline constexpr std::size_t most_kept = 2048;

// Which bytes of a side's blocks its stretch keeps, block by block. The run of white space that
// the stretch begins in keeps its line feeds only: the byte before the first is taken for white
// space, so that the run has no start. When lines count, a run's start is carried by an add
// through the bytes of white space other than line feeds that follow it; the carry comes out at
// the run's first line feed or, where it has none, at the token after it, and then the byte
// before that is kept. Where that token begins the next block, the carry out of the add is the
// next block's carry in, and comes out at its first byte: the next block tells that the last
// byte of this one is kept.
class kept_runs {
public:
    explicit kept_runs(token_spacing spacing) : lines_(spacing == token_spacing::lines) {}

    // A block's keep mask, and the two bits that wait on the block after: whether its last byte
    // is white space of a run without line feeds so far, kept if the run ends there, and whether
    // the last byte of the block before was such a byte and its run ended there.
    struct kept_block {
        std::uint64_t keep;
        std::uint64_t last_may_be_kept;
        std::uint64_t last_before_kept;
    };

    template <kernel_level Level>
    [[gnu::always_inline]] kept_block keep(const unsigned char* block)
    {
        const simd::block<Level> bytes(block);
        const std::uint64_t space = simd::space_lanes(bytes).bits();
        const std::uint64_t starts = space & ~((space << 1U) | space_before_);
        space_before_ = space >> 63U;
        if (!lines_) {
            return {.keep = ~space | starts, .last_may_be_kept = 0, .last_before_kept = 0};
        }
        const std::uint64_t line_feeds = bytes.equal('\n').bits();
        const std::uint64_t carried = space & ~line_feeds;
        // A carry in follows white space, so that its bit is never a start's.
        const std::uint64_t sum = carried + (starts | carry_);
        carry_ = sum < carried ? 1U : 0U;
        const std::uint64_t after_run_ends = sum & ~space;
        return {.keep = ~space | line_feeds | (after_run_ends >> 1U),
                .last_may_be_kept = carry_,
                .last_before_kept = after_run_ends & 1U};
    }

private:
    bool lines_;
    std::uint64_t space_before_ = 1;
    std::uint64_t carry_ = 0;
};

// One side's stretch: for each block its keep mask and the kept bytes before it, and the kept
// bytes, with room for the 64 that a block's compress and the comparison's last load may touch.
// A block's last byte, where the next block keeps it, is counted in the next block's kept bytes
// before it but left out of its own mask, which is read for the places of token starts only.
struct kept_stretch {
    std::array<std::uint64_t, stretch_blocks> keep;
    std::array<std::size_t, stretch_blocks> before;
    std::size_t blocks;
    std::size_t count;
    std::array<unsigned char, (stretch_blocks + 1) * simd::block_bytes> bytes;
};

// Compresses blocks from `from` on into `kept` until it holds `want` bytes, its room is full or
// the next block would not lie before `end`. The last block's last byte is not kept where only
// the block after it could tell that it is: it follows every token start of the stretch.
template <kernel_level Level>
[[gnu::always_inline]] inline void keep_stretch(const unsigned char* from, const unsigned char* end,
                                                token_spacing spacing, std::size_t want, kept_stretch& kept)
{
    // Counted in locals: the stores of kept bytes may alias anything, and would send the counts
    // through memory.
    kept_runs runs(spacing);
    std::size_t blocks = 0;
    std::size_t count = 0;
    for (const unsigned char* block = from;
         count < want && blocks < stretch_blocks && end - block >= std::ptrdiff_t{simd::block_bytes};
         block += simd::block_bytes) {
        const kept_runs::kept_block kept_here = runs.keep<Level>(block);
        count += kept_here.last_before_kept;
        kept.keep[blocks] = kept_here.keep;
        kept.before[blocks] = count;
        ++blocks;
        // A last byte that may be kept is stored with the others and counted once the next block
        // keeps it; the next block's bytes are stored over it otherwise.
        count += simd::compress_store<Level>(kept.bytes.data() + count, block,
                                             kept_here.keep | (kept_here.last_may_be_kept << 63U)) -
                 kept_here.last_may_be_kept;
    }
    kept.blocks = blocks;
    kept.count = count;
    // The comparison's last load reads past the kept bytes: they are given a value.
    std::memset(kept.bytes.data() + count, 0, simd::block_bytes);
}

// How far into its stretch a side moves to reach its kept byte of rank `rank`. The block is
// sought from the stretch's end: the last token start that both sides agree on lies near it
// wherever the stretches agree whole.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t bytes_before_kept(const kept_stretch& kept, std::size_t rank)
{
    std::size_t block = kept.blocks - 1;
    while (block != 0 && kept.before[block] > rank) {
        --block;
    }
    return block * simd::block_bytes +
           simd::ranked_bit<Level>(kept.keep[block], static_cast<unsigned>(rank - kept.before[block]));
}

// The token starts of the kept bytes that both stretches hold alike from their start: how many,
// the last of them, and whether the two agree in all the bytes they both hold.
struct agreed_starts {
    std::uint64_t count = 0;
    std::size_t last = 0;
    bool whole = false;
};

// Bit i tells whether kept byte i of both stretches' blocks is white space that stands for the
// other side's: any white space, but a line feed only for a line feed when lines count.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t kept_space_alike(const simd::block<Level>& player,
                                                             const simd::block<Level>& answer, token_spacing spacing)
{
    if (spacing == token_spacing::lines) {
        return (and_not(simd::space_lanes(player), player.equal('\n')) &
                and_not(simd::space_lanes(answer), answer.equal('\n')))
            .bits();
    }
    return (simd::space_lanes(player) & simd::space_lanes(answer)).bits();
}

// Where the two stretches hold the same bytes (under the case setting), bytes kept of white
// space standing for each other (a line feed only for a line feed), they hold the same tokens
// with white space that the spacing takes for the same before each; a token starts at a byte
// that is not white space after one that is, or at the first.
template <kernel_level Level, token_bytes Bytes>
[[gnu::always_inline]] inline agreed_starts find_agreed_starts(const kept_stretch& from_player,
                                                               const kept_stretch& from_answer, token_spacing spacing)
{
    const std::size_t common = std::min(from_player.count, from_answer.count);
    agreed_starts agreed;
    std::uint64_t space_before = 1;
    for (std::size_t first = 0; first < common; first += simd::block_bytes) {
        const simd::block<Level> player(from_player.bytes.data() + first);
        const simd::block<Level> answer(from_answer.bytes.data() + first);
        const std::uint64_t same =
            Bytes == token_bytes::exact ? player.equal(answer).bits() : folded_equal_bits(player, answer);
        const std::size_t valid_count = std::min<std::size_t>(common - first, simd::block_bytes);
        const std::uint64_t valid =
            valid_count == simd::block_bytes ? ~std::uint64_t{0} : (std::uint64_t{1} << valid_count) - 1U;
        // Kept white space is mostly the same bytes on both sides: it is classified only where
        // some kept bytes differ.
        const std::uint64_t agree = (same | ~valid) == ~std::uint64_t{0}
                                        ? valid
                                        : (same | kept_space_alike<Level>(player, answer, spacing)) & valid;
        const std::uint64_t space = simd::space_lanes(player).bits();
        std::uint64_t starts = ~space & ((space << 1U) | space_before);
        space_before = space >> 63U;
        const bool all_agree = agree == ~std::uint64_t{0};
        if (!all_agree) {
            starts &= (std::uint64_t{1} << static_cast<unsigned>(std::countr_zero(~agree))) - 1U;
        }
        agreed.count += static_cast<unsigned>(std::popcount(starts));
        if (starts != 0) {
            agreed.last = first + static_cast<std::size_t>(63 - std::countl_zero(starts));
        }
        if (!all_agree) {
            agreed.whole = first + static_cast<std::size_t>(std::countr_zero(~agree)) == common;
            return agreed;
        }
    }
    agreed.whole = true;
    return agreed;
}

// What a stretch of each side passed over: how far each side moves on, to the start of the last
// token both sides agree on, the tokens before it, and whether the two agreed to the end.
struct passed_stretch {
    std::size_t player_bytes = 0;
    std::size_t answer_bytes = 0;
    std::uint64_t tokens = 0;
    bool whole = false;
};

// The room for a stretch of each side, left unset since each stretch fills it before it is read,
// and what the next pair of stretches takes.
struct stretch_pair {
    explicit stretch_pair(token_spacing spacing_of_pass) : spacing(spacing_of_pass) {}

    token_spacing spacing;
    std::size_t want = first_kept;
    kept_stretch player;
    kept_stretch answer;
};

// Every token before the last start in the agreement of a stretch of each side, of `want` kept
// bytes or what the buffers hold, is passed whole.
template <kernel_level Level, token_bytes Bytes>
[[gnu::always_inline]] inline passed_stretch
pass_alike_stretch(const unsigned char* player, const unsigned char* player_end, const unsigned char* answer,
                   const unsigned char* answer_end, stretch_pair& pair)
{
    kept_stretch& from_player = pair.player;
    kept_stretch& from_answer = pair.answer;
    keep_stretch<Level>(player, player_end, pair.spacing, pair.want, from_player);
    keep_stretch<Level>(answer, answer_end, pair.spacing, pair.want, from_answer);
    const agreed_starts agreed = find_agreed_starts<Level, Bytes>(from_player, from_answer, pair.spacing);
    if (agreed.count <= 1) {
        return {};
    }
    return {.player_bytes = bytes_before_kept<Level>(from_player, agreed.last),
            .answer_bytes = bytes_before_kept<Level>(from_answer, agreed.last),
            .tokens = agreed.count - 1U,
            .whole = agreed.whole};
}

// Passes over one token at `player` and `answer`, which stand between tokens: the white space
// before it, which the spacing must take for the same, and the token, the same bytes on both
// sides (under the case setting) and ended by white space on both within the buffers. Gives
// whether it did, and then moves both past the token.
template <token_bytes Bytes>
[[gnu::always_inline]] inline bool pass_alike_token(const unsigned char*& player, const unsigned char* player_end,
                                                    const unsigned char*& answer, const unsigned char* answer_end,
                                                    token_spacing spacing)
{
    const auto same = [](unsigned from_player, unsigned from_answer) {
        return Bytes == token_bytes::exact ? from_player == from_answer : folded(from_player) == folded(from_answer);
    };
    const unsigned char* p = player;
    const unsigned char* a = answer;
    std::uint64_t newlines = 0;
    for (; p != player_end && is_space(*p); ++p) {
        newlines += *p == '\n' ? 1U : 0U;
    }
    for (; a != answer_end && is_space(*a); ++a) {
        newlines -= *a == '\n' ? 1U : 0U;
    }
    if (p == player_end || a == answer_end || (spacing == token_spacing::lines && newlines != 0)) {
        return false;
    }
    for (; p != player_end && a != answer_end && !is_space(*p) && same(*p, *a); ++p, ++a) {
    }
    if (p == player_end || a == answer_end || !is_space(*p) || !is_space(*a)) {
        return false;
    }
    player = p;
    answer = a;
    return true;
}

// Where both sides stand between tokens in their buffers and the bytes differ there, passes over
// the tokens that are the same bytes (under the case setting) with white space between them that
// the spacing takes for the same: tokens of a few bytes each with other spacing would otherwise
// take the slow steps one by one. Stretches of each side pass many tokens at once, longer while
// they pass whole; one token at a time is passed where no whole token fits in a stretch, where
// a stretch stopped at a difference, or near the buffers' ends. Stops before the first token it
// cannot pass whole within the buffers, or whose white space counts; gives how many it passed
// over.
template <token_bytes Bytes, kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t pass_alike_tokens(input_stream& player, input_stream& answer,
                                                              token_walk& walk, token_spacing spacing)
{
    const unsigned char* p = player.begin();
    const unsigned char* a = answer.begin();
    const unsigned char* const player_end = player.end();
    const unsigned char* const answer_end = answer.end();
    stretch_pair stretches(spacing);
    std::uint64_t passed = 0;
    for (;;) {
        while (player_end - p > std::ptrdiff_t{simd::block_bytes} &&
               answer_end - a > std::ptrdiff_t{simd::block_bytes}) {
            const passed_stretch stretch = pass_alike_stretch<Level, Bytes>(p, player_end, a, answer_end, stretches);
            p += stretch.player_bytes;
            a += stretch.answer_bytes;
            passed += stretch.tokens;
            if (stretch.tokens == 0 || !stretch.whole) {
                break;
            }
            stretches.want = std::min(stretches.want * 2, most_kept);
        }
        if (!pass_alike_token<Bytes>(p, player_end, a, answer_end, spacing)) {
            break;
        }
        ++passed;
    }
    if (passed != 0) {
        player.consume_to(p);
        answer.consume_to(a);
        walk.steps += passed;
        walk.player_run = player.offset();
        walk.answer_run = answer.offset();
    }
    return passed;
}

// Judges the pair of tokens that the walk stands in, short numbers whose starts both buffers
// still hold by the quick judgement, any other from the common prefix; gives whether it is
// accepted, and then each stream stands after its token.
inline bool current_pair_accepted(input_stream& player, input_stream& answer, token_walk& walk,
                                  const token_settings& pair, token_judgement& deciding)
{
    const unsigned char* const player_token = token_start_in_buffer(player, walk.player_run);
    const unsigned char* const answer_token = token_start_in_buffer(answer, walk.answer_run);
    if (player_token != nullptr && answer_token != nullptr &&
        judge_short_numbers(player_token, player, answer_token, answer, pair, deciding)) {
        return true;
    }
    walk.feed_prefix(player);
    deciding = judge_token_pair(walk.prefix, player, answer, pair);
    return deciding.accepted();
}

// The same for a pair of tokens that begin where the streams stand.
inline bool pair_accepted_from_start(input_stream& player, input_stream& answer, const token_settings& pair,
                                     token_judgement& deciding)
{
    if (judge_short_numbers(player.begin(), player, answer.begin(), answer, pair, deciding)) {
        return true;
    }
    deciding = judge_token_pair(token_prefix{}, player, answer, pair);
    return deciding.accepted();
}

// The pairs passed by pass_pairs_by_shared_prefix, and whether it stopped after a pair alike as
// text.
struct pairs_passed {
    std::uint64_t count = 0;
    bool alike_as_text = false;
};

// Where the pass over pairs by their shared prefix stands: at each side's separator before the
// next pair, with the pairs passed so far, and whether a pair has stopped it.
struct prefix_pass {
    const unsigned char* player;
    const unsigned char* answer;
    pairs_passed passed;
    bool stopped = false;
};

// Passes the pairs whose tokens both end within the 64 bytes from the separators where the pass
// stands, with one block of each side classified for all of them, so that a pair's loads wait
// on that classification and not on the end of the pair before. Each buffer holds 128 bytes
// from there: the block, and each token's own 64 that its pair's shared bytes are found in.
// Stops the pass at a pair that the shared prefix does not accept, or after one alike as text.
template <kernel_level Level>
[[gnu::always_inline]] inline void pass_pairs_in_block(prefix_pass& pass, token_spacing spacing,
                                                       const shared_bytes_needed& needed)
{
    const unsigned char* const p = pass.player;
    const unsigned char* const a = pass.answer;
    const decimal_block player_block = classified_decimals<Level>(p);
    const decimal_block answer_block = classified_decimals<Level>(a);
    // The lowest bit is the separator before the pair, bit 0 at first; the next ends its token.
    std::uint64_t player_separators = player_block.spaces;
    std::uint64_t answer_separators = answer_block.spaces;
    bool stopped = false;
    for (;;) {
        const auto player_separator = static_cast<unsigned>(std::countr_zero(player_separators));
        const auto answer_separator = static_cast<unsigned>(std::countr_zero(answer_separators));
        const std::uint64_t player_after = player_separators & (player_separators - 1);
        const std::uint64_t answer_after = answer_separators & (answer_separators - 1);
        if (player_after == 0 || answer_after == 0) {
            break;
        }
        const unsigned player_start = player_separator + 1;
        const unsigned answer_start = answer_separator + 1;
        const block_pair_decision decision =
            decided_in_blocks<Level>({.start = p + player_start,
                                      .length = static_cast<unsigned>(std::countr_zero(player_after)) - player_start,
                                      .marks = player_block.marks >> player_start},
                                     {.start = a + answer_start,
                                      .length = static_cast<unsigned>(std::countr_zero(answer_after)) - answer_start,
                                      .marks = answer_block.marks >> answer_start},
                                     needed);
        const bool same_separators = p[player_separator] == a[answer_separator];
        if (decision == block_pair_decision::rejected || (spacing != token_spacing::tokens && !same_separators)) {
            stopped = true;
            break;
        }
        player_separators = player_after;
        answer_separators = answer_after;
        if (decision == block_pair_decision::alike_as_text && same_separators) {
            pass.passed.alike_as_text = true;
            stopped = true;
            break;
        }
    }
    // The pairs passed are the separators passed over, each side's first one left out.
    const std::uint64_t passed_over = player_block.spaces & ~player_separators;
    pass.passed.count += static_cast<std::uint64_t>(std::popcount(passed_over));
    pass.player = p + std::countr_zero(player_separators);
    pass.answer = a + std::countr_zero(answer_separators);
    pass.stopped = stopped;
}

// Where each of the four tokens after the separator at `separator` starts, and the separator
// after the last, from the white space of the 64 bytes there; whether those bytes hold that
// separator. The pass moves on to it without waiting on the judgement of the pairs.
struct four_token_starts {
    simd::quarters tokens;
    const unsigned char* after;
    bool held;
    bool in_slots; // every token of fewer than 16 bytes, so that its slot holds its end
};

template <kernel_level Level>
[[gnu::always_inline]] inline four_token_starts four_token_starts_at(const unsigned char* separator)
{
    std::uint64_t separators = simd::space_lanes(simd::block<Level>(separator)).bits();
    four_token_starts starts{.tokens = {}, .after = nullptr, .held = false, .in_slots = false};
    for (const unsigned char*& start : starts.tokens.at) {
        start = separator + std::countr_zero(separators) + 1;
        separators &= separators - 1;
    }
    starts.after = separator + std::countr_zero(separators);
    starts.held = separators != 0;
    const std::array<const unsigned char*, 4>& at = starts.tokens.at;
    constexpr std::ptrdiff_t slot = 16;
    starts.in_slots =
        at[1] - at[0] <= slot && at[2] - at[1] <= slot && at[3] - at[2] <= slot && starts.after - at[3] < slot;
    return starts;
}

// Passes the four pairs after the separators where the pass stands when four_pairs_accepted
// takes them all, with the same separators before each where the spacing counts them; gives
// whether it did. Each buffer holds 128 bytes from there.
template <kernel_level Level>
[[gnu::always_inline]] inline bool passed_four_pairs(prefix_pass& pass, token_spacing spacing,
                                                     const slot_thresholds& needed)
{
    // Tokens too long for their slots are common in some outputs: those fail here, before the
    // loads and the judgement of the four pairs.
    const four_token_starts player = four_token_starts_at<Level>(pass.player);
    if (!(player.held && player.in_slots)) {
        return false;
    }
    const four_token_starts answer = four_token_starts_at<Level>(pass.answer);
    if (!(four_pairs_accepted<Level>(player.tokens, answer.tokens, needed) & answer.held)) {
        return false;
    }
    if (spacing != token_spacing::tokens) {
        for (std::size_t token = 0; token != player.tokens.at.size(); ++token) {
            if (player.tokens.at[token][-1] != answer.tokens.at[token][-1]) {
                return false;
            }
        }
    }
    pass.passed.count += player.tokens.at.size();
    pass.player = player.after;
    pass.answer = answer.after;
    return true;
}

// Passes groups of four pairs while passed_four_pairs takes them and each buffer holds 128 bytes
// from the separators: a loop of its own, so that its constants stay in registers from one
// group to the next. Gives whether it stopped at a group not taken.
template <kernel_level Level>
[[gnu::always_inline]] inline bool stopped_in_groups_of_four(prefix_pass& pass, const unsigned char* player_end,
                                                             const unsigned char* answer_end, token_spacing spacing,
                                                             const slot_thresholds& needed)
{
    constexpr std::ptrdiff_t block_reach = 2 * std::ptrdiff_t{simd::block_bytes};
    while (player_end - pass.player >= block_reach && answer_end - pass.answer >= block_reach) {
        if (!passed_four_pairs<Level>(pass, spacing, needed)) {
            return true;
        }
    }
    return false;
}

// After four pairs that are not taken together, the next blocks go without trying: where tokens
// are too long for the slots, the tries would only cost.
inline constexpr unsigned blocks_between_tries = 16;

// Passes groups of four pairs as stopped_in_groups_of_four does, unless a group was not taken
// within the last blocks_between_tries blocks. Gives whether it passed any.
template <kernel_level Level>
[[gnu::always_inline]] inline bool passed_groups_of_four(prefix_pass& pass, const unsigned char* player_end,
                                                         const unsigned char* answer_end, token_spacing spacing,
                                                         const slot_thresholds& needed, unsigned& blocks_before_try)
{
    if (blocks_before_try != 0) {
        --blocks_before_try;
        return false;
    }
    const std::uint64_t before = pass.passed.count;
    if (stopped_in_groups_of_four<Level>(pass, player_end, answer_end, spacing, needed)) {
        blocks_before_try = blocks_between_tries;
    }
    return pass.passed.count != before;
}

// From where both streams stand before one byte of white space each that the spacing accepts,
// passes the pairs that their decimals' shared prefix accepts alone, while the buffers hold the
// 64 bytes after each separator that it looks at, up to and including a pair alike as text.
// Leaves each stream after the last pair it passed.
// A function of its own at each level, called once for many pairs.
struct shared_prefix_pass {
    template <kernel_level Level>
    [[gnu::always_inline]] static pairs_passed run(input_stream& player, input_stream& answer, token_spacing spacing,
                                                   const shared_fraction_digits& needed)
    {
        // The separator and the block read after it; for a block of pairs, the block from the
        // separator and the last token's block.
        constexpr std::ptrdiff_t reach = 1 + std::ptrdiff_t{simd::block_bytes};
        constexpr std::ptrdiff_t block_reach = 2 * std::ptrdiff_t{simd::block_bytes};
        const unsigned char* const player_end = player.end();
        const unsigned char* const answer_end = answer.end();
        const shared_bytes_needed needed_in_blocks(needed);
        const slot_thresholds needed_in_slots(needed_in_blocks);
        prefix_pass pass{.player = player.begin(), .answer = answer.begin(), .passed = {}};
        unsigned blocks_before_try = 0;
        while (player_end - pass.player >= reach && answer_end - pass.answer >= reach && is_space(pass.player[0]) &&
               is_space(pass.answer[0]) && (pass.player[0] == pass.answer[0] || spacing == token_spacing::tokens)) {
            if (player_end - pass.player >= block_reach && answer_end - pass.answer >= block_reach) {
                // Groups passed leave the buffers' room, and the separators, to be seen again.
                if (passed_groups_of_four<Level>(pass, player_end, answer_end, spacing, needed_in_slots,
                                                 blocks_before_try)) {
                    continue;
                }
                const std::uint64_t before = pass.passed.count;
                pass_pairs_in_block<Level>(pass, spacing, needed_in_blocks);
                if (pass.stopped) {
                    break;
                }
                if (pass.passed.count != before) {
                    continue;
                }
            }
            // A token that the block does not hold whole, or a buffer near its end: one pair alone.
            const std::optional<shared_prefix_acceptance> accepted =
                accepted_by_shared_prefix<Level>(pass.player + 1, pass.answer + 1, needed);
            if (!accepted) {
                break;
            }
            ++pass.passed.count;
            pass.passed.alike_as_text = accepted->alike_as_text && pass.player[0] == pass.answer[0];
            pass.player = accepted->player_end;
            pass.answer = accepted->answer_end;
            if (pass.passed.alike_as_text) {
                break;
            }
        }
        player.consume_to(pass.player);
        answer.consume_to(pass.answer);
        return pass.passed;
    }
};

// The levels with a pass of their own over pairs by their shared prefix. 512 bits is served by
// the 256-bit pass, which ran faster: the pass combines its masks in general registers, so the
// wider compares save little, and moving their masks there costs more.
inline constexpr std::array shared_prefix_levels{kernel_level::plain, kernel_level::sse2, kernel_level::ssse3,
                                                 kernel_level::avx2, kernel_level::neon};

template <kernel_level Level>
[[gnu::always_inline]] inline pairs_passed pass_pairs_by_shared_prefix(input_stream& player, input_stream& answer,
                                                                       token_spacing spacing,
                                                                       const shared_fraction_digits& needed)
{
    return simd::level_entry<simd::serving_level(Level, shared_prefix_levels)>::template call<
        shared_prefix_pass, pairs_passed, input_stream&, input_stream&, token_spacing, const shared_fraction_digits&>(
        player, answer, spacing, needed);
}

// After a pair accepted, judges on the pairs of short numbers that follow, each parted from
// the last by one byte of white space that the spacing accepts on both sides, while they are
// accepted and differ as text: lists of real numbers that differ within the tolerance in
// nearly every token would otherwise start a scan, a stop and a search for each pair. Leaves
// the streams after the last pair accepted; a pair alike as text hands back to the scan.
template <kernel_level Level>
[[gnu::always_inline]] inline void accept_following_short_numbers(input_stream& player, input_stream& answer,
                                                                  token_walk& walk, const token_rule_settings& settings,
                                                                  token_judgement& deciding)
{
    const shared_fraction_digits needed = shared_fraction_digits_for(settings.pair);
    for (;;) {
        const pairs_passed passed = pass_pairs_by_shared_prefix<Level>(player, answer, settings.spacing, needed);
        walk.steps += passed.count;
        if (passed.count != 0) {
            deciding = token_judgement{};
            deciding.compared_as = answer_kind::real;
        }
        if (passed.alike_as_text || player.available() < 2 || answer.available() < 2) {
            return;
        }
        const unsigned char* const p = player.begin();
        const unsigned char* const a = answer.begin();
        const bool one_space_each = is_space(p[0]) && is_space(a[0]) && !is_space(p[1]) && !is_space(a[1]);
        if (!one_space_each || (p[0] != a[0] && settings.spacing != token_spacing::tokens) ||
            !judge_short_numbers(p + 1, player, a + 1, answer, settings.pair, deciding)) {
            return;
        }
        ++walk.steps;
        const auto player_length = static_cast<std::size_t>(player.begin() - p);
        if (player_length == static_cast<std::size_t>(answer.begin() - a) && std::memcmp(p, a, player_length) == 0) {
            return;
        }
    }
}

// The comparison at one level: identical stretches (under the case setting) are passed over by
// the scan, which counts the tokens that begin in them; where the bytes differ, the current
// token, or the white space between tokens, is judged on its own, and the scan goes on.
template <token_bytes Bytes, step_count Count, kernel_level Level>
[[gnu::always_inline]] inline comparison_outcome compare_tokens_at(input_stream& player, input_stream& answer,
                                                                   const token_rule_settings& settings,
                                                                   token_judgement& deciding)
{
    token_walk walk;
    for (;;) {
        if (player.fill() && answer.fill()) {
            const std::size_t length = std::min(player.available(), answer.available());
            const token_stretch stretch = find_token_stretch<Level, Bytes, Count == step_count::kept>(
                player.begin(), answer.begin(), length, !walk.in_token);
            walk.steps += stretch.token_starts;
            if constexpr (Count == step_count::kept) {
                count_lines_of_both(player, answer, stretch.stop, stretch.newlines);
            }
            if (stretch.stop != 0) {
                walk.passed_over<Level>(player.begin(), stretch.stop, player.offset(), answer.offset());
                player.consume(stretch.stop);
                answer.consume(stretch.stop);
            }
            if (stretch.stop == length) {
                walk.feed_prefix(player);
                continue;
            }
        }
        if (walk.in_token) {
            if (!current_pair_accepted(player, answer, walk, settings.pair, deciding)) {
                return comparison_outcome{.result = verdict::differs,
                                          .step = walk.steps,
                                          .player = {.offset = walk.player_run, .held = held_kind::token},
                                          .answer = {.offset = walk.answer_run, .held = held_kind::token}};
            }
            accept_following_short_numbers<Level>(player, answer, walk, settings, deciding);
            walk.at_run_start(player, answer);
            continue;
        }
        if (settings.spacing != token_spacing::exact && player.fill() && answer.fill() &&
            pass_alike_tokens<Bytes, Level>(player, answer, walk, settings.spacing) != 0) {
            continue;
        }
        const std::uint64_t player_before = player.offset();
        const std::uint64_t answer_before = answer.offset();
        if (const std::optional<comparison_outcome> outcome = judge_between_tokens(player, answer, walk, settings)) {
            return *outcome;
        }
        if (player.offset() == player_before && answer.offset() == answer_before) {
            // Two tokens that begin with different bytes: judged here, since the scan would stop
            // at once.
            ++walk.steps;
            if (!pair_accepted_from_start(player, answer, settings.pair, deciding)) {
                return comparison_outcome{.result = verdict::differs,
                                          .step = walk.steps,
                                          .player = {.offset = player_before, .held = held_kind::token},
                                          .answer = {.offset = answer_before, .held = held_kind::token}};
            }
            accept_following_short_numbers<Level>(player, answer, walk, settings, deciding);
            walk.at_run_start(player, answer);
        }
    }
}

// The kernel table's body: the loop of one byte comparison and step count, compiled whole for
// each level's instructions.
template <token_bytes Bytes, step_count Count>
struct token_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static comparison_outcome run(input_stream& player, input_stream& answer,
                                                         const token_rule_settings& settings, token_judgement& deciding)
    {
        return compare_tokens_at<Bytes, Count, Level>(player, answer, settings, deciding);
    }
};

template <token_bytes Bytes, step_count Count>
comparison_outcome compare_tokens_by(input_stream& player, input_stream& answer, const token_rule_settings& settings,
                                     token_judgement& deciding)
{
    return simd::chosen_entry<token_kernel<Bytes, Count>,
                              comparison_outcome(input_stream&, input_stream&, const token_rule_settings&,
                                                 token_judgement&)>()(player, answer, settings, deciding);
}

// Compiled once, in tokens/token_comparison.cpp, for the programs, rules and tests that call them.
extern template comparison_outcome compare_tokens_by<token_bytes::exact, step_count::kept>(input_stream&, input_stream&,
                                                                                           const token_rule_settings&,
                                                                                           token_judgement&);
extern template comparison_outcome
compare_tokens_by<token_bytes::exact, step_count::skipped>(input_stream&, input_stream&, const token_rule_settings&,
                                                           token_judgement&);
extern template comparison_outcome
compare_tokens_by<token_bytes::case_folded, step_count::kept>(input_stream&, input_stream&, const token_rule_settings&,
                                                              token_judgement&);
extern template comparison_outcome
compare_tokens_by<token_bytes::case_folded, step_count::skipped>(input_stream&, input_stream&,
                                                                 const token_rule_settings&, token_judgement&);

} // namespace token_detail

// Compares the two sides' tokens one for one under `settings`, with the kernels of the level
// chosen for this processor. The deciding step is the ordinal of the deciding token (or of the
// token whose absence, or the white space before which, decided). `deciding` gets the judgement of
// the last pair judged on its own: where a pair decided, that pair's.
template <step_count Count = step_count::kept>
comparison_outcome compare_tokens(input_stream& player, input_stream& answer, const token_rule_settings& settings,
                                  token_judgement& deciding)
{
    using namespace token_detail;
    if (settings.pair.case_sensitive) {
        return compare_tokens_by<token_bytes::exact, Count>(player, answer, settings, deciding);
    }
    return compare_tokens_by<token_bytes::case_folded, Count>(player, answer, settings, deciding);
}

template <step_count Count = step_count::kept>
comparison_outcome compare_tokens(input_stream& player, input_stream& answer, const token_rule_settings& settings)
{
    token_judgement unused;
    return compare_tokens<Count>(player, answer, settings, unused);
}

// The text of a token rule's fixed settings, as a template argument: the arguments that
// chk_tokens_icpc takes, separated by spaces.
template <std::size_t Size>
struct token_settings_text {
    char text[Size];

    constexpr token_settings_text(const char (&given)[Size]) // NOLINT(google-explicit-constructor)
    {
        std::copy(given, given + Size, text);
    }
    [[nodiscard]] constexpr std::string_view view() const { return {text, Size - 1}; }
};

// A token rule as the core's list names it: its fixed settings, parsed at each comparison.
template <token_settings_text Settings>
struct token_comparison {
    static constexpr rule_scope scope = rule_scope::whole_file;
    static constexpr std::string_view settings_text = Settings.view();

    template <step_count Count>
    static comparison_outcome compare(input_stream& player, input_stream& answer)
    {
        return compare_tokens<Count>(player, answer, *parse_token_settings_text(settings_text).settings);
    }
};
