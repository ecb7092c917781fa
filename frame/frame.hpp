#pragma once

#include "core/outcome.hpp"
#include "core/rules.hpp"
#include "input/input_stream.hpp"

// The process-wide handles of one check: the eval record's descriptor, the player's output and
// the standard answer. -1 and null until open_files() has opened them.
extern int fpeval;
extern input_stream* fpout;
extern input_stream* fpans;

inline constexpr const char* eval_record_path = "/tmp/_eval.score";

// Opens the eval record, then the player's output, then the standard answer. The record is created,
// or emptied when it is a regular file of the effective user's with one link; anything else at its
// path counts as a record that cannot be opened. Returns only when all three are open; any failure
// ends the process through output().
void open_files(const char* player_output_path, const char* standard_answer_path, const char* record_path);

// Writes the verdict to the eval record when it is open and ends the process with exit
// status 1 for a non-zero score, 0 otherwise. A verdict that does not reach the record in full is
// reported on standard error and ends with exit status 0, whatever its score.
[[noreturn]] void output(const char* message, int score);

// The steps every checker's main begins with: SIGPIPE and SIGXFSZ are ignored, so that a failed
// write is reported instead of ending the process; closed standard descriptors are opened on
// /dev/null, then the argument check (usage text and "Invalid Call!" for any count but 4), then open_files()
// on <out> and <ans>. <in> is never opened.
void run_frame_steps(int argc, char** argv);

// Ends the run with a failed check when a read of the player's output, then of the standard
// answer, has failed, whatever the comparison decided; returns when neither has.
void check_read_errors();

// Hands a comparison's verdict to output() in the words of the rule's family; never returns.
[[noreturn]] void report_verdict(rule_family family, verdict result);

// The whole program under the record contract, for one rule: the frame steps, the comparison,
// check_read_errors(), then output(). Never returns.
[[noreturn]] int run_record_contract(int argc, char** argv, const rule_info& rule,
                                     comparison_outcome (*compare)(input_stream& player, input_stream& answer));
