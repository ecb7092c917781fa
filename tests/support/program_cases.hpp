#pragma once

#include "support/checker_run.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// One pair judged by a real program, and whether its verdict must be the right one.
struct program_case {
    const char* program;
    std::string player;
    std::string answer;
    bool right;
};

// The exact record bytes of a checker family's two verdicts.
struct verdict_records {
    std::string right;
    std::string differs;
};

inline const verdict_records text_records{.right = "Right Output!!!\n10\n",
                                          .differs = "Player's string differs with the answer!\n0\n"};
inline const verdict_records number_records{.right = "Right output!!!\n10\n",
                                            .differs = "Player's number differs with the answer!\n0\n"};

// Runs every case through its program and checks the record's bytes, the exit status and
// that nothing reached standard error.
inline void expect_records(const verdict_records& records, const std::vector<program_case>& cases)
{
    for (const program_case& each : cases) {
        checker_sandbox sandbox;
        const checker_result result = sandbox.judge(each.program, each.player, each.answer);
        EXPECT_EQ(result.record, each.right ? records.right : records.differs)
            << each.program << " on '" << each.player.substr(0, 40) << "' against '" << each.answer.substr(0, 40)
            << "'";
        EXPECT_EQ(result.exit_status, each.right ? 1 : 0) << each.program;
        EXPECT_EQ(result.standard_error, "") << each.program;
    }
}
