/*
 * Runs the checker programs in a sandbox and compares exit status, standard error and the record
 * left at _eval.score in the sandbox's private /tmp. A right verdict is expected as exit status 1
 * with a record whose last line is 10; a check that fails exits with 0. Two parameterised suites
 * take their rows from tables: what already stands at the record's path, and conditions under
 * which the record cannot be written. The FIFO fixture starts a checker without waiting for it, so
 * that the test can feed the player's output piece by piece and see when the verdict comes.
 */
#include "support/checker_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The tests compare standard error as a whole with texts like these, so an extra diagnostic fails
// them as surely as a missing one.
const std::string usage = "Usage: quarn_e <in> <out> <ans>\n";
const std::string checker = "chk_line_verbatim";
const std::string record_not_opened = "Can not open /tmp/_eval.score!\n";
const std::string record_not_written = "Can not write /tmp/_eval.score!\n";
// Turns a check that hangs into a failure (SIGALRM); a guard, not a measure of speed.
constexpr unsigned hang_limit_seconds = 10;

// A file that cannot be opened also gives an empty string, so comparing the result with a text
// that is not empty catches a file that has vanished as well as one that was changed.
std::string contents_of(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Frame, AnyArgumentCountButThreePathsPrintsUsageAndTouchesNoFile)
{
    // Counts on both sides of the three paths that are accepted, with no argument at all as the
    // lowest case.
    const std::vector<std::vector<std::string>> calls{{}, {"a"}, {"a", "b"}, {"a", "b", "c", "d"}};
    for (const auto& arguments : calls) {
        checker_sandbox sandbox;
        // The earlier record is the probe: a checker that opened and emptied it before counting
        // its arguments would leave an empty record here.
        const fs::path earlier = sandbox.private_tmp() / "_eval.score";
        std::FILE* file = std::fopen(earlier.c_str(), "w");
        std::fputs("earlier\n10\n", file);
        std::fclose(file);
        const checker_result result = sandbox.run(checker, arguments);
        EXPECT_EQ(result.exit_status, 0) << arguments.size() << " arguments";
        EXPECT_EQ(result.standard_error, usage) << arguments.size() << " arguments";
        EXPECT_EQ(result.record, "earlier\n10\n") << "an earlier record is left as it was";
    }
    // The loop shows that an existing record is kept. A fresh sandbox is needed to show that none
    // is made, which reads as nullopt and not as an empty string.
    checker_sandbox sandbox;
    EXPECT_EQ(sandbox.run(checker, {"x"}).record, std::nullopt) << "no record is created";
}

TEST(Frame, RecordThatCannotBeOpenedIsReportedAndNothingElseIsOpened)
{
    checker_sandbox sandbox;
    // A directory cannot be opened for writing even by root, whereas a file without write
    // permission would not stop a run as root.
    fs::create_directory(sandbox.private_tmp() / "_eval.score");
    // Both files are missing, so a checker that carried on after the failed record would add a
    // second line to standard error.
    const checker_result result =
        sandbox.run(checker, {"in", sandbox.missing_file("out").string(), sandbox.missing_file("ans").string()});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "Can not open /tmp/_eval.score!\n")
        << "the missing player's output must go unreported";
}

// What another program may have left at the record's path before a check. `plant` puts it at
// `record`, given the check's answer file and a path that does not exist, and returns 0 or -1
// like the system calls it makes.
struct planted_record {
    std::string name;
    // Giving a file to another user and making a device node are privileged, so such a row is
    // skipped unless the effective user is root.
    bool needs_root = false;
    bool has_reader = false; // the test holds the FIFO open for reading during the check
    // A plain function pointer: a lambda converts to it only if it captures nothing, so what a row
    // needs must come through the three parameters.
    int (*plant)(const fs::path& record, const fs::path& answer, const fs::path& nowhere) = nullptr;
};

