#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"

#include <string>
#include <string_view>

// What the judge front-ends share: a check of the player's output against the standard answer,
// judged by the core and told in the jury's words, or the reason it could not be made.

using rule_comparison = comparison_outcome (*)(input_stream& player, input_stream& answer);

enum class judgement { accepted, wrong_answer, failed };

struct check_report {
    judgement result = judgement::failed;
    // What was compared, where the output differs, or why the check could not be made.
    std::string message;
};

// Fills closed standard descriptors with /dev/null before any file is opened; returns false
// when standard input was closed (or /dev/null cannot be opened), so that a front-end that reads
// the player's output there fails the check instead of judging an empty output.
bool guard_standard_descriptors();

// Opens both inputs, the player's output first, compares them and locates the deciding places.
// A null `player_output_path` reads the player's output from standard input. A file that cannot
// be opened or read on either side fails the check: a partial output is never judged.
check_report judge_check(const rule_info& rule, rule_comparison compare, const char* player_output_path,
                         const char* standard_answer_path);

// The failed check of a front-end whose standard input was closed.
check_report closed_standard_input();

// The report as one line in testlib's words, which every convention shows the jury: "ok ",
// "wrong answer " or "FAIL ", then the message.
std::string jury_line(const check_report& report);

// Writes all of `text` to the descriptor; false when that failed.
bool write_all(int fd, std::string_view text);
