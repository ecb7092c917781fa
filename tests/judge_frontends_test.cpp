// The judge front-ends as the judges start them: argument lists and inputs against exit status,
// standard output and error and the files written, one table per convention; then every rule's
// edge cases under every convention, whose messages must name the step and the places that the
// plain model finds.

#include "core/rules.hpp"
#include "judges/report.hpp"
#include "model/edge_cases.hpp"
#include "support/checker_run.hpp"
#include "support/fifo_writer.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Whether a directory holds no file. The private /tmp of a run may hold directories: where the
// build tree lies under /tmp, the way back to it.
bool no_file_in(const fs::path& directory)
{
    return std::none_of(fs::directory_iterator(directory), fs::directory_iterator(),
                        [](const fs::directory_entry& entry) { return !entry.is_directory(); });
}

// The fixtures of one call: the test's input, the player's output, the answer, a feedback
// directory and a place for a report file; a call's words name them by these keys.
struct fixtures {
    std::string player = "1 2 3\n";
    std::string answer = "1 2 3\n";
};

struct call_result {
    checker_result run;
    std::optional<std::string> judge_message; // <feedback_dir>/judgemessage.txt
    std::optional<std::string> report;        // the report file
    bool tmp_untouched = true;                // nothing was written into /tmp
};

enum class player_input { none, file, fifo, directory };

// Runs `program` with `words`, where "IN", "OUT", "ANS", "FEEDBACK" and "REPORT" stand for the
// fixtures' paths; the player's output is also on standard input as asked.
call_result call(const std::string& program, const std::vector<std::string>& words, const fixtures& files,
                 player_input on_standard_input = player_input::none)
{
    checker_sandbox sandbox;
    const fs::path out = sandbox.write_file("out", files.player);
    const fs::path ans = sandbox.write_file("ans", files.answer);
    const fs::path feedback = sandbox.files() / "feedback";
    fs::create_directories(feedback);
    const fs::path report = sandbox.files() / "report";
    std::vector<std::string> arguments;
    arguments.reserve(words.size());
    for (const std::string& word : words) {
        arguments.push_back(word == "IN"         ? sandbox.missing_file("in").string()
                            : word == "OUT"      ? out.string()
                            : word == "ANS"      ? ans.string()
                            : word == "FEEDBACK" ? feedback.string()
                            : word == "REPORT"   ? report.string()
                                                 : word);
    }
    checker_options options;
    std::optional<fifo_writer> fifo;
    if (on_standard_input == player_input::file) {
        options.standard_input = out.string();
    } else if (on_standard_input == player_input::directory) {
        options.standard_input = sandbox.files().string();
    } else if (on_standard_input == player_input::fifo) {
        fifo.emplace((sandbox.files() / "pipe").string());
        options.standard_input = fifo->path();
    }
    const pid_t child = sandbox.start(program, arguments, options);
    if (fifo) {
        fifo->open();
        fifo->send(files.player);
        fifo->close();
    }
    call_result result{.run = sandbox.wait(child),
                       .judge_message = file_contents(feedback / "judgemessage.txt"),
                       .report = file_contents(report),
                       .tmp_untouched = no_file_in(sandbox.private_tmp())};
    return result;
}

const fixtures right_pair{.player = "1 2 3\n", .answer = "1 2 3\n"};
const fixtures wrong_pair{.player = "1\n5 3\n", .answer = "1 2 3\n"};
const std::string right_message = "ok 3 numbers";
const std::string wrong_message =
    "wrong answer 2nd numbers differ - expected: '2' (answer line 1, column 3), found: '5' (output line 2, column 1)";

struct convention_case {
    const char* why;
    std::vector<std::string> words;
    fixtures files;
    player_input on_standard_input;
    int exit_status;
    std::string standard_output;
    std::string standard_error;         // a prefix of standard error
    std::optional<std::string> written; // the judge message or report file, when one is written
};

void expect_cases(const std::string& program, const std::vector<convention_case>& cases, bool icpc)
{
    for (const convention_case& each : cases) {
        const call_result result = call(program, each.words, each.files, each.on_standard_input);
        EXPECT_EQ(result.run.exit_status, each.exit_status) << program << ": " << each.why;
        EXPECT_EQ(result.run.standard_output, each.standard_output) << program << ": " << each.why;
        EXPECT_TRUE(result.run.standard_error.starts_with(each.standard_error))
            << program << ": " << each.why << "\n  standard error: " << result.run.standard_error;
        EXPECT_EQ(icpc ? result.judge_message : result.report, each.written) << program << ": " << each.why;
        EXPECT_TRUE(result.tmp_untouched) << program << ": " << each.why << " wrote into /tmp";
    }
}

