#pragma once

#include "baseline_files.hpp"

#include <cstdio>

// The text comparison written the plain way: one fgetc per byte, the current character kept
// as a signed 8-bit value, the end-of-file indicator tested before every read.
template <class Accepts>
void apply_reading_rule(std::FILE* side, signed char& current, Accepts accepts)
{
    while (!std::feof(side)) {
        const int byte = std::fgetc(side);
        current = static_cast<signed char>(byte);
        if (accepts(current)) {
            return;
        }
        // A failed read leaves the end-of-file indicator clear; reading on would never end.
        if (byte == EOF && std::ferror(side)) {
            return;
        }
    }
}

template <class Accepts>
bool text_is_right(baseline_files files, Accepts accepts)
{
    for (;;) {
        signed char player = '\n';
        signed char answer = '\n';
        apply_reading_rule(files.player, player, accepts);
        apply_reading_rule(files.answer, answer, accepts);
        if (player < 0) {
            player = '\n';
        }
        if (answer < 0) {
            answer = '\n';
        }
        if (player != answer) {
            return false;
        }
        if (player == '\n') {
            return true;
        }
    }
}
