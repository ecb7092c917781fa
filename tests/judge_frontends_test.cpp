// The judge front-ends as the judges start them: argument lists, inputs and surroundings against
// exit status, standard output and error and the files written, one table per convention; then
// every rule's edge cases under every convention, whose messages must name the step and the
// places that the plain model finds.

#include "core/rules.hpp"
#include "judges/report.hpp"
#include "model/edge_cases.hpp"
#include "support/checker_run.hpp"
#include "support/fifo_writer.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Whether a directory holds no file. The private /tmp of a run may hold directories: where the
// build tree lies under /tmp, the way back to it.
bool no_file_in(const fs::path& directory)
{
    // The walk covers the top level alone, so a file inside a subdirectory goes unseen, and an
    // empty directory counts as holding no file. Anything that is not a directory, such as a FIFO
    // or a socket, makes the result false.
    return std::none_of(fs::directory_iterator(directory), fs::directory_iterator(),
                        [](const fs::directory_entry& entry) { return !entry.is_directory(); });
}

// The fixtures of one call: the test's input, the player's output, the answer, a feedback
// directory and a place for a report file; a call's words name them by these keys.
struct fixtures {
    // The two defaults hold the same three numbers, so a fixture left as it is makes a pair that
    // the number rule accepts.
    std::string player = "1 2 3\n";
    std::string answer = "1 2 3\n";
};

// Each run through call gets this same text as its input file, and call compares the file with it
// again afterwards to see that the program left it alone.
const std::string input_text = "3\n";

// What one run left behind. The texts are copies taken before the sandbox of the call goes out of
// scope, so a result can be examined after its files are out of reach.
struct call_result {
    checker_result run;
    // Holds no value when there is no message to read. The cases expect that for a missing file
    // and also where a planted FIFO or a dangling link still sits at the path.
    std::optional<std::string> judge_message; // <feedback_dir>/judgemessage.txt
    std::optional<std::string> report;        // the report file
    bool tmp_untouched = true;                // nothing was written into /tmp
    bool inputs_untouched = true;             // the input, output and answer files are as they were
    bool elsewhere_untouched = true;          // nothing was written where a planted link points
};

// With none, the standard input of the options stays at its default. With fifo, the program gets
// its data from a writer in this process and cannot learn the size of the output beforehand.
enum class player_input { none, file, fifo, directory };

// What the judge's side or another party left at the path of the file that the convention
// writes (judgemessage.txt or the report file) before the check.
enum class planted { nothing, fifo, symbolic_link, link_to_answer, link_to_output };

// The surroundings a program runs in.
enum class surroundings { plain, file_size_one_byte, standard_error_broken, standard_output_closed };

// Turns a case's surroundings into options for the sandbox. The plain setting falls through all
// the branches and keeps only the hang limit.
checker_options options_for(surroundings around)
{
    checker_options options;
    // A program that hangs on a planted FIFO is ended, and its case fails on the signal.
    options.hang_limit_seconds = 60;
    // A limit of one byte lets the first byte of a text through and fails the rest, which is why
    // the cases expect "o" left of "ok 3 numbers", "3" left of "3 numbers" and "1" left of "1.0".
    if (around == surroundings::file_size_one_byte) {
        options.file_size_limit = 1;
        // By default SIGXFSZ kills a process that writes past its limit. The cases expect an
        // ordinary exit with "File too large", so the program has to deal with the signal itself
        // rather than inherit a harmless setting.
        options.file_size_signal_default = true;
    } else if (around == surroundings::standard_error_broken) {
        options.standard_error_broken = true;
    } else if (around == surroundings::standard_output_closed) {
        // Only standard output is closed here. Standard error stays open, because the case that
        // uses this setting expects the failure message on it.
        options.closed_descriptors = {STDOUT_FILENO};
    }
    return options;
}

// Puts the chosen object at the path before the program starts; for nothing, no branch is taken
// and the path stays free. The output and answer files must exist by now, since a hard link needs
// its target. A failed ASSERT leaves only this function: the test is marked as failed, but call
// carries on.
void plant(planted what, const fs::path& at, const fs::path& output, const fs::path& answer, const fs::path& elsewhere)
{
    if (what == planted::fifo) {
        // Opening a FIFO for writing without blocking fails with ENXIO when nobody reads it, which
        // gives the "No such device or address" that the cases expect. A blocking open would wait
        // until the hang limit.
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    } else if (what == planted::symbolic_link) {
        // The target does not exist, so the link dangles. A program that followed it while
        // creating its file would bring the target into being, and call looks for exactly that
        // afterwards.
        fs::create_symlink(elsewhere, at);
    } else if (what == planted::link_to_answer) {
        // The existing file comes first and the new name second. Both names then lead to one file,
        // so comparing paths cannot reveal that the report would overwrite the answer; only the
        // identity of the file can.
        fs::create_hard_link(answer, at);
    } else if (what == planted::link_to_output) {
        fs::create_hard_link(output, at);
    }
}

