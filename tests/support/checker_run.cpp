/*
 * Runs each checker program in a forked child with a mount namespace of its own and collects what
 * the run leaves behind. start() does the path work and builds argv, then forks; the child
 * redirects its standard streams, enters the namespace, covers /tmp or changes root, applies the
 * limits and execs. The parent keeps the reading end of the child's standard error under its pid,
 * and wait() drains it, reaps the child and reads the result files. Those files have fixed names
 * within a sandbox, so runs of one sandbox that overlap share them.
 */
#include "checker_run.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exit status of a child whose setup failed. A checker may exit with 125 too, so wait() also looks
// for the message prefix that fail_in_child writes.
constexpr int sandbox_failure_status = 125;

std::string read_whole_file(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Reads `fd` to its end and closes it.
std::string read_to_end(int fd)
{
    std::string text;
    std::array<char, 4096> block{};
    for (;;) {
        // An interrupted read is retried; any other error ends the loop like end of file, and the
        // text read so far is returned.
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count > 0) {
            text.append(block.data(), static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return text;
}

bool write_id_map(const char* path, const std::string& map)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The kernel accepts an id map only as a whole, in a single write, so a short count is a
    // failure and not something to continue.
    const bool written = ::write(fd, map.data(), map.size()) == static_cast<ssize_t>(map.size());
    ::close(fd);
    return written;
}

// A mount namespace needs privilege; without it, a user namespace grants it inside.
bool enter_private_mount_namespace()
{
    if (::unshare(CLONE_NEWNS) == 0) {
        return true;
    }
    // Read before unshare, because inside a new user namespace the ids show as the overflow id
    // until the maps are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return false;
    }
    // Without privilege the kernel refuses a gid_map until setgroups is denied. The result is not
    // checked here, since the gid_map write below then fails. For uid 1000 the uid map is "0 1000
    // 1": root inside stands for 1000 outside, for one id.
    write_id_map("/proc/self/setgroups", "deny");
    return write_id_map("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_id_map("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// A mount namespace of the run's own, whose mounts do not propagate back to the machine.
bool enter_run_namespace()
{
    return enter_private_mount_namespace() && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Call it straight after the failing call, while errno still holds its reason. _exit leaves out
// the exit handlers and stdio flushing that the child inherited from the test process. wait()
// matches the "checker sandbox:" prefix, so the two must change together.
[[noreturn]] void fail_in_child(const char* step)
{
    std::fprintf(stderr, "checker sandbox: %s failed: %s\n", step, std::strerror(errno));
    ::_exit(sandbox_failure_status);
}

bool mount_tiny_tmpfs_on_tmp()
{
    return ::mount("tmpfs", "/tmp", "tmpfs", 0, "size=4k") == 0;
}

// Writes a file into the tmpfs on /tmp until the tmpfs is full.
void fill_tmp()
{
    const int filler = ::open("/tmp/filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (filler < 0) {
        fail_in_child("creating the filler of /tmp");
    }
    const std::array<char, 4096> block{};
    ssize_t written = 0;
    do {
        written = ::write(filler, block.data(), block.size());
    } while (written > 0);
    // Running out of space is the expected way for the loop to end; another error means that /tmp
    // is not known to be full.
    if (errno != ENOSPC) {
        fail_in_child("filling /tmp");
    }
    ::close(filler);
}

// The first component below /tmp of each path that the run needs, such as a build tree that
// itself lies under /tmp: these are bound into the private /tmp again so that they stay reachable.
std::vector<std::string> entries_below_tmp(const std::vector<fs::path>& needed)
{
    const fs::path tmp = fs::weakly_canonical("/tmp");
    std::vector<std::string> entries;
    for (const fs::path& path : needed) {
        // Both sides are resolved, so a path that reaches /tmp through a symbolic link counts too.
        // /tmp/build/work gives "build/work" and so the entry "build"; /home/build gives
        // "../home/build" and is skipped.
        const fs::path relative = fs::weakly_canonical(path).lexically_relative(tmp);
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        const std::string entry = relative.begin()->string();
        if (entry != "." && std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// Covers /tmp with the private directory, or with a full tmpfs.
void cover_tmp(const std::string& private_tmp, bool full_tmpfs, const std::vector<std::string>& entries)
{
    // Taken before the mount, this descriptor still refers to the original directory once /tmp is
    // covered, and the binds below reach its entries through /proc/self/fd.
    const int original_tmp = ::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (original_tmp < 0) {
        fail_in_child("opening /tmp");
    }
    if (full_tmpfs ? !mount_tiny_tmpfs_on_tmp()
                   : ::mount(private_tmp.c_str(), "/tmp", nullptr, MS_BIND, nullptr) != 0) {
        fail_in_child("covering /tmp");
    }
    for (const std::string& entry : entries) {
        const std::string source = "/proc/self/fd/" + std::to_string(original_tmp) + "/" + entry;
        // The mkdir result is ignored because an earlier run of the same sandbox may have left the
        // directory in the private /tmp; if it is really absent, the mount fails.
        const std::string target = "/tmp/" + entry;
        ::mkdir(target.c_str(), 0700);
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            fail_in_child("binding a path below /tmp into the private /tmp");
        }
    }
    // Filled after the binds, so that their mount points are made while the tmpfs still has room.
    if (full_tmpfs) {
        fill_tmp();
    }
}

// Shuts the run into `root`; with a `root_tmp`, the private /tmp is bound there first.
void enter_root(const std::string& root, const std::string& private_tmp, const std::optional<std::string>& root_tmp)
{
    // Bound before chroot, after which the path of the private directory would no longer lead to
    // it.
    if (root_tmp && ::mount(private_tmp.c_str(), root_tmp->c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fail_in_child("binding the private /tmp into the root");
    }
    // chroot leaves the working directory where it was, outside the new root, so chdir has to
    // follow.
    if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) {
        fail_in_child("chroot");
    }
}

// Where a run finds its program, and for a chrooted run that needs one, its root's /tmp.
struct program_place {
    // The path that exec is given: "/" plus the name in a chrooted run, otherwise the path on the
    // machine.
    std::string program;
    // A path as seen before chroot; absent when the root gets no /tmp.
    std::optional<std::string> root_tmp;
};

// Copies the program into the root `files`, with an empty tmp there when the run needs one.
program_place place_in_root(const fs::path& files, const std::string& program, run_root root)
{
    // Overwriting lets one sandbox run the same program again. The copy is made before the fork,
    // so a failure reaches the test as an exception.
    fs::copy_file(checker_program(program), files / program, fs::copy_options::overwrite_existing);
    program_place place{.program = "/" + program, .root_tmp = std::nullopt};
    if (root == run_root::fixtures_and_tmp) {
        fs::create_directories(files / "tmp");
        place.root_tmp = (files / "tmp").string();
    }
    return place;
}

// The run's limits and closed descriptors, set last before exec: the harness's own steps
// before need neither.
void apply_run_conditions(const checker_options& run_options)
{
    ::umask(run_options.umask_value);
    if (run_options.file_size_limit) {
        const struct rlimit limit {
            *run_options.file_size_limit, *run_options.file_size_limit
        };
        // An ignored signal stays ignored across exec, which is how the setting reaches the
        // program.
        if ((!run_options.file_size_signal && std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) ||
            ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            fail_in_child("setting the file size limit");
        }
    }
    if (run_options.standard_error_unread) {
        std::array<int, 2> unread{};
        // SIGPIPE goes back to its default because an inherited "ignore" would survive exec.
        // Closing the reading end leaves the pipe without a reader, and dup2 replaces the pipe to
        // the test, so wait() reads an empty text.
        if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR || ::pipe(unread.data()) != 0 || ::close(unread[0]) != 0 ||
            ::dup2(unread[1], STDERR_FILENO) < 0 || ::close(unread[1]) != 0) {
            fail_in_child("making standard error a pipe that nobody reads");
        }
    }
    ::alarm(run_options.hang_limit_seconds);
    // Closed after the redirections, so a descriptor listed here ends up closed whatever was set
    // up on it. The alarm set just above carries over exec, and a limit of 0 sets none.
    for (const int fd : run_options.closed_descriptors) {
        ::close(fd);
    }
}

} // namespace

fs::path checker_program(const std::string& name)
{
    // The quoted name is an environment variable, and an empty value counts as unset; the bare
    // name is the build's own directory.
    const char* const chosen = std::getenv("CHECKER_DIR");
    return fs::path(chosen != nullptr && *chosen != '\0' ? chosen : CHECKER_DIR) / name;
}

bool programs_run_emulated()
{
    return PROGRAMS_RUN_EMULATED;
}

bool tmpfs_mount_permitted()
{
    // Probed in a child, because unshare would move the test process itself into the new
    // namespace. The mount disappears with the child, and a failed fork counts as not permitted.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(enter_run_namespace() && mount_tiny_tmpfs_on_tmp() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> chroot_refusal()
{
    std::array<int, 2> reason_pipe{};
    if (::pipe2(reason_pipe.data(), O_CLOEXEC) != 0) {
        return "no pipe for the probe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // chroot to "/" asks for the same privilege as a real one without changing what the child
        // sees.
        const char* const reason = !enter_run_namespace() ? "no private mount namespace"
                                   : ::chroot("/") != 0   ? std::strerror(errno)
                                                          : nullptr;
        if (reason != nullptr) {
            [[maybe_unused]] const ssize_t written = ::write(reason_pipe[1], reason, std::strlen(reason));
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(reason_pipe[1]);
    // This reaches its end only because the parent has closed its own writing end. After a failed
    // fork no writer is left, so it returns empty at once.
    const std::string reason = read_to_end(reason_pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return "the chroot probe did not run";
    }
    if (WEXITSTATUS(status) != 0) {
        return "chroot is not permitted: " + reason;
    }
    return std::nullopt;
}

checker_sandbox::checker_sandbox()
{
    static std::atomic<unsigned> counter{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "sandbox";
    // Parameterized tests have slashes in their names, which would nest directories:
    // "All/Suite.Case/0" becomes "All_Suite.Case_0".
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // The pid separates test processes running at once, and the counter separates sandboxes within
    // one process.
    root_ = fs::path(TEST_WORK_DIR) / (name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++));
    files_ = root_ / "files";
    private_tmp_ = root_ / "tmp";
    // A directory left by an earlier process with the same pid and name is cleared first.
    fs::remove_all(root_);
    fs::create_directories(files_);
    fs::create_directories(private_tmp_);
}

checker_sandbox::~checker_sandbox()
{
    // Readers still here belong to runs that were started but never waited for.
    for (const auto& [child, reader] : standard_error_readers_) {
        ::close(reader);
    }
    std::error_code ignored;
    // A test may have taken permissions away from the private /tmp; the owner's are restored so
    // that its contents can be removed. The error_code overloads keep filesystem errors from
    // throwing out of the destructor.
    fs::permissions(private_tmp_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

fs::path checker_sandbox::write_file(const std::string& name, const std::string& contents) const
{
    fs::path path = files_ / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!file) {
        throw std::runtime_error("cannot write fixture " + path.string());
    }
    return path;
}

fs::path checker_sandbox::missing_file(const std::string& name) const
{
    return files_ / name;
}

std::optional<std::string> file_contents(const fs::path& path)
{
    // An empty file gives an empty string, which is different from the nullopt of a missing file
    // or a directory.
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    return read_whole_file(path);
}

std::optional<std::string> checker_sandbox::record() const
{
    // The private /tmp is not emptied between runs, so a record stays until a later run or the
    // test replaces or removes it.
    return file_contents(private_tmp_ / "_eval.score");
}

pid_t checker_sandbox::start(const std::string& program, const std::vector<std::string>& arguments,
                             const checker_options& run_options) const
{
    const bool chrooted = run_options.root != run_root::machine;
    if (chrooted && (run_options.measure_peak_memory || run_options.full_tmpfs)) {
        throw std::invalid_argument("a chrooted run neither measures its memory nor fills its /tmp");
    }
    const program_place place = chrooted ? place_in_root(files_, program, run_options.root)
                                         : program_place{checker_program(program).string(), std::nullopt};
    std::vector<std::string> words;
    // The launcher comes first, then the file for its report, then the program with its arguments.
    if (run_options.measure_peak_memory) {
        words = {PEAK_MEMORY_PROGRAM, (root_ / "peak-memory-kib").string()};
    }
    words.push_back(place.program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // argv points into the strings of words, so words must not change from here until exec.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string tmp = private_tmp_.string();
    const std::string root = files_.string();
    const std::string output_path = (root_ / "stdout").string();
    const std::vector<std::string> exposed_entries =
        entries_below_tmp({root_, checker_program(program), PEAK_MEMORY_PROGRAM});

    // Close-on-exec keeps these ends out of the programs. A writing end held open elsewhere would
    // keep wait() from seeing the end of the text.
    std::array<int, 2> error_pipe{};
    if (::pipe2(error_pipe.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child != 0) {
        ::close(error_pipe[1]);
        if (child < 0) {
            ::close(error_pipe[0]);
            throw std::runtime_error("fork failed");
        }
        standard_error_readers_[child] = error_pipe[0];
        return child;
    }
    // Both files are opened before /tmp is covered or the root changes, while their paths still
    // mean what the test meant. Opening a FIFO for input blocks the child until a writer comes,
    // not the caller of start(). dup2 gives copies without close-on-exec.
    const int output_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int input_fd = ::open(run_options.standard_input.c_str(), O_RDONLY | O_CLOEXEC);
    if (output_fd < 0 || input_fd < 0 || ::dup2(error_pipe[1], STDERR_FILENO) < 0 ||
        ::dup2(output_fd, STDOUT_FILENO) < 0 || ::dup2(input_fd, STDIN_FILENO) < 0) {
        fail_in_child("redirecting standard streams");
    }
    if (!enter_run_namespace()) {
        fail_in_child("entering a private mount namespace");
    }
    if (chrooted) {
        enter_root(root, tmp, place.root_tmp);
    } else {
        cover_tmp(tmp, run_options.full_tmpfs, exposed_entries);
    }
    // Last before exec, so that the file size limit does not hinder the filling of /tmp.
    apply_run_conditions(run_options);
    ::execv(argv[0], argv.data());
    fail_in_child("exec");
}

checker_result checker_sandbox::wait(pid_t child) const
{
    checker_result result;
    // Drained before waiting: a child that writes more than the pipe holds would otherwise block
    // and never exit.
    if (const auto reader = standard_error_readers_.find(child); reader != standard_error_readers_.end()) {
        result.standard_error = read_to_end(reader->second);
        standard_error_readers_.erase(reader);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("wait4 failed");
        }
    }
    result.peak_memory_kib = usage.ru_maxrss;
    const fs::path peak_report = root_ / "peak-memory-kib";
    // The launcher's figure replaces the one from wait4 when there is a report; without one the
    // extraction fails and leaves the value alone. The report is removed so that a later run
    // without measurement does not pick it up.
    if (std::ifstream report(peak_report); report >> result.peak_memory_kib) {
        fs::remove(peak_report);
    }
    result.standard_output = read_whole_file(root_ / "stdout");
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
        // A failed setup is thrown as an error of the harness, so that it is not mistaken for a
        // verdict of the checker.
        if (result.exit_status == sandbox_failure_status && result.standard_error.starts_with("checker sandbox:")) {
            throw std::runtime_error(result.standard_error);
        }
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.record = record();
    return result;
}

checker_result checker_sandbox::judge(const std::string& program, const std::string& player_output,
                                      const std::string& standard_answer) const
{
    const fs::path out = write_file("out", player_output);
    const fs::path ans = write_file("ans", standard_answer);
    // judge() does not write "in"; the checker just receives its path.
    return run(program, {missing_file("in").string(), out.string(), ans.string()});
}
