#pragma once

#include "core/rules.hpp"

#include <string_view>

// The token rules' programs under the judge conventions. Each is built with its fixed settings,
// written as the arguments that chk_tokens_icpc takes; the ICPC validator takes more of them
// after the feedback directory, as a package's validator flags. Settings that are wrong fail the
// check: exit status 1 (ICPC, CMS) or 3 (testlib) and a FAIL line, in judgemessage.txt for the
// validator and on standard error for the others.

int run_token_icpc_validator(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings);
int run_token_testlib_checker(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings);
int run_token_cms_checker(int argc, char** argv, const rule_info& rule, std::string_view fixed_settings);