// `text` with "{IN}", "{OUT}", "{ANS}", "{FEEDBACK}" and "{REPORT}" set to the fixtures' paths.
std::string with_paths(std::string text, const std::vector<std::pair<std::string, std::string>>& paths)
{
    for (const auto& [key, path] : paths) {
        // The search goes on behind the path just put in, so a path that happened to contain the
        // key could not keep the loop running. For "x {IN}" and the path "/a/in", the key is found
        // at 2 and the next search starts at 7, the end of the new text.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + path.size())) {
            text.replace(at, key.size(), path);
        }
    }
    return text;
}

// The defaults describe an undisturbed run, so a case names only what differs. Designated
// initializers must follow the order of declaration, so moving a field here can break the cases
// that name two of them.
struct call_setting {
    player_input on_standard_input = player_input::none;
    planted at_written_file = planted::nothing;
    surroundings around = surroundings::plain;
};

// Runs `program` with `words`, where "IN", "OUT", "ANS", "FEEDBACK" and "REPORT" stand for the
// fixtures' paths; the player's output is also on standard input as asked. `expected` texts get
// the same paths for their keys in braces.
call_result call(const std::string& program, const std::vector<std::string>& words, const fixtures& files,
                 const call_setting& setting = {}, const std::vector<std::string*>& expected = {})
{
    // A fresh sandbox for each call keeps the files, links and leftovers of one case from reaching
    // the next.
    checker_sandbox sandbox;
    const fs::path in = sandbox.write_file("in", input_text);
    const fs::path out = sandbox.write_file("out", files.player);
    const fs::path ans = sandbox.write_file("ans", files.answer);
    // The directory is made for each convention, though only the validator is told to write there;
    // the file looked for in it then simply stays absent for the others.
    const fs::path feedback = sandbox.files() / "feedback";
    fs::create_directories(feedback);
    const fs::path report = sandbox.files() / "report";
    // This path is only named and never created here, so its existence after the run means that
    // the program wrote through the planted link.
    const fs::path elsewhere = sandbox.files() / "elsewhere";
    // The suffix of the program's name decides which file gets the planted object. A renamed
    // validator does not match and counts as a program with a report file, which matters only to a
    // call that plants something.
    const bool icpc = program.ends_with("_icpc");
    // This has to come after the output and answer are written, because they may be linked to, and
    // before the program starts, because it must find the object already in place.
    plant(setting.at_written_file, icpc ? feedback / "judgemessage.txt" : report, out, ans, elsewhere);
    const std::vector<std::pair<std::string, std::string>> paths{{"IN", in.string()},
                                                                 {"OUT", out.string()},
                                                                 {"ANS", ans.string()},
                                                                 {"FEEDBACK", feedback.string()},
                                                                 {"REPORT", report.string()}};
    std::vector<std::string> arguments;
    arguments.reserve(words.size());
    for (const std::string& word : words) {
        // A word is replaced only when it equals a key as a whole. Words such as "missing-answer",
        // "/" or "--group" therefore reach the program unchanged, and so does the empty argument.
        const auto path =
            std::find_if(paths.begin(), paths.end(), [&](const auto& each) { return each.first == word; });
        arguments.push_back(path != paths.end() ? path->second : word);
    }
    // Expected texts use keys in braces because bare ones would also match inside ordinary words:
    // "IN" occurs in "ADMIN_MESSAGE", which would then be torn apart by a path.
    std::vector<std::pair<std::string, std::string>> braced;
    braced.reserve(paths.size());
    for (const auto& [key, path] : paths) {
        braced.emplace_back("{" + key + "}", path);
    }
    // The paths exist only once the sandbox does, so the caller cannot fill them in itself. Its
    // strings are changed in place and have to outlive this call; it must compare them only after
    // the call returns.
    for (std::string* const text : expected) {
        *text = with_paths(*text, braced);
    }
    checker_options options = options_for(setting.around);
    // Declared outside the branch so that the writer lives on while the program is started, fed
    // and waited for.
    std::optional<fifo_writer> fifo;
    if (setting.on_standard_input == player_input::file) {
        options.standard_input = out.string();
    } else if (setting.on_standard_input == player_input::directory) {
        options.standard_input = sandbox.files().string();
    } else if (setting.on_standard_input == player_input::fifo) {
        // The path must be known before the start, because it is handed to the program as its
        // standard input.
        fifo.emplace((sandbox.files() / "pipe").string());
        options.standard_input = fifo->path();
    }
    // The program is started without waiting for its end, since with a FIFO this process still has
    // to supply the data. Waiting first would leave both sides waiting for each other.
    const pid_t child = sandbox.start(program, arguments, options);
    // A FIFO needs a reader before its write end can be opened for ordinary use, so this comes
    // after the start. Closing is what gives the program its end of file; without it the program
    // would go on waiting for more output.
    if (fifo) {
        fifo->open();
        fifo->send(files.player);
        fifo->close();
    }
    // The members of a braced initializer are evaluated from left to right, so the wait for the
    // program comes first and the files are read after it has ended. Moving run behind another
    // member would make that member look at files still being written.
    call_result result{.run = sandbox.wait(child),
                       .judge_message = file_contents(feedback / "judgemessage.txt"),
                       .report = file_contents(report),
                       .tmp_untouched = no_file_in(sandbox.private_tmp()),
                       .inputs_untouched = file_contents(in) == input_text && file_contents(out) == files.player &&
                                           file_contents(ans) == files.answer,
                       .elsewhere_untouched = !fs::exists(elsewhere)};
    return result;
}

