#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// A reading rule decides, byte by byte, what a side contributes to a comparison step. Each
// rule is stated by its acceptance test on the byte as a signed 8-bit value; from it follows
// the role of every byte value, with newline folding already applied.
enum class byte_role : unsigned char {
    compared,    // accepted, and compared with the other side's character
    passed_over, // rejected: the rule reads on
    line_end,    // accepted and folded to newline: a newline, or a byte 0x80-0xFF
};

using byte_roles = std::array<byte_role, 256>;

template <class Rule>
constexpr byte_roles roles_of()
{
    byte_roles roles{};
    for (std::size_t byte = 0; byte < roles.size(); ++byte) {
        const auto value = static_cast<signed char>(byte);
        if (!Rule::accepts(value)) {
            roles[byte] = byte_role::passed_over;
        } else if (value < 0 || value == '\n') {
            roles[byte] = byte_role::line_end;
        } else {
            roles[byte] = byte_role::compared;
        }
    }
    return roles;
}

constexpr bool is_visible(signed char value)
{
    return value >= 0x21 && value <= 0x7E;
}

// chk_line_verbatim: every byte, so the first line is compared through its line end.
struct exact_reading_rule {
    static constexpr bool accepts(signed char) { return true; }
};

// chk_page_verbatim: every byte except newline, so line breaks may fall anywhere.
struct newline_skipping_reading_rule {
    static constexpr bool accepts(signed char value) { return value != '\n'; }
};

// chk_page_visible: visible bytes only, whole file.
struct visible_reading_rule {
    static constexpr bool accepts(signed char value) { return is_visible(value); }
};

// chk_line_visible: visible bytes of the first line.
struct visible_or_newline_reading_rule {
    static constexpr bool accepts(signed char value) { return is_visible(value) || value == '\n'; }
};

namespace text_detail {

// The roles of a rule's bytes as ranges, so that sixteen bytes can be classified at once:
// the compared bytes are one range of 0x00-0x7F (newline left out), newline and the bytes
// 0x80-0xFF have one role each, and the rest of 0x00-0x7F is passed over.
struct role_ranges {
    unsigned char compared_first;
    unsigned char compared_last;
    byte_role newline;
    byte_role high_bytes;

    [[nodiscard]] constexpr byte_role role_of(std::size_t byte) const
    {
        if (byte == '\n') {
            return newline;
        }
        if (byte >= 0x80) {
            return high_bytes;
        }
        return byte >= compared_first && byte <= compared_last ? byte_role::compared : byte_role::passed_over;
    }
};

template <class Rule>
constexpr role_ranges ranges_of()
{
    constexpr byte_roles roles = roles_of<Rule>();
    role_ranges ranges{.compared_first = 0x7F, .compared_last = 0, .newline = roles['\n'], .high_bytes = roles[0x80]};
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        if (roles[byte] == byte_role::compared) {
            ranges.compared_first = std::min(ranges.compared_first, static_cast<unsigned char>(byte));
            ranges.compared_last = std::max(ranges.compared_last, static_cast<unsigned char>(byte));
        }
    }
    return ranges;
}

template <class Rule>
constexpr bool ranges_describe_every_byte()
{
    constexpr byte_roles roles = roles_of<Rule>();
    constexpr role_ranges ranges = ranges_of<Rule>();
    for (std::size_t byte = 0; byte < roles.size(); ++byte) {
        if (ranges.role_of(byte) != roles[byte]) {
            return false;
        }
    }
    return true;
}

// Whether every byte that can stand in a stretch without a line end is compared, so that the
// stretch takes one step a byte.
constexpr bool every_byte_compared_or_line_end(const role_ranges& ranges)
{
    return ranges.newline == byte_role::line_end && ranges.high_bytes == byte_role::line_end &&
           ranges.compared_first == 0 && ranges.compared_last == 0x7F;
}

// How many of the `length` bytes at `bytes` are compared: the few that a vector scan leaves
// over, or a whole stretch where there is none.
template <role_ranges Ranges>
std::uint64_t count_compared(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t count = 0;
    for (std::size_t index = 0; index < length; ++index) {
        count += Ranges.role_of(bytes[index]) == byte_role::compared ? 1U : 0U;
    }
    return count;
}

} // namespace text_detail
