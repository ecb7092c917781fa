// Every program as a judge's sandbox may run it: chrooted into a directory that holds the
// program, its input files and, under the record contract, an empty /tmp, and nothing else (no
// C++ runtime, no C library, no /dev, no /proc). On a right and on a wrong pair each gives its
// convention's verdict, and every byte it writes is what it writes with the machine's files.

#include "core/rules.hpp"
#include "support/checker_programs.hpp"
#include "support/checker_run.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class convention { record, icpc, testlib, cms };

struct program_under_test {
    rule_info rule;
    convention way;
    std::string name;
};

void PrintTo(const program_under_test& program, std::ostream* stream)
{
    *stream << program.name;
}

std::vector<program_under_test> all_programs()
{
    const std::vector<std::pair<convention, const char*>> conventions = {{convention::record, ""},
                                                                         {convention::icpc, "_icpc"},
                                                                         {convention::testlib, "_testlib"},
                                                                         {convention::cms, "_cms"}};
    std::vector<program_under_test> programs;
    for (const rule_info& rule : all_rules) {
        for (const auto& [way, suffix] : conventions) {
            programs.push_back({.rule = rule, .way = way, .name = program_name(rule, suffix)});
        }
    }
    return programs;
}

// A pair that every rule of a family judges alike: the right output differs from the answer only
// where all the family's rules let it (spacing between numbers, the final newline of a text), the
// wrong one in its first character or number.
struct family_pairs {
    std::string answer;
    std::string right;
    std::string wrong;
};

family_pairs pairs_of(rule_family family)
{
    if (family == rule_family::number) {
        return {.answer = "1 2 3\n", .right = "1\n2  3\n", .wrong = "4 2 3\n"};
    }
    return {.answer = "YES NO\n", .right = "YES NO", .wrong = "NO YES\n"};
}

// What one run left: its status and streams, the record and the ICPC judge message.
struct run_outcome {
    checker_result run;
    std::optional<std::string> judge_message;
};

// Runs the program on the fixture `output` against "answer" as its convention starts it, with
// paths from `place`: "/" inside the root, the fixture directory on the machine.
run_outcome run_program(const checker_sandbox& sandbox, const program_under_test& program, const std::string& output,
                        run_root root)
{
    const std::string place = root == run_root::machine ? sandbox.files().string() + "/" : "/";
    const fs::path judge_message = sandbox.files() / "feedback" / "judgemessage.txt";
    fs::remove(judge_message);
    fs::remove(sandbox.private_tmp() / "_eval.score");
    checker_options options{.root = root};
    std::vector<std::string> arguments;
    switch (program.way) {
    case convention::record:
        arguments = {place + "input", place + output, place + "answer"};
        break;
    case convention::icpc:
        options.standard_input = (sandbox.files() / output).string();
        arguments = {place + "input", place + "answer", place + "feedback"};
        break;
    case convention::testlib:
        arguments = {place + "input", place + output, place + "answer"};
        break;
    case convention::cms:
        arguments = {place + "input", place + "answer", place + output};
        break;
    }
    run_outcome outcome{.run = sandbox.run(program.name, arguments, options), .judge_message = std::nullopt};
    outcome.judge_message = file_contents(judge_message);
    return outcome;
}

// The exit status that gives the verdict under each convention.
int verdict_status(convention way, bool right)
{
    switch (way) {
    case convention::record:
        return right ? 1 : 0;
    case convention::icpc:
        return right ? 42 : 43;
    case convention::testlib:
        return right ? 0 : 1;
    case convention::cms:
        return 0;
    }
    return -1;
}

// The verdict in the convention's own words, where it puts them.
void expect_verdict_words(const program_under_test& program, const run_outcome& outcome, bool right)
{
    const std::string jury_start = right ? "ok " : "wrong answer ";
    switch (program.way) {
    case convention::record:
        EXPECT_EQ(outcome.run.record, record_of(program.name, right ? verdict::right : verdict::differs));
        break;
    case convention::icpc:
        ASSERT_TRUE(outcome.judge_message.has_value()) << "no judgemessage.txt";
        EXPECT_TRUE(outcome.judge_message->starts_with(jury_start)) << *outcome.judge_message;
        break;
    case convention::testlib:
        EXPECT_TRUE(outcome.run.standard_error.starts_with(jury_start)) << outcome.run.standard_error;
        break;
    case convention::cms:
        EXPECT_EQ(outcome.run.standard_output, right ? "1.0\n" : "0.0\n");
        EXPECT_TRUE(outcome.run.standard_error.starts_with(
            (right ? "translate:success\nADMIN_MESSAGE: " : "translate:wrong\nADMIN_MESSAGE: ") + jury_start))
            << outcome.run.standard_error;
        break;
    }
}

class EmptyRoot : public ::testing::TestWithParam<program_under_test> {};

TEST_P(EmptyRoot, JudgesARightAndAWrongPairAsWithTheMachinesFiles)
{
    if (const std::optional<std::string> refusal = chroot_refusal()) {
        GTEST_SKIP() << "no run can be chrooted here (" << *refusal << ")";
    }
    const program_under_test& program = GetParam();
    const checker_sandbox sandbox;
    const family_pairs pairs = pairs_of(program.rule.family);
    sandbox.write_file("answer", pairs.answer);
    sandbox.write_file("right", pairs.right);
    sandbox.write_file("wrong", pairs.wrong);
    if (program.way == convention::icpc) {
        fs::create_directory(sandbox.files() / "feedback");
    }
    const run_root empty_root = program.way == convention::record ? run_root::fixtures_and_tmp : run_root::fixtures;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right pair" : "wrong pair");
        const run_outcome inside = run_program(sandbox, program, right ? "right" : "wrong", empty_root);
        const run_outcome outside = run_program(sandbox, program, right ? "right" : "wrong", run_root::machine);
        EXPECT_EQ(inside.run.exit_status, verdict_status(program.way, right)) << inside.run.standard_error;
        expect_verdict_words(program, inside, right);
        EXPECT_EQ(inside.run.record, outside.run.record);
        EXPECT_EQ(inside.judge_message, outside.judge_message);
        EXPECT_EQ(inside.run.standard_output, outside.run.standard_output);
        EXPECT_EQ(inside.run.standard_error, outside.run.standard_error);
        EXPECT_EQ(inside.run.exit_status, outside.run.exit_status);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, EmptyRoot, ::testing::ValuesIn(all_programs()),
                         [](const ::testing::TestParamInfo<program_under_test>& info) { return info.param.name; });

} // namespace