// The text is the same on both sides, so the verdict is right by any comparison, and cases that
// expect a failure with this pair show that the failure comes from the call and not from the data.
const fixtures right_pair{.player = "1 2 3\n", .answer = "1 2 3\n"};
// The second number differs, and it also stands at different places on the two sides: 5 opens the
// output's second line, while 2 is at column 3 of the answer's first line. A message that mixed up
// the sides or their positions would not match.
const fixtures wrong_pair{.player = "1\n5 3\n", .answer = "1 2 3\n"};
const std::string right_message = "ok 3 numbers";
// Kept without the verdict's words because the testlib report file holds the message alone, while
// the other texts put "wrong answer " in front of it.
const std::string wrong_text =
    "2nd numbers differ - expected: '2' (answer line 1, column 3), found: '5' (output line 2, column 1)";
const std::string wrong_message = "wrong answer " + wrong_text;

// One row of a table. The rows are filled by position, so the order of the fields is part of their
// meaning; inserting or swapping fields means going through all the tables.
struct convention_case {
    const char* why;
    std::vector<std::string> words;
    fixtures files;
    call_setting setting;
    int exit_status;
    std::string standard_output;
    std::string standard_error;
    // No value means that nothing readable may be at the path. Where an input was hard-linked
    // there, the expected text is that input's own "1 2 3" line, which shows that the program
    // refused without emptying the file.
    std::optional<std::string> written; // the judge message or report file, when one is written
};

// Runs each row in a sandbox of its own and holds all the effects against it. The table is taken
// by value because call rewrites the expected texts with real paths.
void expect_cases(const std::string& program, std::vector<convention_case> cases)
{
    const bool icpc = program.ends_with("_icpc");
    for (convention_case& each : cases) {
        std::optional<std::string>& written = each.written;
        // Only standard error and the written file can name fixture paths. Standard output is left
        // out, so a key in braces there would be compared as it stands.
        std::vector<std::string*> expected{&each.standard_error};
        if (written) {
            // The pointer leads to the string inside the optional, so the replacement changes the
            // row itself. A row without a written file must not be dereferenced, hence the test
            // before it.
            expected.push_back(&*written);
        }
        // This call must come before the comparisons below, since it also sets the paths in the
        // texts they compare with.
        const call_result result = call(program, each.words, each.files, each.setting, expected);
        // A program ended by a signal, be it a crash or the hang limit, fails here, apart from any
        // question about its exit status.
        EXPECT_EQ(result.run.signal, 0) << program << ": " << each.why;
        EXPECT_EQ(result.run.exit_status, each.exit_status) << program << ": " << each.why;
        EXPECT_EQ(result.run.standard_output, each.standard_output) << program << ": " << each.why;
        EXPECT_EQ(result.run.standard_error, each.standard_error) << program << ": " << each.why;
        // Both sides are optionals, so two absent files are equal, while a file that should not be
        // there fails just as a wrong text does.
        EXPECT_EQ(icpc ? result.judge_message : result.report, written) << program << ": " << each.why;
        EXPECT_TRUE(result.tmp_untouched) << program << ": " << each.why << " wrote into /tmp";
        EXPECT_TRUE(result.inputs_untouched) << program << ": " << each.why << " changed an input";
        EXPECT_TRUE(result.elsewhere_untouched) << program << ": " << each.why << " followed a link";
    }
}

// The validator reads the player's output from standard input, so most of its rows share this
// setting and leave the other fields plain.
const call_setting from_file{.on_standard_input = player_input::file};

// Without "FAIL " and a line end, because one row puts it right after "FAIL " and another after a
// sentence about the unknown argument.
const std::string icpc_usage = "Usage: chk_grid_numbers_icpc <input> <answer> <feedback_dir> [arguments] < output";