int plant_file_of_another_user(const fs::path& record, const fs::path& /*answer*/, const fs::path& /*nowhere*/)
{
    constexpr uid_t other_user = 65534;
    const std::string text = "another user's record, writable by all\n";
    // O_EXCL makes the call fail if the path is already taken. The umask still cuts the mode given
    // here, to 0644 under a umask of 022, which is why fchmod sets 0666 again below.
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool planted = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fchmod(fd, 0666) == 0 && ::fchown(fd, other_user, other_user) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return planted ? 0 : -1;
}

// The two flags in each row are needs_root and has_reader. The FIFO rows differ in how a careless
// open goes wrong: without a reader a blocking open for writing waits and the check hangs, while
// with one it succeeds and the verdict flows into the pipe.
const std::vector<planted_record> planted_records{
    {"SymbolicLinkToTheAnswer", false, false,
     [](const fs::path& record, const fs::path& answer, const fs::path&) {
         // Opening the record through this link with truncation would empty the answer.
         return ::symlink(answer.c_str(), record.c_str());
     }},
    {"SymbolicLinkToAPathThatDoesNotExist", false, false,
     [](const fs::path& record, const fs::path&, const fs::path& nowhere) {
         // Opening through a dangling link with O_CREAT would create the target, which the test
         // looks for afterwards.
         return ::symlink(nowhere.c_str(), record.c_str());
     }},
    {"HardLinkToTheAnswer", false, false,
     [](const fs::path& record, const fs::path& answer, const fs::path&) {
         // A hard link is a regular file with the answer's own owner and mode, so refusing
         // symbolic links does not catch it. Its link count of 2 is what sets it apart.
         return ::link(answer.c_str(), record.c_str());
     }},
    {"FifoWithoutReader", false, false,
     [](const fs::path& record, const fs::path&, const fs::path&) { return ::mkfifo(record.c_str(), 0666); }},
    {"FifoWithReader", false, true,
     [](const fs::path& record, const fs::path&, const fs::path&) { return ::mkfifo(record.c_str(), 0666); }},
    {"FileOfAnotherUser", true, false, plant_file_of_another_user},
    {"CharacterDevice", true, false,
     [](const fs::path& record, const fs::path&, const fs::path&) {
         return ::mknod(record.c_str(), S_IFCHR | 0666, makedev(1, 3));
     }},
};

// What lstat tells of a path: enough to see whether a run wrote, emptied or replaced it.
struct entry_state {
    mode_t mode = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    nlink_t links = 0;
    off_t size = 0;
    // Seconds and nanoseconds are joined in one number, 2 s and 5 ns giving 2000000005, so that a
    // rewrite of the same size within the same second can still show.
    long long modified_ns = 0;

    // Compares all the fields, so one added later joins the check by itself.
    bool operator==(const entry_state&) const = default;
};

