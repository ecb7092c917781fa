#pragma once

// How a fuzz input is cut into a check: a header that picks the rule, the reader's buffer size
// and the sizes of the blocks in which each side's data arrives, then the player's output and
// the standard answer. The seed writer builds inputs in the same layout.
//
// With the high bit of the first byte set, the second content is not the answer but a list of
// edits that turn a copy of the player's output into it: pairs that agree nearly everywhere
// reach the fast paths over identical and alike stretches far more often than random pairs.

#include "comparisons/any_rule.hpp"
#include "input/input_stream.hpp"
#include "model/edge_cases.hpp"
#include "support/kernel_levels.hpp"
#include "support/memory_source.hpp"
#include "support/outcome_text.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace fuzz_input {

inline constexpr std::size_t blocks_per_side = 4;
// rule, buffer size, block sizes of both sides, two bytes of player's output length
inline constexpr std::size_t header_size = 2 + 2 * blocks_per_side + 2;

inline constexpr std::array<std::size_t, 9> buffer_sizes{1, 2, 3, 7, 16, 17, 64, 4096, input_stream::default_capacity};

struct check {
    std::size_t rule = 0;
    std::size_t buffer_size = input_stream::default_capacity;
    std::vector<std::size_t> player_blocks;
    std::vector<std::size_t> answer_blocks;
    std::string player;
    std::string answer;
};

// A block size from 1 up to the buffer size: 0 gives whole buffers, 1-191 that many bytes,
// and 192-255 sizes counting down from the buffer size.
inline std::size_t block_size(std::uint8_t code, std::size_t buffer_size)
{
    if (code == 0) {
        return buffer_size;
    }
    if (code < 192) {
        return code;
    }
    const std::size_t below_full = code - 192U;
    return buffer_size > below_full ? buffer_size - below_full : 1;
}

// Applies edits of four bytes each (what, where low, where high, byte) to a copy of `text`.
inline std::string edited(const std::string& text, const std::string& edits)
{
    std::string result = text;
    for (std::size_t at = 0; at + 4 <= edits.size(); at += 4) {
        const auto what = static_cast<unsigned char>(edits[at]);
        const std::size_t where = (static_cast<unsigned char>(edits[at + 1]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(edits[at + 2])) << 8U) %
                                  (result.size() + 1);
        const char byte = edits[at + 3];
        switch (what % 4) {
        case 0:
            if (where < result.size()) {
                result[where] = byte;
            }
            break;
        case 1:
            result.insert(where, 1, byte);
            break;
        case 2:
            result.erase(where, 1);
            break;
        default:
            result.insert(where, static_cast<std::size_t>(what / 4 % 32), byte);
            break;
        }
    }
    return result;
}

// Returns false when the input is too short to hold a header.
inline bool parse(const std::uint8_t* data, std::size_t size, std::size_t rule_count, check& parsed)
{
    if (size < header_size) {
        return false;
    }
    parsed.rule = (data[0] & 0x7FU) % rule_count;
    parsed.buffer_size = buffer_sizes[data[1] % buffer_sizes.size()];
    for (std::size_t i = 0; i < blocks_per_side; ++i) {
        parsed.player_blocks.push_back(block_size(data[2 + i], parsed.buffer_size));
        parsed.answer_blocks.push_back(block_size(data[2 + blocks_per_side + i], parsed.buffer_size));
    }
    const std::size_t length_at = 2 + 2 * blocks_per_side;
    const std::size_t contents = size - header_size;
    std::size_t player_length = data[length_at] | static_cast<std::size_t>(data[length_at + 1]) << 8U;
    player_length = player_length < contents ? player_length : contents;
    const auto* const text = reinterpret_cast<const char*>(data + header_size);
    parsed.player.assign(text, player_length);
    parsed.answer.assign(text + player_length, contents - player_length);
    if ((data[0] & 0x80U) != 0) {
        parsed.answer = edited(parsed.player, parsed.answer);
    }
    return true;
}

// The inverse of parse(), for seeds: one block size code per side repeated, whole buffers.
inline std::string encode(std::size_t rule, std::uint8_t buffer_code, std::uint8_t block_code,
                          const std::string& player, const std::string& answer)
{
    std::string bytes;
    bytes.push_back(static_cast<char>(rule));
    bytes.push_back(static_cast<char>(buffer_code));
    bytes.append(2 * blocks_per_side, static_cast<char>(block_code));
    bytes.push_back(static_cast<char>(player.size() & 0xFFU));
    bytes.push_back(static_cast<char>(player.size() >> 8U & 0xFFU));
    return bytes + player + answer;
}

inline std::string describe(const check& parsed, const char* rule_name)
{
    const auto blocks = [](const std::vector<std::size_t>& sizes) {
        std::string text;
        for (const std::size_t size : sizes) {
            text += ' ' + std::to_string(size);
        }
        return text;
    };
    return std::string(rule_name) + ", buffer " + std::to_string(parsed.buffer_size) + ", player blocks" +
           blocks(parsed.player_blocks) + ", answer blocks" + blocks(parsed.answer_blocks) + "\n  player's output " +
           quoted_bytes(parsed.player) + "\n  standard answer " + quoted_bytes(parsed.answer);
}

// The rules of one family, in the order of the core's list; a fuzz input picks one by its index.
inline std::vector<rule_info> rules_of(rule_family family)
{
    std::vector<rule_info> rules;
    for (const rule_info& rule : all_rules) {
        if (rule.family == family) {
            rules.push_back(rule);
        }
    }
    return rules;
}

// A stream over `source` with a buffer of `size` bytes. A buffer of the programs' own size lies
// in static storage, as in the programs: from the heap it would be mapped and unmapped for each
// input, and under qemu-user the emulator's bookkeeping of those mappings grows the fuzzing
// process until the fuzzer's memory limit stops it.
inline input_stream stream_over(byte_source& source, std::size_t size, stream_buffer& programs_size_buffer)
{
    if (size == input_stream::default_capacity) {
        return input_stream(source, std::span<unsigned char>(programs_size_buffer.bytes));
    }
    return input_stream(source, size);
}

// The static buffers of the programs' size, one for each side.
inline stream_buffer player_buffer;
inline stream_buffer answer_buffer;

// Judges the check that `data` holds with the real comparison at every kernel level this
// processor runs and with the plain model, and stops the fuzzer, naming the input and the
// level, when their outcomes differ in anything: the verdict, the deciding step or a side's place.
inline int judge_against_model(rule_family family, const std::uint8_t* data, std::size_t size)
{
    static const std::vector<rule_info> rules = rules_of(family);
    check parsed;
    if (!parse(data, size, rules.size(), parsed)) {
        return 0;
    }
    const rule_info& rule = rules[parsed.rule];
    const std::string program = program_name(rule);
    const comparison_outcome model = checker_model::model_rule_of(program)(parsed.player, parsed.answer);
    at_every_kernel_level([&](kernel_level level) {
        memory_source player_source(parsed.player, parsed.player_blocks);
        memory_source answer_source(parsed.answer, parsed.answer_blocks);
        input_stream player = stream_over(player_source, parsed.buffer_size, player_buffer);
        input_stream answer = stream_over(answer_source, parsed.buffer_size, answer_buffer);
        const comparison_outcome real = compare_by_rule(rule.id, player, answer);
        if (real != model) {
            std::fprintf(stderr, "outcomes differ at kernel level %s: comparison says %s, model says %s\n  %s\n",
                         name_of(level), described(real).c_str(), described(model).c_str(),
                         describe(parsed, program.c_str()).c_str());
            std::abort();
        }
    });
    return 0;
}

} // namespace fuzz_input
