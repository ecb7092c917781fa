#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// Runs the real checker programs the way a judge does, each in a mount namespace of its own
// whose /tmp is a private directory of the test, so runs never race on the fixed record path
// and tests never touch the machine's /tmp/_eval.score.
struct checker_result {
    int exit_status = -1;              // -1 when the program did not exit normally
    int signal = 0;                    // the signal that ended it, if one did
    std::optional<std::string> record; // contents of /tmp/_eval.score, if the file exists
    std::string standard_error;
    std::string standard_output;
    // The program's peak resident memory. Exact with checker_options::measure_peak_memory;
    // otherwise it includes the test's own pages, which a forked child shares until exec.
    long peak_memory_kib = 0;
};

// Where a run finds its files. `machine`: the machine's own, with the private /tmp. The other two
// chroot the run into the sandbox's files(), which then holds a copy of the program beside the
// fixtures and nothing else (no shared library, no /dev, no /proc); `fixtures_and_tmp` adds the
// private /tmp as /tmp. Paths among the arguments are then as seen from there, such as "/out".
enum class run_root { machine, fixtures, fixtures_and_tmp };

struct checker_options {
    mode_t umask_value = 022;
    bool measure_peak_memory = false; // run the program under a small launcher that measures it
    // A run still going after this many seconds is ended by SIGALRM, so that a hang fails the
    // test instead of stalling it; 0 for no limit.
    unsigned hang_limit_seconds = 0;
    // Standard descriptors (0, 1, 2) that the program starts with closed.
    std::vector<int> closed_descriptors{};
    // RLIMIT_FSIZE of the program, with SIGXFSZ ignored, so that a write past it fails with EFBIG.
    std::optional<rlim_t> file_size_limit{};
    // With file_size_limit: SIGXFSZ left to end the program, unless it ignores the signal itself.
    bool file_size_signal = false;
    // Standard error is a pipe that nobody reads: a write there raises SIGPIPE or fails with EPIPE.
    // checker_result::standard_error is then empty.
    bool standard_error_unread = false;
    // /tmp is a tmpfs of one page, already full, instead of the private directory. The record
    // then goes with the run's mount namespace: checker_result::record is absent.
    bool full_tmpfs = false;
    std::string standard_input = "/dev/null"; // a path: a file, or a FIFO that the test writes
    run_root root = run_root::machine;        // another root takes neither measure_peak_memory nor full_tmpfs
};

class checker_sandbox {
public:
    // A fresh, empty work area under the build tree, named after the running test.
    checker_sandbox();
    ~checker_sandbox();
    checker_sandbox(const checker_sandbox&) = delete;
    checker_sandbox& operator=(const checker_sandbox&) = delete;

    // Writes a fixture file (outside the private /tmp) and returns its absolute path.
    std::filesystem::path write_file(const std::string& name, const std::string& contents) const;
    // Path of a fixture that does not exist.
    [[nodiscard]] std::filesystem::path missing_file(const std::string& name) const;
    // The directory that the checker sees as /tmp.
    [[nodiscard]] const std::filesystem::path& private_tmp() const { return private_tmp_; }
    [[nodiscard]] const std::filesystem::path& files() const { return files_; }
    [[nodiscard]] std::optional<std::string> record() const;

    // Starts `program` (a checker's name) with `arguments` and returns its process id.
    pid_t start(const std::string& program, const std::vector<std::string>& arguments,
                const checker_options& run_options) const;
    pid_t start(const std::string& program, const std::vector<std::string>& arguments) const
    {
        return start(program, arguments, checker_options{});
    }
    // Waits for a started run and collects its outcome.
    checker_result wait(pid_t child) const;

    checker_result run(const std::string& program, const std::vector<std::string>& arguments,
                       const checker_options& run_options = {}) const
    {
        return wait(start(program, arguments, run_options));
    }
    // The usual call: three paths <in> <out> <ans> built from fixture contents.
    checker_result judge(const std::string& program, const std::string& player_output,
                         const std::string& standard_answer) const;

private:
    std::filesystem::path root_;
    std::filesystem::path files_;
    std::filesystem::path private_tmp_;
    // The reading end of each started run's standard error, a pipe: a file would be held to the
    // run's file size limit too.
    mutable std::map<pid_t, int> standard_error_readers_;
};

// Path of a checker program: in the environment's CHECKER_DIR when it is set, so that the same
// tests judge the programs compiled from their single source files, else in the build's directory.
std::filesystem::path checker_program(const std::string& name);

// The contents of a regular file, or nothing where there is none.
std::optional<std::string> file_contents(const std::filesystem::path& path);

// Whether the programs run under an emulator, as in a cross build's tests: a measured peak
// memory is then the emulator's and the program's together.
bool programs_run_emulated();

// Whether a run may mount a tmpfs on /tmp in its mount namespace (checker_options::full_tmpfs).
bool tmpfs_mount_permitted();

// Why a run may not be chrooted (checker_options::root), or nothing when it may.
std::optional<std::string> chroot_refusal();
