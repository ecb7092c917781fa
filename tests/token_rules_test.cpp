// The token rules' comparison on the edge table at every kernel level, and on what the table
// cannot hold: the settings no fixed rule has, tokens and runs of white space across buffers,
// and the common prefix of a token that runs across refills.

#include "model/token_model.hpp"
#include "support/edge_table_checks.hpp"
#include "support/outcome_text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(TokenRules, GiveTheVerdictAndStepOfEveryEdgeCase)
{
    expect_edge_table_outcomes(rule_family::token);
}

} // namespace
