// The token rules' programs end to end: chk_tokens_icpc with the validator arguments of a problem
// package and our own words, the settings that are refused, and the fixed settings of the other
// programs in every convention.

#include "support/checker_run.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind: the exit status, the text of judgemessage.txt, and standard error. A
// message file that does not exist reads as an empty string, so the two cases look alike here.
struct validator_run {
    int exit_status;
    std::string judge_message;
    std::string standard_error;
};

// Runs one program in the validator convention: the output under judgement arrives on standard
// input, while the input, the answer and the feedback directory are the first three arguments, in
// that order. The rule's own arguments follow them.
validator_run validate(const std::string& program, const std::string& output, const std::string& answer,
                       const std::vector<std::string>& arguments)
{
    // A new sandbox for each call keeps a judgemessage.txt of an earlier run from being read as
    // this one's.
    checker_sandbox sandbox;
    const fs::path feedback = sandbox.files() / "feedback";
    // The directory is made before the run because the program is handed its path and the message
    // is read back from it.
    fs::create_directories(feedback);
    checker_options options;
    options.standard_input = sandbox.write_file("out", output).string();
    std::vector<std::string> call{"in", sandbox.write_file("ans", answer).string(), feedback.string()};
    call.insert(call.end(), arguments.begin(), arguments.end());
    const checker_result result = sandbox.run(program, call, options);
    return {result.exit_status, file_contents(feedback / "judgemessage.txt").value_or(""), result.standard_error};
}

// One row of the argument table; `why` only labels a failed expectation.
struct argument_case {
    std::vector<std::string> arguments;
    std::string output;
    std::string answer;
    int exit_status;
    std::string why;
};

// Exit status 42 means accepted and 43 means wrong answer.
TEST(TokenValidator, TakesThePackageFormatsArgumentsAndOurOwn)
{
    // The numeric rows work out as follows. 1.05 is 0.05 from 1, inside 0.1, and 1.2 is 0.2 away.
    // 105 is 5 from 100, where a relative 0.1 allows 10 and 0.01 allows 1. Under float_tolerance
    // either bound is enough: 100000001 misses the absolute 1e-6 by far, but the relative one
    // allows 100, so only quarn_integers_exact turns that pair into a 43.
    const std::vector<argument_case> cases{
        {{}, "Yes  1\n", "yes 1", 42, "no arguments: tokens only, case ignored"},
        {{"case_sensitive"}, "Yes 1", "yes 1", 43, "case counts"},
        {{"case_sensitive"}, "yes\t1", "yes 1", 42, "case counts, spacing does not"},
        {{"space_change_sensitive"}, "yes\t1", "yes 1", 43, "spacing counts"},
        {{"space_change_sensitive"}, "YES 1\n", "yes 1\n", 42, "spacing counts, case does not"},
        {{"space_change_sensitive"}, "yes 1", "yes 1\n", 43, "a trailing newline counts"},
        {{"space_change_sensitive"}, " yes 1", "yes 1", 43, "leading white space counts"},
        {{"quarn_lines"}, "yes 1\r\n\n", "yes 1", 42, "lines: CR and trailing blank lines ignored"},
        {{"quarn_lines"}, "yes\n1", "yes 1", 43, "lines: a token on another line"},
        {{"float_absolute_tolerance", "0.1"}, "1.05", "1", 42, "within the absolute tolerance"},
        {{"float_absolute_tolerance", "0.1"}, "1.2", "1", 43, "outside it"},
        {{"float_relative_tolerance", "0.1"}, "105", "100", 42, "within the relative tolerance"},
        {{"float_relative_tolerance", "0.01"}, "105", "100", 43, "outside it"},
        {{"float_tolerance", "1e-6"}, "0.3333333", "0.333333333", 42, "both tolerances"},
        {{"float_tolerance", "1e-6"}, "0.33", "0.333333333", 43, "outside both"},
        {{"float_tolerance", "1e-6", "quarn_integers_exact"},
         "100000001",
         "100000000",
         43,
         "an integer answer compared exactly"},
        {{"float_tolerance", "1e-6"}, "100000001", "100000000", 42, "the same within the tolerance"},
    };
    for (const argument_case& each : cases) {
        const validator_run run = validate("chk_tokens_icpc", each.output, each.answer, each.arguments);
        EXPECT_EQ(run.exit_status, each.exit_status) << each.why << ": " << run.judge_message << run.standard_error;
    }
}

