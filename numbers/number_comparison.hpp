#pragma once

#include "frame/input_stream.hpp"

enum class number_verdict { right, differs };

// How a side that gives no number at a step is judged: chk_grid_numbers also compares the
// two conversion results, chk_column_numbers counts such a side as -1, chk_row_numbers lets
// it keep its last number (-1 before the first).
enum class sequence_rule { grid, column, row };

// Number steps until a pair of numbers differs or both sides have ended.
number_verdict compare_number_sequences(sequence_rule rule, input_stream& player, input_stream& answer);

// The first number of each side, then whether both go on alike: both end there, both hold a
// further number, or both hold further text that is not a number.
number_verdict compare_single_number(input_stream& player, input_stream& answer);

// Hands the verdict of a number comparison to output(); never returns.
[[noreturn]] void report_number_verdict(number_verdict verdict);
