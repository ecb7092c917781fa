#pragma once

#include "core/outcome.hpp"

#include <string>

// Inputs and outcomes in words, for failure messages of the tests and fuzzers.

// The bytes between quotes, every byte that is not plain printable ASCII (and the quote and
// backslash) written as \xNN, so that tabs, line ends and high bytes can be told apart.
inline std::string quoted_bytes(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\'' && byte != '\\') {
            text += c;
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            text += {'\\', 'x', hex[byte >> 4U], hex[byte & 0xFU]};
        }
    }
    return "'" + text + "'";
}

inline const char* verdict_name(verdict value)
{
    return value == verdict::right ? "right" : "differs";
}

inline const char* held_name(held_kind held)
{
    switch (held) {
    case held_kind::character:
        return "character";
    case held_kind::line_end:
        return "line end";
    case held_kind::number:
        return "number";
    case held_kind::not_a_number:
        return "not a number";
    case held_kind::ended:
        return "ended";
    case held_kind::token:
        return "token";
    case held_kind::white_space:
        return "white space";
    }
    return "?";
}

inline std::string described(const side_place& place)
{
    return std::string(held_name(place.held)) + " at " + std::to_string(place.offset);
}

inline std::string described(const comparison_outcome& outcome)
{
    return std::string(verdict_name(outcome.result)) + " in step " + std::to_string(outcome.step) + ", player " +
           described(outcome.player) + ", answer " + described(outcome.answer);
}
