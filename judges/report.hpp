#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The message that tells the jury what was compared, or where and how the output differs from
// the answer. It is plain text on one line, without any judge's prefix, and safe to show
// whatever bytes the files hold.

// One side's place in the deciding step as a report shows it.
struct located_place {
    side_place place;         // from the outcome
    std::uint64_t line = 1;   // 1-based line of place.offset (lines end at 0x0A)
    std::uint64_t column = 1; // 1-based column of place.offset, in bytes
    std::string bytes;        // the side's data from place.offset on: up to excerpt_reach bytes, fewer at its end
};

// How far a report reads at a place: where two items alike in their first bytes differ within
// it, their excerpts show the difference. An input keeps as much of an item that began before
// its buffer (input_file::head_bytes).
inline constexpr std::size_t excerpt_reach = 4096;

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", ..., "21st", ...
std::string ordinal(std::uint64_t count);

// The bytes as they can be shown on one line: well-formed UTF-8 and printable ASCII as they are,
// with a backslash before a backslash or a single quote; \n, \r, \t and \xHH for every other byte,
// the bytes of the characters that a viewer acts on (C1 controls, separators and direction
// controls) included.
std::string escaped(std::string_view bytes);

// The start of the line that `bytes` begins, escaped, in single quotes: up to 40 bytes, before
// the first newline and never inside a well-formed UTF-8 sequence, with "..." before the closing
// quote when the line goes on past the cut.
std::string quoted_excerpt(std::string_view bytes);

// What a token rule's program adds to the message of a difference, such as the errors of two
// numbers and the tolerances they broke, or nothing; set by that program before its check.
using difference_words = std::string (*)(const comparison_outcome& outcome);
void set_token_difference_words(difference_words words);

// The message for a right or wrong answer, without any convention's prefix. `player` and
// `answer` are the outcome's places of the two sides, located; the outcome's step counts from 1.
// Where both sides' excerpts would read alike, because their items differ only past the bytes an
// excerpt shows, both start at a cut marked "..." a little before the first difference seen in
// their bytes: at the same byte for texts, at the same significant digit for numbers.
std::string describe_outcome(rule_family family, const comparison_outcome& outcome, const located_place& player,
                             const located_place& answer);