// Uses lstat so that a symbolic link is described itself and not its target. A path that cannot be
// examined gives all zeros, which equals no real entry, since the mode of a real one holds its
// file type.
entry_state state_of(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {};
    }
    return {status.st_mode,  status.st_ino,  status.st_uid,
            status.st_nlink, status.st_size, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

// The row's name in test names and messages.
void PrintTo(const planted_record& row, std::ostream* stream)
{
    *stream << row.name;
}

// Holds no state of its own: each row gets a new sandbox in the test body, so nothing planted for
// one row reaches another.
class PlantedRecord : public ::testing::TestWithParam<planted_record> {};

// An empty player's output is the sharpest probe: had the record reached the answer, the answer
// would be empty too and the check right. A missing one shows that no input is opened.
TEST_P(PlantedRecord, IsLeftAsItWasAndTheCheckFails)
{
    const planted_record& row = GetParam();
    if (row.needs_root && ::geteuid() != 0) {
        GTEST_SKIP() << "planting a file of another user or a device needs root";
    }
    checker_sandbox sandbox;
    const std::string answer_text = "the answer\n";
    const fs::path answer = sandbox.write_file("ans", answer_text);
    const fs::path record = sandbox.private_tmp() / "_eval.score";
    const fs::path nowhere = sandbox.missing_file("nowhere");
    ASSERT_EQ(row.plant(record, answer, nowhere), 0) << std::strerror(errno);
    // Without O_NONBLOCK this open would wait for a writer, and the read at the end would wait too
    // if a writer were still there. The reader has to be open before the checks start, or the row
    // would be the same as the one without a reader.
    const int reader = row.has_reader ? ::open(record.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(reader >= 0, row.has_reader);
    // Taken once, before the first run, so the comparison at the end covers both runs together.
    const entry_state planted = state_of(record);
    for (const fs::path& player_output : {sandbox.write_file("out", ""), sandbox.missing_file("no-out")}) {
        const checker_result result = sandbox.run(checker, {"in", player_output.string(), answer.string()},
                                                  {.hang_limit_seconds = hang_limit_seconds});
        EXPECT_EQ(result.signal, 0) << player_output << ": ended by a signal (SIGALRM: it hung)";
        EXPECT_EQ(result.exit_status, 0) << player_output;
        EXPECT_EQ(result.standard_error, record_not_opened) << player_output;
    }
    EXPECT_EQ(contents_of(answer), answer_text);
    EXPECT_FALSE(fs::exists(nowhere)) << "a file was created through the link";
    EXPECT_TRUE(state_of(record) == planted) << "the planted entry was changed";
    if (reader >= 0) {
        char byte = 0;
        // Zero means end of file: nothing is left in the pipe and nobody holds it open for
        // writing. A single byte written by either run would make this 1.
        EXPECT_EQ(::read(reader, &byte, 1), 0) << "the FIFO was written to";
        ::close(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, PlantedRecord, ::testing::ValuesIn(planted_records));

struct unwritable_record {
    std::string name;
    checker_options conditions;
};

// The right record, "Right Output!!!\n10\n", has 19 bytes. Under a limit of 4 a write can store
// the first 4 and return a short count, with the failure coming only at the next write, so a
// writer that takes any positive count for success would miss it.
const std::vector<unwritable_record> unwritable_records{
    {"FullTmp", {.full_tmpfs = true}},
    {"FileSizeLimitOfZero", {.file_size_limit = rlim_t{0}}},
    {"FileSizeLimitShorterThanTheRecord", {.file_size_limit = rlim_t{4}}},
    // A write past the limit raises SIGXFSZ, which ends a process that leaves it at its default.
    {"FileSizeLimitOfZeroWithTheSignal", {.file_size_limit = rlim_t{0}, .file_size_signal_default = true}},
    {"FileSizeLimitOfOneWithTheSignal", {.file_size_limit = rlim_t{1}, .file_size_signal_default = true}},
};

void PrintTo(const unwritable_record& row, std::ostream* stream)
{
    *stream << row.name;
}

class UnwritableRecord : public ::testing::TestWithParam<unwritable_record> {};

// Exit status 1 would announce a right answer that no record confirms, so even a right pair has to
// end with 0 here.
TEST_P(UnwritableRecord, VerdictThatDoesNotReachItIsReportedAndNeverASuccess)
{
    // A copy, because the hang limit is added to it below and the parameter itself is constant.
    checker_options conditions = GetParam().conditions;
    if (conditions.full_tmpfs && !tmpfs_mount_permitted()) {
        GTEST_SKIP() << "mounting a tmpfs in the run's mount namespace is not permitted here";
    }
    conditions.hang_limit_seconds = hang_limit_seconds;
    checker_sandbox sandbox;
    const std::string answer_text = "abc\n";
    const fs::path answer = sandbox.write_file("ans", answer_text);
    const checker_result right = sandbox.run(checker, {"in", answer.string(), answer.string()}, conditions);
    // In the rows that leave SIGXFSZ at its default, this shows that the signal did not end the
    // checker before it could report the failure.
    EXPECT_EQ(right.signal, 0);
    EXPECT_EQ(right.exit_status, 0) << "a right answer whose record was not written";
    EXPECT_EQ(right.standard_error, record_not_written);
    const std::string missing = sandbox.missing_file("missing").string();
    const checker_result failed = sandbox.run(checker, {"in", answer.string(), missing}, conditions);
    EXPECT_EQ(failed.exit_status, 0);
    // Two failures give two lines in the order they happen: the answer that cannot be opened, then
    // the record that cannot hold that result.
    EXPECT_EQ(failed.standard_error, "Can not open " + missing + "!\n" + record_not_written);
    EXPECT_EQ(contents_of(answer), answer_text);
}

INSTANTIATE_TEST_SUITE_P(Frame, UnwritableRecord, ::testing::ValuesIn(unwritable_records));

TEST(Frame, ClosedStandardDescriptorTakesNoFileOfTheCheck)
{
    // A new descriptor takes the lowest free number. With 2 closed at the start, the record could
    // be opened as descriptor 2, and a diagnostic meant for standard error would then land in it;
    // the exact comparison of the record below would show that.
    const std::vector<std::vector<int>> closed_sets{{0}, {1}, {2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closed_sets) {
        std::string what = "closed at start:";
        for (const int fd : closed) {
            what += ' ';
            what += std::to_string(fd);
        }
        // With descriptor 2 closed the diagnostic has nowhere to go, so an empty standard error is
        // expected in that case.
        const bool error_closed = std::find(closed.begin(), closed.end(), STDERR_FILENO) != closed.end();
        checker_sandbox sandbox;
        const std::string same = sandbox.write_file("same", "a\n").string();
        const std::string missing = sandbox.missing_file("missing").string();
        const checker_result right = sandbox.run(checker, {"in", same, same}, {.closed_descriptors = closed});
        EXPECT_EQ(right.exit_status, 1) << what;
        EXPECT_EQ(right.record, "Right Output!!!\n10\n") << what;
        const checker_result failed = sandbox.run(checker, {"in", same, missing}, {.closed_descriptors = closed});
        EXPECT_EQ(failed.exit_status, 0) << what;
        EXPECT_EQ(failed.record, "Can not open standard answer!\n0\n") << what << ": a diagnostic in the record";
        EXPECT_EQ(failed.standard_error, error_closed ? "" : "Can not open " + missing + "!\n") << what;
    }
}

TEST(Frame, MissingPlayerOutputIsReportedWithThePathAsPassed)
{
    checker_sandbox sandbox;
    // Both paths are missing, so the single message also shows that the player's output is opened
    // before the answer.
    const checker_result result = sandbox.run(checker, {"in", "no/such/out", "no/such/ans"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "Can not open no/such/out!\n") << "only the first failure is reported";
    EXPECT_EQ(result.record, "Can not open player's output file!\n0\n");
}

TEST(Frame, MissingStandardAnswerIsReportedWithThePathAsPassed)
{
    checker_sandbox sandbox;
    // This file must exist: a missing player's output is reported first and would hide the failure
    // tested here.
    const fs::path out = sandbox.write_file("out", "abc\n");
    const checker_result result = sandbox.run(checker, {"in", out.string(), "relative/ans"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "Can not open relative/ans!\n");
    EXPECT_EQ(result.record, "Can not open standard answer!\n0\n");
}

TEST(Frame, EmptyPathFailsToOpenLikeAMissingFile)
{
    checker_sandbox sandbox;
    // The answer exists and is empty, so an output path wrongly taken for an empty file would give
    // a right verdict instead of a failure.
    const checker_result result = sandbox.run(checker, {"in", "", sandbox.write_file("ans", "").string()});
    EXPECT_EQ(result.standard_error, "Can not open !\n");
    EXPECT_EQ(result.record, "Can not open player's output file!\n0\n");
}

TEST(Frame, InputPathIsNeverOpened)
{
    checker_sandbox sandbox;
    const fs::path out = sandbox.write_file("out", "same\n");
    // The input path does not exist, so an attempt to open it that was reported would show up in
    // standard error, which must stay empty.
    const checker_result result = sandbox.run(checker, {"/no/such/input/at/all", out.string(), out.string()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.record, "Right Output!!!\n10\n");
}

TEST(Frame, RecordIsEmptiedBeforeThePlayerOutputIsOpened)
{
    checker_sandbox sandbox;
    const fs::path record = sandbox.private_tmp() / "_eval.score";
    std::FILE* file = std::fopen(record.c_str(), "w");
    std::fputs("stale text that would differ\n", file);
    std::fclose(file);
    const fs::path empty_answer = sandbox.write_file("ans", "");
    // The checker is given its own record as the player's output, under the path it sees; the test
    // reaches the same file through private_tmp(). If the stale text were still there when read,
    // it would differ from the empty answer and the verdict would be wrong.
    const checker_result result = sandbox.run(checker, {"in", "/tmp/_eval.score", empty_answer.string()});
    EXPECT_EQ(result.exit_status, 1) << "the record reads as an empty player's output";
    EXPECT_EQ(result.record, "Right Output!!!\n10\n");
}

// What a side of a check may be besides a file of text: a directory (read fails with EISDIR) or
// the checker's own memory from address 0, which is not mapped (read fails with EIO).
enum class unreadable { none, directory, device_error };

struct read_error_case {
    std::string program;
    unreadable player_kind;
    std::string player_text; // when player_kind is none
    unreadable answer_kind;
    std::string answer_text; // when answer_kind is none
};

// Writes a file only for the kind none and otherwise ignores name and text. The other two kinds
// give paths that open without error, so the failure comes at the first read and takes another way
// through the checker than a missing file.
std::string path_of(const checker_sandbox& sandbox, unreadable kind, const std::string& name, const std::string& text)
{
    switch (kind) {
    case unreadable::directory:
        return sandbox.files().string();
    case unreadable::device_error:
        // The link self is resolved by the process that opens the path, so this names the
        // checker's memory and not the test's.
        return "/proc/self/mem";
    case unreadable::none:
        break;
    }
    return sandbox.write_file(name, text).string();
}

// Each pair would be judged right (or, with text on both sides, wrong) if a side that cannot be
// read counted as an empty file.
TEST(Frame, ReadErrorOnEitherSideFailsTheCheckNamingTheSide)
{
    using enum unreadable;
    const std::vector<read_error_case> cases{
        {"chk_page_visible", directory, "", none, ""},
        {"chk_page_visible", none, "", directory, ""},
        {"chk_page_visible", device_error, "", none, ""},
        {"chk_page_visible", none, "", device_error, ""},
        {"chk_column_numbers", directory, "", none, "-1\n"},
        {"chk_column_numbers", none, "-1\n", directory, ""},
        {"chk_column_numbers", device_error, "", none, "-1"},
        {"chk_row_numbers", none, "-1", device_error, ""},
        {"chk_line_verbatim", device_error, "", none, "x\n"},
        {"chk_line_visible", none, "x\n", directory, ""},
        {"chk_single_number", directory, "", none, "5\n"},
        {"chk_grid_numbers", none, "1 2", device_error, ""},
        {"chk_page_verbatim", none, "abc\n", directory, ""},
        // Both sides unreadable: the player's output is reported, the answer not even named.
        {"chk_page_verbatim", directory, "", device_error, ""},
        {"chk_grid_numbers", device_error, "", directory, ""},
    };
    for (const read_error_case& each : cases) {
        checker_sandbox sandbox;
        const std::string out = path_of(sandbox, each.player_kind, "out", each.player_text);
        const std::string ans = path_of(sandbox, each.answer_kind, "ans", each.answer_text);
        // The player's side decides the expected message whenever it fails, which also covers the
        // rows where both sides are unreadable.
        const bool player_fails = each.player_kind != none;
        const checker_result result = sandbox.run(each.program, {"in", out, ans});
        const std::string what = each.program + " " + out + " " + ans;
        EXPECT_EQ(result.exit_status, 0) << what;
        EXPECT_EQ(result.record,
                  player_fails ? "Can not read player's output file!\n0\n" : "Can not read standard answer!\n0\n")
            << what;
        EXPECT_EQ(result.standard_error, "Can not read " + (player_fails ? out : ans) + "!\n") << what;
    }
}

TEST(Frame, ReadableSidesBesideTheRecordAsOutputAreStillJudged)
{
    checker_sandbox sandbox;
    const std::string text = sandbox.write_file("text", "x\n").string();
    // The counterpart of the read errors: a read that returns no bytes at once is an ordinary end
    // of file, and an empty output against "x" is a wrong answer, not a failed check.
    EXPECT_EQ(sandbox.run("chk_page_visible", {"in", "/tmp/_eval.score", text}).record,
              "Player's string differs with the answer!\n0\n")
        << "the emptied record is an empty output, not an unreadable one";
    // This run finds the longer record of the previous one in place, and none of that text may
    // remain after the new verdict.
    EXPECT_EQ(sandbox.run("chk_page_visible", {"in", text, text}).record, "Right Output!!!\n10\n");
}

// With standard error a pipe that nobody reads, each diagnostic fails to be written; the record
// must be written all the same, and the run end by its exit status.
TEST(Frame, BrokenStandardErrorLeavesTheRecordAndTheExitStatus)
{
    checker_sandbox sandbox;
    const std::string text = sandbox.write_file("text", "x\n").string();
    const std::string missing = sandbox.missing_file("missing").string();
    const std::string directory = sandbox.files().string();
    struct broken_case {
        std::vector<std::string> arguments;
        // Holds nullopt where the run must not create a record at all, as with a wrong number of
        // arguments.
        std::optional<std::string> record;
    };
    const std::vector<broken_case> cases{
        {{"in", missing, text}, "Can not open player's output file!\n0\n"},
        {{"in", text, missing}, "Can not open standard answer!\n0\n"},
        {{"in", directory, text}, "Can not read player's output file!\n0\n"},
        {{"in", text}, std::nullopt},
    };
    for (const broken_case& each : cases) {
        // A sandbox for each run keeps the record of one case from passing for that of the next,
        // above all in the usage case, where none may exist. The outer sandbox only supplies the
        // paths.
        checker_sandbox run_sandbox;
        const checker_result result = run_sandbox.run(
            checker, each.arguments, {.hang_limit_seconds = hang_limit_seconds, .standard_error_broken = true});
        // The usage case has just two arguments, so index 2 may be read only after the size is
        // checked.
        const std::string what = each.arguments.size() > 2 ? each.arguments[1] + " " + each.arguments[2] : "usage";
        // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; a
        // zero here shows that the checker outlived it.
        EXPECT_EQ(result.signal, 0) << what;
        EXPECT_EQ(result.exit_status, 0) << what;
        EXPECT_EQ(result.record, each.record) << what;
    }
}

TEST(Frame, NewRecordTakesTheDefaultModeLessTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}}) {
        checker_sandbox sandbox;
        const std::string same = sandbox.write_file("same", "a\n").string();
        sandbox.run(checker, {"in", same, same}, {.umask_value = mask});
        struct stat status {};
        ASSERT_EQ(::stat((sandbox.private_tmp() / "_eval.score").c_str(), &status), 0);
        // A umask of 027 turns 0666 into 0640, and one of 077 turns it into 0600. A record created
        // with a narrower fixed mode would fail under the umask of 0.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

TEST(Frame, SameFileTwiceIsReadAsTwoIndependentStreams)
{
    checker_sandbox sandbox;
    const std::string file = sandbox.write_file("both", "abc\ndef\n").string();
    // Each side needs a read position of its own. If the two shared one, bytes taken for the
    // output would be missing from the answer.
    EXPECT_EQ(sandbox.run("chk_page_verbatim", {"in", file, file}).record, "Right Output!!!\n10\n");
}

// A test starts the checker, sends it bytes, polls for its end and then collects it with
// sandbox_.wait. While writer_ is open the checker sees no end of file, so whatever it decides
// rests on the bytes sent so far.
class FifoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fifo_ = (sandbox_.files() / "fifo").string();
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }

    // Starts a check whose player's output is the FIFO and opens its writing end, which the
    // checker's open waits for; by then the record has been created.
    pid_t start_with_answer(const std::string& program, const std::string& answer)
    {
        const std::string answer_path = sandbox_.write_file("ans", answer).string();
        // The child has to be started before the FIFO is opened here: an open for writing waits
        // until there is a reader, so in the other order the test would block for good.
        const pid_t child = sandbox_.start(program, {"in", fifo_, answer_path});
        writer_ = ::open(fifo_.c_str(), O_WRONLY);
        return child;
    }

    // A failed assertion returns from this function only; the failure is recorded, but the calling
    // test goes on.
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Polls for the child's end; a guard against a hang, not a measure of speed.
    bool ended_within_seconds(pid_t child, int seconds) const
    {
        // Each try sleeps 10 ms, so a hundred make about a second; 20 seconds allow 2000 tries.
        for (int tries = 0; tries < seconds * 100; ++tries) {
            siginfo_t info{};
            // WNOWAIT leaves the ended child uncollected, so that sandbox_.wait can still obtain
            // its status. WNOHANG returns success when the child is still running, and si_pid then
            // stays 0 from the initialisation above.
            if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
                ADD_FAILURE() << "waitid failed";
                // Stops the polling; the test has already been marked as failed.
                return true;
            }
            if (info.si_pid == child) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void TearDown() override
    {
        if (writer_ >= 0) {
            ::close(writer_);
        }
    }

    checker_sandbox sandbox_;
    std::string fifo_;
    // A value of -1 means that no writing end is open. A test that closes it must set it back, or
    // TearDown would close the same number again.
    int writer_ = -1;
};

TEST_F(FifoRun, RunStoppedWhileWaitingOnItsInputLeavesAnEmptyRecord)
{
    const pid_t child = start_with_answer(checker, "abcdef\n");
    // These three bytes agree with the start of the answer, so neither verdict is settled yet, and
    // the open writer keeps the end of file away.
    send("abc");
    EXPECT_FALSE(ended_within_seconds(child, 1)) << "the verdict needs bytes that have not arrived";
    ::kill(child, SIGKILL);
    const checker_result result = sandbox_.wait(child);
    EXPECT_EQ(result.signal, SIGKILL);
    // The record is empty but present: it was created before the output was opened, and no part of
    // a verdict was written ahead of time.
    EXPECT_EQ(result.record, "");
}

TEST_F(FifoRun, VerdictComesAsSoonAsTheDecidingBytesHaveArrived)
{
    for (const std::string program : {"chk_line_verbatim", "chk_page_verbatim"}) {
        const pid_t child = start_with_answer(program, "abc\n");
        // The third byte already differs from "abc". No newline follows and the writer stays open,
        // so a checker that read on to the end of the line or file would never finish.
        send("abX");
        ASSERT_TRUE(ended_within_seconds(child, 20)) << program << " waited for bytes it did not need";
        EXPECT_EQ(sandbox_.wait(child).record, "Player's string differs with the answer!\n0\n") << program;
        ::close(writer_);
        // The next program opens a writer of its own, and TearDown must not close the old number a
        // second time.
        writer_ = -1;
    }
}

} // namespace