// The status is 42 for right, 43 for wrong and 1 for a failed check. A failure goes into
// judgemessage.txt as long as that file can be written; with too few arguments, an unusable
// feedback directory or an unwritable message file, it goes to standard error instead. Standard
// output stays empty throughout.
TEST(IcpcValidator, ExitStatusAndJudgeMessageForEveryCall)
{
    expect_cases("chk_grid_numbers_icpc",
                 {
                     {"right answer from a file",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      from_file,
                      42,
                      "",
                      "",
                      right_message + "\n"},
                     {"wrong answer from a file",
                      {"IN", "ANS", "FEEDBACK"},
                      wrong_pair,
                      from_file,
                      43,
                      "",
                      "",
                      wrong_message + "\n"},
                     {"wrong answer from a pipe",
                      {"IN", "ANS", "FEEDBACK"},
                      wrong_pair,
                      {.on_standard_input = player_input::fifo},
                      43,
                      "",
                      "",
                      wrong_message + "\n"},
                     {"an argument after the feedback directory that no rule takes",
                      {"IN", "ANS", "FEEDBACK", "case_sensitive", "space_change_sensitive"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "",
                      "FAIL Unknown argument 'case_sensitive' after the feedback directory. " + icpc_usage + "\n"},
                     {"too few arguments",
                      {"IN", "ANS"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "FAIL " + icpc_usage + "\n",
                      std::nullopt},
                     {"missing answer",
                      {"IN", "missing-answer", "FEEDBACK"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "",
                      "FAIL Can not open missing-answer: No such file or directory\n"},
                     {"answer is a directory",
                      {"IN", "/", "FEEDBACK"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "",
                      "FAIL Can not read /: Is a directory\n"},
                     {"output is a directory",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::directory},
                      1,
                      "",
                      "",
                      "FAIL Can not read standard input: Is a directory\n"},
                     {"feedback directory missing",
                      {"IN", "ANS", "no-such-dir"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "FAIL Can not open the feedback directory 'no-such-dir': No such file or directory\n",
                      std::nullopt},
                     {"feedback directory is an empty argument",
                      {"IN", "ANS", ""},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "FAIL Can not open the feedback directory '': No such file or directory\n",
                      std::nullopt},
                     {"feedback directory is a file",
                      {"IN", "ANS", "ANS"},
                      right_pair,
                      from_file,
                      1,
                      "",
                      "FAIL Can not open the feedback directory '{ANS}': Not a directory\n",
                      std::nullopt},
                     {"judgemessage.txt is a FIFO without a reader",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::file, .at_written_file = planted::fifo},
                      1,
                      "",
                      "FAIL Can not write {FEEDBACK}/judgemessage.txt: No such device or address\n",
                      std::nullopt},
                     {"judgemessage.txt is a symbolic link",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::file, .at_written_file = planted::symbolic_link},
                      1,
                      "",
                      "FAIL Can not write {FEEDBACK}/judgemessage.txt: Too many levels of symbolic links\n",
                      std::nullopt},
                     {"judgemessage.txt is the answer",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::file, .at_written_file = planted::link_to_answer},
                      1,
                      "",
                      "FAIL Can not write {FEEDBACK}/judgemessage.txt: it is one of the inputs\n",
                      "1 2 3\n"},
                     {"judgemessage.txt is the output on standard input",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::file, .at_written_file = planted::link_to_output},
                      1,
                      "",
                      "FAIL Can not write {FEEDBACK}/judgemessage.txt: it is one of the inputs\n",
                      "1 2 3\n"},
                     {"judgemessage.txt cut short by a file size limit",
                      {"IN", "ANS", "FEEDBACK"},
                      right_pair,
                      {.on_standard_input = player_input::file, .around = surroundings::file_size_one_byte},
                      1,
                      "",
                      "FAIL Can not write {FEEDBACK}/judgemessage.txt: File too large\n",
                      "o"},
                     {"a failure for standard error, which nobody reads",
                      {"IN", "ANS", "no-such-dir"},
                      right_pair,
                      {.on_standard_input = player_input::file, .around = surroundings::standard_error_broken},
                      1,
                      "",
                      "",
                      std::nullopt},
                 });
}

// Kept without "FAIL " and a line end, since the rows about a missing name put a sentence of their
// own before it.
const std::string testlib_usage = "Usage: chk_grid_numbers_testlib [--testset NAME] [--group NAME] <input> <output> "
                                  "<answer> [<report_file> [-appes]]";

// The message is put in as it is, so a caller whose message holds markup characters has to pass it
// already escaped.
std::string appes_result(const std::string& outcome, const std::string& message)
{
    return R"(<?xml version="1.0" encoding="utf-8"?><result outcome = ")" + outcome + "\">" + message + "</result>\n";
}

