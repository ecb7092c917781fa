#pragma once

#include "core/rules.hpp"
#include "judges/check.hpp"

#include <span>
#include <string>

// The judge conventions, each a whole program's work for one rule: they read the command line,
// judge the check and report it in the convention's files, streams and exit status. None uses
// a fixed path, so any number of checks may run at once. A file that a convention writes is
// opened before the check, without following a symbolic link or waiting for a FIFO's reader, and
// must be a regular file that is none of the inputs; a verdict that does not reach it in full is
// reported as a failed check.

// Reads an ICPC validator's arguments after the feedback directory into its rule's settings;
// returns why it refuses them, or an empty text when it takes them all. A rule with settings
// gives run_icpc_validator a parser of its own.
using validator_argument_parser = std::string (*)(std::span<char* const> arguments);

// The parser of a rule without settings: every argument is unknown.
std::string no_validator_arguments(std::span<char* const> arguments);

// ICPC-style output validators: `<input> <answer> <feedback_dir> [arguments] < output`.
// Exit 42 accepted, 43 wrong answer, 1 when the check could not be made. The message goes to
// <feedback_dir>/judgemessage.txt; a failure goes to standard error instead only when that file
// cannot be written. An argument that `parse_arguments` does not know fails the check.
int run_icpc_validator(int argc, char** argv, const rule_info& rule, rule_comparison compare,
                       validator_argument_parser parse_arguments = no_validator_arguments);

// testlib-style checkers: `[--testset NAME] [--group NAME] <input> <output> <answer>
// [<report_file> [-appes]]`, the two options anywhere. Exit statuses as testlib's checkers are
// built with (0 ok, 1 wrong answer, 2 a missing output, 3 a failed check by default; EJUDGE and
// CONTESTER, or OK_EXIT_CODE and the like, choose others). The line, after "ok ", "wrong answer ",
// "wrong output format " or "FAIL ", goes to standard error; the report file holds the message
// alone, or with -appes the XML result.
int run_testlib_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare);

// CMS checkers: `<input> <correct_output> <contestant_output> [batch|outputonly]`. "1.0" or
// "0.0" on standard output, "translate:success" or "translate:wrong" and then the jury's line
// after "ADMIN_MESSAGE: " on standard error; exit 1 when the check could not be made or its
// outcome could not be written.
int run_cms_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare);
