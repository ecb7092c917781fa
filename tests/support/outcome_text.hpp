#pragma once

#include "core/outcome.hpp"

#include <string>

// Outcomes in words, for failure messages of the tests and fuzzers.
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
