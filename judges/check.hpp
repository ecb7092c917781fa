#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"

#include <string>

// What the judge front-ends share: a check of the player's output against the standard answer,
// judged by the core and told in the jury's words, or the reason it could not be made.

using rule_comparison = comparison_outcome (*)(input_stream& player, input_stream& answer);

// presentation_error is testlib's verdict for an output file that is not there; the core never
// gives it.
enum class judgement { accepted, wrong_answer, presentation_error, failed };

struct check_report {
    judgement result = judgement::failed;
    // What was compared, where the output differs, or why the check could not be made.
    std::string message;
    // The check failed because the player's output file does not exist.
    bool player_output_missing = false;
};

// What every front-end does first. SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe
// nobody reads or past a file size limit fails (EPIPE, EFBIG) and the front-end ends with its
// convention's status instead of a signal. Closed standard descriptors are filled with /dev/null
// before any file is opened. Returns the descriptors found closed, as bits (1 << descriptor), or
// -1 when /dev/null cannot be opened: a front-end that reads or writes one of them fails the check
// instead of taking /dev/null for it.
int start_front_end();

inline bool descriptor_was_closed(int closed_descriptors, int fd)
{
    return closed_descriptors < 0 || (closed_descriptors & (1 << fd)) != 0;
}

// Opens both inputs, the player's output first, compares them and locates the deciding places.
// A null `player_output_path` reads the player's output from standard input. A file that cannot
// be opened or read on either side fails the check: a partial output is never judged.
check_report judge_check(const rule_info& rule, rule_comparison compare, const char* player_output_path,
                         const char* standard_answer_path);

// A check that could not be made, and why.
check_report failed_check(std::string message);

// The failed check of a front-end whose standard input was closed.
check_report closed_standard_input();

// The report as one line in testlib's words, which every convention shows the jury: "ok ",
// "wrong answer ", "wrong output format " or "FAIL ", then the message.
std::string jury_line(const check_report& report);