// Output and answer are both "1" in these runs, so a program that skipped a bad setting would exit
// with 42. Status 1 shows that it refused to judge at all.
TEST(TokenValidator, FailsOnSettingsItCannotTake)
{
    // float_tolerance sets both the absolute and the relative bound, so it clashes with either
    // one, whichever comes first, and the message names the later argument. Argument names are
    // matched with their case, as the last row shows.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"float_tolerance"}, "FAIL Wrong settings: float_tolerance needs a value\n"},
        {{"float_absolute_tolerance", "x"},
         "FAIL Wrong settings: float_absolute_tolerance takes a non-negative number, not 'x'\n"},
        {{"float_relative_tolerance", "-1"},
         "FAIL Wrong settings: float_relative_tolerance takes a non-negative number, not '-1'\n"},
        {{"float_absolute_tolerance", "1", "float_absolute_tolerance", "2"},
         "FAIL Wrong settings: a tolerance is given twice: float_absolute_tolerance\n"},
        {{"float_tolerance", "1", "float_relative_tolerance", "2"},
         "FAIL Wrong settings: a tolerance is given twice: float_relative_tolerance\n"},
        {{"float_absolute_tolerance", "1", "float_tolerance", "2"},
         "FAIL Wrong settings: a tolerance is given twice: float_tolerance\n"},
        {{"space_change_sensitive", "quarn_lines"}, "FAIL Wrong settings: the spacing is given twice: quarn_lines\n"},
        {{"case_insensitive"}, "FAIL Wrong settings: unknown argument 'case_insensitive'\n"},
        {{"Case_sensitive"}, "FAIL Wrong settings: unknown argument 'Case_sensitive'\n"},
    };
    // The line goes to judgemessage.txt alone, with the usage, as any refused argument's.
    const auto with_usage = [](const std::string& line, const std::string& program) {
        // Drops the line feed that ends each expected message, so that the usage continues on the
        // same line, and puts one back at the end.
        return line.substr(0, line.size() - 1) + " Usage: " + program +
               " <input> <answer> <feedback_dir> [arguments] < output\n";
    };
    for (const auto& [arguments, message] : cases) {
        const validator_run run = validate("chk_tokens_icpc", "1", "1", arguments);
        EXPECT_EQ(run.exit_status, 1) << message;
        EXPECT_EQ(run.judge_message, with_usage(message, "chk_tokens_icpc"));
        EXPECT_EQ(run.standard_error, "");
    }
    // A fixed rule's own settings count as given: its tolerance cannot be given again.
    const validator_run again = validate("chk_reals_1e6_icpc", "1", "1", {"float_tolerance", "1e-3"});
    EXPECT_EQ(again.exit_status, 1);
    // The usage names the program that was run, so the expected text needs this program's name and
    // not chk_tokens_icpc.
    EXPECT_EQ(again.judge_message,
              with_usage("FAIL Wrong settings: a tolerance is given twice: float_tolerance\n", "chk_reals_1e6_icpc"));
}

// The fixed settings of each program, the same in every convention.
TEST(TokenPrograms, JudgeByTheirFixedSettingsInEveryConvention)
{
    // `rule` is the middle of a program name: "chk_" goes before it and the convention's suffix,
    // if it has one, after it. `right` is translated into each convention's own way of giving a
    // verdict.
    struct fixed_case {
        std::string rule;
        std::string output;
        std::string answer;
        bool right;
    };
    // The real-number rows sit close to each bound: 1.00009 is 9e-5 from 1 and passes 1e-4, while
    // 1.0002 does not. 1000000000.9 is 0.9 away, far over an absolute 1e-9, and passes because the
    // relative bound allows 1 at that size. Under plain tokens "1.0" and "1" differ, since they
    // are compared as text.
    const std::vector<fixed_case> cases{
        {"tokens", "ABC 1", "abc  1\n", true},
        {"tokens", "1.0", "1", false},
        {"tokens_case_sensitive", "ABC", "abc", false},
        {"tokens_case_sensitive", "abc\n\n", "abc", true},
        {"token_lines", "a b\nc", "a b c", false},
        {"token_lines", "a  b\r\nc\n\n", "a b\nc", true},
        {"reals_1e4", "1.00009", "1", true},
        {"reals_1e4", "1.0002", "1", false},
        {"reals_1e6", "1.0000009", "1", true},
        {"reals_1e6", "1.000002", "1", false},
        {"reals_1e9", "1000000000.9", "1000000000", true},
        {"reals_1e9", "1.000000002", "1", false},
        {"reals_1e6", "NaN", "nan", true},
    };
    // Serves the three conventions that take the output as a file; validate makes a sandbox of its
    // own.
    checker_sandbox sandbox;
    for (const fixed_case& each : cases) {
        const std::string output = sandbox.write_file("output", each.output).string();
        const std::string answer = sandbox.write_file("answer", each.answer).string();
        const std::string what = each.rule + " on '" + each.output + "' against '" + each.answer + "'";
        EXPECT_EQ(validate("chk_" + each.rule + "_icpc", each.output, each.answer, {}).exit_status,
                  each.right ? 42 : 43)
            << what;
        // This convention takes the output before the answer and gives its verdict in the exit
        // status, 0 or 1.
        EXPECT_EQ(sandbox.run("chk_" + each.rule + "_testlib", {"in", output, answer}).exit_status, each.right ? 0 : 1)
            << what;
        // Here the answer comes before the output, the reverse of the call above, and the verdict
        // is the score printed on standard output.
        EXPECT_EQ(sandbox.run("chk_" + each.rule + "_cms", {"in", answer, output}).standard_output,
                  each.right ? "1.0\n" : "0.0\n")
            << what;
        // The program without a suffix takes the output first again; its verdict is read from the
        // record, a message line and then a score of 10 or 0.
        const checker_result record = sandbox.run("chk_" + each.rule, {"in", output, answer});
        EXPECT_EQ(record.record, each.right ? "Right Output!!!\n10\n" : "Player's string differs with the answer!\n0\n")
            << what;
    }
}

} // namespace