TEST(IcpcValidator, ExitStatusAndJudgeMessageForEveryCall)
{
    const std::vector<convention_case> cases{
        {"right answer from a file",
         {"IN", "ANS", "FEEDBACK"},
         right_pair,
         player_input::file,
         42,
         "",
         "",
         right_message + "\n"},
        {"wrong answer from a file",
         {"IN", "ANS", "FEEDBACK"},
         wrong_pair,
         player_input::file,
         43,
         "",
         "",
         wrong_message + "\n"},
        {"wrong answer from a pipe",
         {"IN", "ANS", "FEEDBACK"},
         wrong_pair,
         player_input::fifo,
         43,
         "",
         "",
         wrong_message + "\n"},
        {"arguments after the feedback directory are ignored",
         {"IN", "ANS", "FEEDBACK", "case_sensitive", "space_change_sensitive"},
         right_pair,
         player_input::file,
         42,
         "",
         "",
         right_message + "\n"},
        {"too few arguments",
         {"IN", "ANS"},
         right_pair,
         player_input::file,
         1,
         "",
         "FAIL Usage: chk_grid_numbers_icpc <input> <answer> <feedback_dir>",
         std::nullopt},
        {"missing answer",
         {"IN", "missing-answer", "FEEDBACK"},
         right_pair,
         player_input::file,
         1,
         "",
         "FAIL Can not open missing-answer: No such file or directory",
         "FAIL Can not open missing-answer: No such file or directory\n"},
        {"answer is a directory",
         {"IN", "/", "FEEDBACK"},
         right_pair,
         player_input::file,
         1,
         "",
         "FAIL Can not read /: Is a directory",
         "FAIL Can not read /: Is a directory\n"},
        {"output is a directory",
         {"IN", "ANS", "FEEDBACK"},
         right_pair,
         player_input::directory,
         1,
         "",
         "FAIL Can not read standard input: Is a directory",
         "FAIL Can not read standard input: Is a directory\n"},
        {"feedback directory missing",
         {"IN", "ANS", "no-such-dir"},
         right_pair,
         player_input::file,
         1,
         "",
         "FAIL Can not write no-such-dir/judgemessage.txt: No such file or directory",
         std::nullopt},
        {"feedback directory is a file",
         {"IN", "ANS", "ANS"},
         right_pair,
         player_input::file,
         1,
         "",
         "FAIL Can not write ",
         std::nullopt},
    };
    expect_cases("chk_grid_numbers_icpc", cases, true);
}

TEST(TestlibChecker, ExitStatusAndMessageForEveryCall)
{
    const std::vector<convention_case> cases{
        {"right answer",
         {"IN", "OUT", "ANS"},
         right_pair,
         player_input::none,
         0,
         "",
         right_message + "\n",
         std::nullopt},
        {"wrong answer",
         {"IN", "OUT", "ANS"},
         wrong_pair,
         player_input::none,
         1,
         "",
         wrong_message + "\n",
         std::nullopt},
        {"report file",
         {"IN", "OUT", "ANS", "REPORT"},
         wrong_pair,
         player_input::none,
         1,
         "",
         wrong_message + "\n",
         wrong_message + "\n"},
        {"report file that cannot be written",
         {"IN", "OUT", "ANS", "no-such-dir/report"},
         right_pair,
         player_input::none,
         3,
         "",
         right_message + "\nFAIL Can not write no-such-dir/report",
         std::nullopt},
        {"too few arguments",
         {"IN", "OUT"},
         right_pair,
         player_input::none,
         3,
         "",
         "FAIL Usage: chk_grid_numbers_testlib <input> <output> <answer> [<report_file>]",
         std::nullopt},
        {"too many arguments",
         {"IN", "OUT", "ANS", "REPORT", "more"},
         right_pair,
         player_input::none,
         3,
         "",
         "FAIL Usage: ",
         std::nullopt},
        {"missing output",
         {"IN", "missing-output", "ANS", "REPORT"},
         right_pair,
         player_input::none,
         3,
         "",
         "FAIL Can not open missing-output: No such file or directory",
         "FAIL Can not open missing-output: No such file or directory\n"},
        {"answer is a directory",
         {"IN", "OUT", "/"},
         right_pair,
         player_input::none,
         3,
         "",
         "FAIL Can not read /: Is a directory",
         std::nullopt},
    };
    expect_cases("chk_grid_numbers_testlib", cases, false);
}

