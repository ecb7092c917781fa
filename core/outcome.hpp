#pragma once

#include <cstdint>

// What a comparison decides, and where: the verdict, the step that gave it and what each side
// held in that step. Every front-end turns this into its judge's files and exit status.
enum class verdict { right, differs };

// What one side gave in the deciding step.
enum class held_kind : unsigned char {
    character,    // a compared character (text rules) at the offset
    line_end,     // a byte that ends a line: newline, or a byte 0x80-0xFF folded to one (text rules)
    number,       // a number whose first byte, its sign or first digit, is at the offset
    not_a_number, // text that is not a number: the number read found none at the offset
    ended,        // the side's data had ended; the offset is just after its last byte
    token,        // a token (token rules) whose first byte is at the offset
    white_space,  // a run of white space (token rules) whose first byte is at the offset
};

struct side_place {
    std::uint64_t offset = 0; // in bytes from the start of the side's data
    held_kind held = held_kind::ended;

    friend bool operator==(const side_place&, const side_place&) = default;
};

// Whether a comparison counts the steps of stretches it passes over in bulk. Counting costs
// a second look at those bytes, so the front-ends that never report the step leave it out; the
// verdict and the places are the same either way.
enum class step_count { kept, skipped };

struct comparison_outcome {
    verdict result = verdict::differs;
    std::uint64_t step = 0; // the deciding step, counted from 1 by the rule's own steps (when kept)
    side_place player;
    side_place answer;

    friend bool operator==(const comparison_outcome&, const comparison_outcome&) = default;
};
