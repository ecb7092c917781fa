#pragma once

#include "core/rules.hpp"

#include <string_view>

// A token rule's program under the record contract (frame/): the text checkers' messages, since
// a token rule compares text. Settings that are wrong are recorded as a failed check with score
// 0. Never returns.
[[noreturn]] int run_token_record_contract(int argc, char** argv, const rule_info& rule,
                                           std::string_view fixed_settings);