TEST(CmsChecker, ScoreAndMessageForEveryCall)
{
    const std::string wrong_cms =
        "2nd numbers differ - expected: '2' (answer line 1, column 3), found: '5' (output line 2, column 1)";
    const std::vector<convention_case> cases{
        {"right answer",
         {"IN", "ANS", "OUT"},
         right_pair,
         player_input::none,
         0,
         "1.0\n",
         "translate:success\n" + right_message + "\n",
         std::nullopt},
        {"wrong answer: the correct output comes first",
         {"IN", "ANS", "OUT"},
         wrong_pair,
         player_input::none,
         0,
         "0.0\n",
         "translate:wrong\nwrong answer " + wrong_cms + "\n",
         std::nullopt},
        {"too few arguments",
         {"IN", "ANS"},
         right_pair,
         player_input::none,
         1,
         "",
         "FAIL Usage: chk_grid_numbers_cms <input> <correct_output> <contestant_output>",
         std::nullopt},
        {"missing contestant output",
         {"IN", "ANS", "missing-output"},
         right_pair,
         player_input::none,
         1,
         "",
         "FAIL Can not open missing-output: No such file or directory",
         std::nullopt},
        {"correct output is a directory",
         {"IN", "/", "OUT"},
         right_pair,
         player_input::none,
         1,
         "",
         "FAIL Can not read /: Is a directory",
         std::nullopt},
    };
    expect_cases("chk_grid_numbers_cms", cases, false);
}

// The line, column and bytes of a place in a side's data, worked out plainly.
located_place located(const std::string& data, const side_place& place)
{
    const auto offset = static_cast<std::size_t>(place.offset);
    const std::string before = data.substr(0, offset);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string::npos ? 0 : last_newline + 1;
    return {.place = place,
            .line = 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')),
            .column = offset - line_start + 1,
            .bytes = data.substr(std::min(offset, data.size()), excerpt_reach)};
}

// The line every convention reports for a pair, from the model's outcome.
std::string expected_line(const rule_info& rule, const std::string& player, const std::string& answer)
{
    const comparison_outcome outcome = checker_model::model_rule_of(program_name(rule))(player, answer);
    const std::string message =
        describe_outcome(rule.family, outcome, located(player, outcome.player), located(answer, outcome.answer));
    return (outcome.result == verdict::right ? "ok " : "wrong answer ") + message;
}

TEST(JudgeFrontends, EveryRuleReportsTheModelsStepAndPlacesInEveryConvention)
{
    for (const checker_model::checker_cases& table : checker_model::edge_case_tables()) {
        const auto rule = std::find_if(all_rules.begin(), all_rules.end(),
                                       [&](const rule_info& each) { return program_name(each) == table.checker; });
        ASSERT_NE(rule, all_rules.end()) << table.checker;
        for (const checker_model::edge_case& each : table.cases) {
            const fixtures files{.player = each.player, .answer = each.answer};
            const std::string line = expected_line(*rule, each.player, each.answer);
            const bool right = each.expected == verdict::right;
            const call_result testlib = call(program_name(*rule, "_testlib"), {"IN", "OUT", "ANS"}, files);
            EXPECT_EQ(testlib.run.standard_error, line + "\n") << table.checker << " testlib";
            EXPECT_EQ(testlib.run.exit_status, right ? 0 : 1) << table.checker << " testlib: " << line;
            const call_result icpc =
                call(program_name(*rule, "_icpc"), {"IN", "ANS", "FEEDBACK"}, files, player_input::fifo);
            EXPECT_EQ(icpc.judge_message, line + "\n") << table.checker << " icpc";
            EXPECT_EQ(icpc.run.exit_status, right ? 42 : 43) << table.checker << " icpc: " << line;
            const call_result cms = call(program_name(*rule, "_cms"), {"IN", "ANS", "OUT"}, files);
            EXPECT_EQ(cms.run.standard_output, right ? "1.0\n" : "0.0\n") << table.checker << " cms: " << line;
            EXPECT_EQ(cms.run.standard_error, (right ? "translate:success\n" : "translate:wrong\n") + line + "\n")
                << table.checker << " cms";
        }
    }
}