// The status is 0 for right, 1 for wrong, 2 for an output that does not exist and 3 for a failed
// check. An output that exists but cannot be read, such as a directory, gives 3 and not 2. The
// message goes to standard error with its verdict, and to the report file without it.
TEST(TestlibChecker, ExitStatusAndMessageForEveryCall)
{
    // The second token is made of the four characters that XML escapes here. The same excerpt is
    // expected raw on standard error and escaped in the report, so escaping in the wrong place
    // would fail one of the two.
    const fixtures markup_pair{.player = "1\n<&\">\n", .answer = "1 2 3\n"};
    const std::string markup_text = "2nd numbers differ - expected: '2' (answer line 1, column 3), found: text that is "
                                    "not a number '&lt;&amp;&quot;&gt;' (output line 2, column 1)";
    const std::string missing_output = "Can not open missing-output: No such file or directory";
    // Rows with a bad argument list expect no report file even when REPORT is among the words.
    // Where OUT or IN is named as the report, the separate report path stays empty, and the check
    // for untouched inputs shows that the named file was spared.
    expect_cases(
        "chk_grid_numbers_testlib",
        {
            {"right answer", {"IN", "OUT", "ANS"}, right_pair, {}, 0, "", right_message + "\n", std::nullopt},
            {"wrong answer", {"IN", "OUT", "ANS"}, wrong_pair, {}, 1, "", wrong_message + "\n", std::nullopt},
            {"report file: the message alone",
             {"IN", "OUT", "ANS", "REPORT"},
             wrong_pair,
             {},
             1,
             "",
             wrong_message + "\n",
             wrong_text},
            {"test set and group anywhere",
             {"--testset", "tests", "IN", "OUT", "--group", "g1", "ANS", "REPORT"},
             wrong_pair,
             {},
             1,
             "",
             wrong_message + "\n",
             wrong_text},
            {"an empty group",
             {"IN", "OUT", "ANS", "--group", ""},
             right_pair,
             {},
             0,
             "",
             right_message + "\n",
             std::nullopt},
            {"an empty test set",
             {"IN", "OUT", "ANS", "--testset", ""},
             right_pair,
             {},
             3,
             "",
             "FAIL Expected a name after --testset. " + testlib_usage + "\n",
             std::nullopt},
            {"a group without its name",
             {"IN", "OUT", "ANS", "--group"},
             right_pair,
             {},
             3,
             "",
             "FAIL Expected a name after --group. " + testlib_usage + "\n",
             std::nullopt},
            {"-appes, accepted",
             {"IN", "OUT", "ANS", "REPORT", "-appes"},
             right_pair,
             {},
             0,
             "",
             right_message + "\n",
             appes_result("accepted", "3 numbers")},
            {"-APPES, a wrong answer with markup in its excerpt",
             {"IN", "OUT", "ANS", "REPORT", "-APPES"},
             markup_pair,
             {},
             1,
             "",
             "wrong answer 2nd numbers differ - expected: '2' (answer line 1, column 3), found: text that is not a "
             "number '<&\">' (output line 2, column 1)\n",
             appes_result("wrong-answer", markup_text)},
            {"-appes, a missing output",
             {"IN", "missing-output", "ANS", "REPORT", "-appes"},
             right_pair,
             {},
             2,
             "",
             "wrong output format " + missing_output + "\n",
             appes_result("presentation-error", missing_output)},
            {"-appes, a failed check",
             {"IN", "OUT", "/", "REPORT", "-appes"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not read /: Is a directory\n",
             appes_result("fail", "Can not read /: Is a directory")},
            {"a word other than -appes after the report file",
             {"IN", "OUT", "ANS", "REPORT", "-xml"},
             right_pair,
             {},
             3,
             "",
             "FAIL " + testlib_usage + "\n",
             std::nullopt},
            {"too few arguments", {"IN", "OUT"}, right_pair, {}, 3, "", "FAIL " + testlib_usage + "\n", std::nullopt},
            {"too many arguments",
             {"IN", "OUT", "ANS", "REPORT", "-appes", "more"},
             right_pair,
             {},
             3,
             "",
             "FAIL " + testlib_usage + "\n",
             std::nullopt},
            {"missing output: the contestant's fault",
             {"IN", "missing-output", "ANS", "REPORT"},
             right_pair,
             {},
             2,
             "",
             "wrong output format " + missing_output + "\n",
             missing_output},
            {"output is a directory",
             {"IN", "/", "ANS"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not read /: Is a directory\n",
             std::nullopt},
            {"answer is a directory",
             {"IN", "OUT", "/"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not read /: Is a directory\n",
             std::nullopt},
            {"report file that cannot be created",
             {"IN", "OUT", "ANS", "no-such-dir/report"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not write no-such-dir/report: No such file or directory\n",
             std::nullopt},
            {"report file is a FIFO without a reader",
             {"IN", "OUT", "ANS", "REPORT"},
             right_pair,
             {.at_written_file = planted::fifo},
             3,
             "",
             "FAIL Can not write {REPORT}: No such device or address\n",
             std::nullopt},
            {"report file is a symbolic link",
             {"IN", "OUT", "ANS", "REPORT"},
             right_pair,
             {.at_written_file = planted::symbolic_link},
             3,
             "",
             "FAIL Can not write {REPORT}: Too many levels of symbolic links\n",
             std::nullopt},
            {"report file is a hard link to the answer",
             {"IN", "OUT", "ANS", "REPORT"},
             right_pair,
             {.at_written_file = planted::link_to_answer},
             3,
             "",
             "FAIL Can not write {REPORT}: it is one of the inputs\n",
             "1 2 3\n"},
            {"report file is the output",
             {"IN", "OUT", "ANS", "OUT"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not write {OUT}: it is one of the inputs\n",
             std::nullopt},
            {"report file is the input",
             {"IN", "OUT", "ANS", "IN"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not write {IN}: it is one of the inputs\n",
             std::nullopt},
            {"report file is a device",
             {"IN", "OUT", "ANS", "/dev/null"},
             right_pair,
             {},
             3,
             "",
             "FAIL Can not write /dev/null: it is not a regular file\n",
             std::nullopt},
            {"report file cut short by a file size limit: one line, the failure",
             {"IN", "OUT", "ANS", "REPORT"},
             right_pair,
             {.around = surroundings::file_size_one_byte},
             3,
             "",
             "FAIL Can not write {REPORT}: File too large\n",
             "3"},
            {"standard error that nobody reads: the verdict stands in the status and the report",
             {"IN", "OUT", "ANS", "REPORT"},
             wrong_pair,
             {.around = surroundings::standard_error_broken},
             1,
             "",
             "",
             wrong_text},
        });
}

// The score goes to standard output and the message to standard error, and both verdicts end with
// status 0; status 1 stands for a failed check. The correct output comes before the contestant's,
// and the wrong pair would report its places and numbers the other way round if the two were
// swapped.
TEST(CmsChecker, ScoreAndMessageForEveryCall)
{
    // Bytes C2 A9 are U+00A9, inside the range written as bytes, and C3 A9 are U+00E9, outside it.
    // The expected message therefore spells out the first character and keeps the second, which
    // shows that the rewriting stops at the range's edge.
    const fixtures latin1_pair{.player = "1 \xC2\xA9 \xC3\xA9\n", .answer = "1 2\n"};
    // Unlike the usage texts of the other conventions, this one already has its "FAIL " and line
    // end, because its rows use it whole.
    const std::string cms_usage =
        "FAIL Usage: chk_grid_numbers_cms <input> <correct_output> <contestant_output> [batch|outputonly]\n";
    expect_cases(
        "chk_grid_numbers_cms",
        {
            {"right answer",
             {"IN", "ANS", "OUT"},
             right_pair,
             {},
             0,
             "1.0\n",
             "translate:success\nADMIN_MESSAGE: " + right_message + "\n",
             std::nullopt},
            {"wrong answer: the correct output comes first",
             {"IN", "ANS", "OUT"},
             wrong_pair,
             {},
             0,
             "0.0\n",
             "translate:wrong\nADMIN_MESSAGE: " + wrong_message + "\n",
             std::nullopt},
            {"the task type's word for a batch run",
             {"IN", "ANS", "OUT", "batch"},
             right_pair,
             {},
             0,
             "1.0\n",
             "translate:success\nADMIN_MESSAGE: " + right_message + "\n",
             std::nullopt},
            {"the task type's word for an output-only run",
             {"IN", "ANS", "OUT", "outputonly"},
             wrong_pair,
             {},
             0,
             "0.0\n",
             "translate:wrong\nADMIN_MESSAGE: " + wrong_message + "\n",
             std::nullopt},
            {"characters U+00A0 to U+00BF, which CMS refuses in a message, as bytes",
             {"IN", "ANS", "OUT"},
             latin1_pair,
             {},
             0,
             "0.0\n",
             "translate:wrong\nADMIN_MESSAGE: wrong answer 2nd numbers differ - expected: '2' (answer line 1, column "
             "3), found: text that is not a number '\\xC2\\xA9 \xC3\xA9' (output line 1, column 3)\n",
             std::nullopt},
            {"another word after the contestant's output",
             {"IN", "ANS", "OUT", "more"},
             right_pair,
             {},
             1,
             "",
             cms_usage,
             std::nullopt},
            {"too few arguments", {"IN", "ANS"}, right_pair, {}, 1, "", cms_usage, std::nullopt},
            {"missing contestant output",
             {"IN", "ANS", "missing-output"},
             right_pair,
             {},
             1,
             "",
             "FAIL Can not open missing-output: No such file or directory\n",
             std::nullopt},
            {"correct output is a directory",
             {"IN", "/", "OUT"},
             right_pair,
             {},
             1,
             "",
             "FAIL Can not read /: Is a directory\n",
             std::nullopt},
            {"standard output closed: the outcome would go nowhere",
             {"IN", "ANS", "OUT"},
             right_pair,
             {.around = surroundings::standard_output_closed},
             1,
             "",
             "FAIL Can not write the outcome: standard output or error is closed\n",
             std::nullopt},
            {"standard output cut short by a file size limit",
             {"IN", "ANS", "OUT"},
             right_pair,
             {.around = surroundings::file_size_one_byte},
             1,
             "1",
             "FAIL Can not write the outcome: File too large\n",
             std::nullopt},
            {"standard error that nobody reads: the contestant's message is lost",
             {"IN", "ANS", "OUT"},
             right_pair,
             {.around = surroundings::standard_error_broken},
             1,
             "1.0\n",
             "",
             std::nullopt},
        });
}

// The line, column and bytes of a place in a side's data, worked out plainly.
located_place located(const std::string& data, const side_place& place)
{
    const auto offset = static_cast<std::size_t>(place.offset);
    // The byte at the offset itself is not included. A place that points at a line end therefore
    // belongs to the line it closes and not to the next one.
    const std::string before = data.substr(0, offset);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string::npos ? 0 : last_newline + 1;
    // Lines and columns count from one, and columns count bytes, not characters. The offset is
    // capped at the size because substr throws when its start lies past the end; a place at the
    // end gives an empty excerpt.
    return {.place = place,
            .line = 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')),
            .column = offset - line_start + 1,
            .bytes = data.substr(std::min(offset, data.size()), excerpt_reach)};
}

// The line every convention reports for a pair, from the model's outcome.
std::string expected_line(const rule_info& rule, const std::string& player, const std::string& answer)
{
    // The model receives the player's data first and the answer second. Its outcome supplies the
    // verdict and both places, so nothing a front-end printed flows into the expected line.
    const comparison_outcome outcome = checker_model::model_rule_of(program_name(rule))(player, answer);
    const std::string message =
        describe_outcome(rule.family, outcome, located(player, outcome.player), located(answer, outcome.answer));
    // There are just two openings, so a result other than right is announced as a wrong answer.
    // The line has no line end; the callers add it where a convention writes one.
    return (outcome.result == verdict::right ? "ok " : "wrong answer ") + message;
}

// Runs the edge cases through three front-ends each and holds them all to one expected line. Only
// the wrapping may differ: the message is on standard error for testlib, in judgemessage.txt for
// the validator and behind the translate and ADMIN_MESSAGE parts for CMS.
TEST(JudgeFrontends, EveryRuleReportsTheModelsStepAndPlacesInEveryConvention)
{
    for (const checker_model::checker_cases& table : checker_model::edge_case_tables()) {
        const auto rule = std::find_if(all_rules.begin(), all_rules.end(),
                                       [&](const rule_info& each) { return program_name(each) == table.checker; });
        // An ASSERT and not an EXPECT, because the iterator is dereferenced below and must not be
        // the end.
        ASSERT_NE(rule, all_rules.end()) << table.checker;
        for (const checker_model::edge_case& each : table.cases) {
            const fixtures files{.player = each.player, .answer = each.answer};
            const std::string line = expected_line(*rule, each.player, each.answer);
            // The verdict comes from the table while the line comes from the model, so a
            // disagreement between the two fails the test as well.
            const bool right = each.expected == verdict::right;
            const call_result testlib = call(program_name(*rule, "_testlib"), {"IN", "OUT", "ANS"}, files);
            EXPECT_EQ(testlib.run.standard_error, line + "\n") << table.checker << " testlib";
            EXPECT_EQ(testlib.run.exit_status, right ? 0 : 1) << table.checker << " testlib: " << line;
            // The output comes through a FIFO here, while the other two conventions open it as a
            // file, so the cases cover both ways of reading.
            const call_result icpc = call(program_name(*rule, "_icpc"), {"IN", "ANS", "FEEDBACK"}, files,
                                          {.on_standard_input = player_input::fifo});
            EXPECT_EQ(icpc.judge_message, line + "\n") << table.checker << " icpc";
            EXPECT_EQ(icpc.run.exit_status, right ? 42 : 43) << table.checker << " icpc: " << line;
            const call_result cms = call(program_name(*rule, "_cms"), {"IN", "ANS", "OUT"}, files);
            EXPECT_EQ(cms.run.standard_output, right ? "1.0\n" : "0.0\n") << table.checker << " cms: " << line;
            EXPECT_EQ(cms.run.standard_error,
                      (right ? "translate:success\nADMIN_MESSAGE: " : "translate:wrong\nADMIN_MESSAGE: ") + line + "\n")
                << table.checker << " cms";
        }
    }
}

// Outputs larger than a pipe holds or a read buffer takes, from a pipe and from a file: the places
// are found, on both, from what was counted and kept while they were read.
TEST(JudgeFrontends, LongOutputsReportTheSamePlacesFromAPipeAsFromAFile)
{
    // Each block of ten digits is the one before it with every digit raised by one, modulo ten:
    // the first starts with 0, 7, 4 and the second with 1, 8, 5. An excerpt taken from a place
    // shifted by a few bytes therefore shows different digits.
    const std::string digits = [] {
        std::string text;
        for (unsigned i = 0; text.size() < 700000; ++i) {
            text += static_cast<char>('0' + (i * 7 + i / 10) % 10);
        }
        return text;
    }();
    // Each line carries its own number, so an excerpt from a neighbouring line would not match.
    // The loop stops after the first whole line that reaches 900000 bytes.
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
        // The rules are looked up by their bare names here, whereas the edge case tables carry
        // program names.
        const auto rule = std::find_if(all_rules.begin(), all_rules.end(),
                                       [&](const rule_info& info) { return info.name == each.rule; });
        ASSERT_NE(rule, all_rules.end()) << each.rule;
        // Worked out once, outside the loop over the inputs, so the file and the pipe are held to
        // the very same line.
        const std::string line = expected_line(*rule, each.player, each.answer);
        const fixtures files{.player = each.player, .answer = each.answer};
        for (const player_input input : {player_input::file, player_input::fifo}) {
            const call_result icpc =
                call(program_name(*rule, "_icpc"), {"IN", "ANS", "FEEDBACK"}, files, {.on_standard_input = input});
            EXPECT_EQ(icpc.judge_message, line + "\n")
                << each.rule << (input == player_input::fifo ? " from a pipe" : " from a file");
            // All the pairs above differ, so the status is 43 without asking the model.
            EXPECT_EQ(icpc.run.exit_status, 43) << each.rule;
        }
    }
}

// A front-end started with standard descriptors closed must not take an input file for one: a
// closed standard input would otherwise be the answer, judged against itself.
TEST(JudgeFrontends, ClosedStandardDescriptorsNeverPassForAnInput)
{
    // The sandbox is used directly because the surroundings that call offers close standard output
    // alone.
    checker_sandbox sandbox;
    const std::string out = sandbox.write_file("out", "1 2 3\n").string();
    const std::string ans = sandbox.write_file("ans", "1 2 3\n").string();
    const fs::path feedback = sandbox.files() / "feedback";
    fs::create_directories(feedback);
    checker_options closed_input;
    // POSIX gives a newly opened file the lowest free descriptor, so with 0 closed the first file
    // opened would become standard input. The two files hold the same text, so such a mix-up would
    // end as a right answer with 42 and not as the failure expected below.
    closed_input.closed_descriptors = {0};
    const checker_result icpc = sandbox.run("chk_grid_numbers_icpc", {"in", ans, feedback.string()}, closed_input);
    EXPECT_EQ(icpc.exit_status, 1);
    EXPECT_EQ(icpc.standard_error, "");
    EXPECT_EQ(file_contents(feedback / "judgemessage.txt"), "FAIL Can not read standard input: it is closed\n");

    checker_options all_closed;
    // With 0, 1 and 2 all free, the files opened next could land on any of them. A report file
    // opened as descriptor 2 would also receive the message meant for standard error.
    all_closed.closed_descriptors = {0, 1, 2};
    const std::string report = (sandbox.files() / "report").string();
    // The answer differs from the output in its third number, so judging one file against itself
    // would give 0 and not the expected 1.
    const checker_result testlib = sandbox.run(
        "chk_grid_numbers_testlib", {"in", out, sandbox.write_file("wrong", "1 2 4\n").string(), report}, all_closed);
    EXPECT_EQ(testlib.exit_status, 1);
    // The exact text matters: the message for standard error begins with "wrong answer " and ends
    // with a line end, so any of it landing in the report would show here.
    EXPECT_EQ(file_contents(report),
              "3rd numbers differ - expected: '4' (answer line 1, column 5), found: '3' (output line 1, column 5)");
}

// Judges copy a checker under a name of their own; neither the rule nor the convention may
// follow the name.
TEST(JudgeFrontends, ProgramsKeepTheirRuleAndConventionUnderAnyName)
{
    checker_sandbox sandbox;
    // The new name is that of another rule and lacks the validator's suffix, so a program that
    // went by its name would get both the rule and the convention wrong.
    const fs::path renamed_validator = sandbox.files() / "chk_line_verbatim";
    fs::copy_file(checker_program("chk_page_visible_icpc"), renamed_validator);
    // Without spaces both sides read "123", which the original rule takes as equal, while a
    // comparison byte by byte finds a difference at the second character.
    const fixtures spaced{.player = "1 23\n", .answer = "12 3\n"};
    // The status 42 settles both questions at once: the pair was accepted, so the spacing was
    // ignored, and the number is the validator's own.
    EXPECT_EQ(call(renamed_validator.string(), {"IN", "ANS", "FEEDBACK"}, spaced, from_file).run.exit_status, 42);
    // This name names neither a rule nor a convention, so there is nothing in it to go by.
    const fs::path renamed_record = sandbox.files() / "run";
    fs::copy_file(checker_program("chk_page_visible"), renamed_record);
    const checker_result record = call(renamed_record.string(), {"IN", "OUT", "ANS"}, spaced).run;
    // The rule accepts this pair, as the validator above shows, and the testlib convention would
    // report that as 0. The 1 expected here thus tells this program's convention apart from that
    // one.
    EXPECT_EQ(record.exit_status, 1);
}

} // namespace
