#pragma once

#include "core/rules.hpp"
#include "judges/check.hpp"

// The judge conventions, each a whole program's work for one rule: they read the command line,
// judge the check and report it in the convention's files, streams and exit status. None uses
// a fixed path, so any number of checks may run at once.

// ICPC-style output validators: `<input> <answer> <feedback_dir> [arguments] < output`.
// Exit 42 accepted, 43 wrong answer, 1 when the check could not be made; the message goes to
// <feedback_dir>/judgemessage.txt. Arguments after the feedback directory are ignored.
int run_icpc_validator(int argc, char** argv, const rule_info& rule, rule_comparison compare);

// testlib-style checkers: `<input> <output> <answer> [<report_file>]`. Exit 0 ok, 1 wrong answer,
// 3 when the check failed; the message, after "ok ", "wrong answer " or "FAIL ", goes to standard
// error and to the report file when one is named.
int run_testlib_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare);

// CMS checkers: `<input> <correct_output> <contestant_output>`. "1.0" or "0.0" on standard
// output, "translate:success" or "translate:wrong" and then the message on standard error;
// exit 1 with nothing on standard output when the check could not be made.
int run_cms_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare);