// Outputs larger than a pipe holds or a read buffer takes, from a pipe and from a file: the places
// are found by reading the file again, and on the pipe from what was kept while it was read.
TEST(JudgeFrontends, LongOutputsReportTheSamePlacesFromAPipeAsFromAFile)
{
    const std::string digits = [] {
        std::string text;
        for (unsigned i = 0; text.size() < 700000; ++i) {
            text += static_cast<char>('0' + (i * 7 + i / 10) % 10);
        }
        return text;
    }();
    std::string lines;
    for (unsigned i = 0; lines.size() < 900000; ++i) {
        lines += "line " + std::to_string(i) + " of the text\n";
    }
    struct long_case {
        const char* rule;
        std::string player;
        std::string answer;
    };
    const std::vector<long_case> cases{
        {"grid_numbers", "1 2\n" + digits + " 7\n", "1 2\n" + digits + " 8\n"},
        {"grid_numbers", "1 2\n-" + digits + "1\n", "1 2\n-" + digits + "2\n"},
        {"column_numbers", "3\n" + digits + digits + "\n", "3\n" + digits + "\n"},
        {"page_visible", lines + "last\n", lines + "lost\n"},
        {"line_verbatim", digits + "x\n", digits + "y\n"},
    };
    for (const long_case& each : cases) {
        const auto rule = std::find_if(all_rules.begin(), all_rules.end(),
                                       [&](const rule_info& info) { return info.name == each.rule; });
        ASSERT_NE(rule, all_rules.end()) << each.rule;
        const std::string line = expected_line(*rule, each.player, each.answer);
        const fixtures files{.player = each.player, .answer = each.answer};
        for (const player_input input : {player_input::file, player_input::fifo}) {
            const call_result icpc = call(program_name(*rule, "_icpc"), {"IN", "ANS", "FEEDBACK"}, files, input);
            EXPECT_EQ(icpc.judge_message, line + "\n")
                << each.rule << (input == player_input::fifo ? " from a pipe" : " from a file");
            EXPECT_EQ(icpc.run.exit_status, 43) << each.rule;
        }
    }
}

// A front-end started with standard descriptors closed must not take an input file for one: a
// closed standard input would otherwise be the answer, judged against itself.
TEST(JudgeFrontends, ClosedStandardDescriptorsNeverPassForAnInput)
{
    checker_sandbox sandbox;
    const std::string out = sandbox.write_file("out", "1 2 3\n").string();
    const std::string ans = sandbox.write_file("ans", "1 2 3\n").string();
    const fs::path feedback = sandbox.files() / "feedback";
    fs::create_directories(feedback);
    checker_options closed_input;
    closed_input.closed_descriptors = {0};
    const checker_result icpc = sandbox.run("chk_grid_numbers_icpc", {"in", ans, feedback.string()}, closed_input);
    EXPECT_EQ(icpc.exit_status, 1);
    EXPECT_EQ(icpc.standard_error, "FAIL Can not read standard input: it is closed\n");
    EXPECT_EQ(file_contents(feedback / "judgemessage.txt"), "FAIL Can not read standard input: it is closed\n");

    checker_options all_closed;
    all_closed.closed_descriptors = {0, 1, 2};
    const std::string report = (sandbox.files() / "report").string();
    const checker_result testlib = sandbox.run(
        "chk_grid_numbers_testlib", {"in", out, sandbox.write_file("wrong", "1 2 4\n").string(), report}, all_closed);
    EXPECT_EQ(testlib.exit_status, 1);
    EXPECT_EQ(file_contents(report), "wrong answer 3rd numbers differ - expected: '4' (answer line 1, column 5), "
                                     "found: '3' (output line 1, column 5)\n");
}

// Judges copy a checker under a name of their own; neither the rule nor the convention may
// follow the name.
TEST(JudgeFrontends, ProgramsKeepTheirRuleAndConventionUnderAnyName)
{
    checker_sandbox sandbox;
    const fs::path renamed_validator = sandbox.files() / "chk_line_verbatim";
    fs::copy_file(checker_program("chk_page_visible_icpc"), renamed_validator);
    const fixtures spaced{.player = "1 23\n", .answer = "12 3\n"};
    EXPECT_EQ(call(renamed_validator.string(), {"IN", "ANS", "FEEDBACK"}, spaced, player_input::file).run.exit_status,
              42);
    const fs::path renamed_record = sandbox.files() / "run";
    fs::copy_file(checker_program("chk_page_visible"), renamed_record);
    const checker_result record = call(renamed_record.string(), {"IN", "OUT", "ANS"}, spaced).run;
    EXPECT_EQ(record.exit_status, 1);
}

} // namespace
