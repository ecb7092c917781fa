#pragma once

#include <array>
#include <cstddef>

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
