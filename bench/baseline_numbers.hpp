#pragma once

#include "baseline_files.hpp"

#include <cctype>
#include <cstdio>

// The number comparison written the plain way, with fscanf("%d") as the number read.

// Returns the conversion result: 1 (value stored), 0 or -1 (value left as it was).
inline int read_number(std::FILE* side, int& value)
{
    // The baseline is the plain fscanf read, out-of-range numbers and all: it is what is measured.
    return std::fscanf(side, "%d", &value); // NOLINT(cert-err34-c)
}

// True when every later number read on the side would give the same result without moving:
// the side has ended or failed (-1), or it stands at a byte that cannot start a number (0).
inline bool side_is_stuck(std::FILE* side, int result)
{
    if (result == EOF) {
        return true;
    }
    const int next = std::fgetc(side);
    std::ungetc(next, side);
    return next != EOF && !std::isspace(next) && !std::isdigit(next) && next != '+' && next != '-';
}

struct sequence_rule {
    bool reset_values_each_step; // chk_grid_numbers, chk_column_numbers; chk_row_numbers carries them over
    bool compare_results;        // chk_grid_numbers only
};

inline bool sequence_is_right(baseline_files files, sequence_rule rule)
{
    int player_value = -1;
    int answer_value = -1;
    for (;;) {
        if (rule.reset_values_each_step) {
            player_value = -1;
            answer_value = -1;
        }
        const int player_result = read_number(files.player, player_value);
        const int answer_result = read_number(files.answer, answer_value);
        if (rule.compare_results && player_result != answer_result && player_result != EOF) {
            return false;
        }
        if (player_value != answer_value) {
            return false;
        }
        if (std::feof(files.player) && std::feof(files.answer)) {
            return true;
        }
        // Both sides frozen while the tests pass: every later step would be this one again.
        // Any verdict will do there; the benchmark workloads never get here.
        if (player_result != 1 && answer_result != 1 && side_is_stuck(files.player, player_result) &&
            side_is_stuck(files.answer, answer_result)) {
            return false;
        }
    }
}
