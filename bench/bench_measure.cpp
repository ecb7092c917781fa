// Runs a command a given number of times and prints, on one line, its exit status, the best
// wall time and the largest peak resident memory over the runs, then each run's time and peak
// memory in the order of the runs, for a spread:
//   status=1 seconds=0.123456 max_rss_kib=2048 run_seconds=0.130001,0.123456 run_rss_kib=2048,2040
// The command's standard output goes to /dev/null (cmp reports a difference there) unless
// --stdout names a file, so this line is all the tool prints. Each run opens the files of the
// options afresh: a standard input shared between runs would stand at its end after the first.
// Usage: bench_measure [--stdin=<file>] [--stdout=<file>] [--stderr=<file>] <runs> <command> [argument...]
//   --stdin   the command reads this file on standard input
//   --stdout  the command's standard output goes to this file; it holds the last run's
//   --stderr  the command's standard error goes to this file; it holds the last run's
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct run_result {
    int status;
    double seconds;
    long max_rss_kib;
};

// Where the command's standard streams come from and go; null leaves the stream as it is.
struct redirections {
    const char* input = nullptr;
    const char* output = "/dev/null";
    const char* errors = nullptr;
};

double monotonic_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void redirect(int target_fd, const char* path, int flags)
{
    if (path == nullptr) {
        return;
    }
    const int fd = open(path, flags, 0644);
    if (fd < 0 || dup2(fd, target_fd) < 0) {
        std::perror(path);
        _exit(127);
    }
    close(fd);
}

[[noreturn]] void exec_command(const redirections& streams, char** command)
{
    redirect(STDIN_FILENO, streams.input, O_RDONLY);
    redirect(STDOUT_FILENO, streams.output, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(STDERR_FILENO, streams.errors, O_WRONLY | O_CREAT | O_TRUNC);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
}

run_result run_once(const redirections& streams, char** command)
{
    const double start = monotonic_seconds();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        exec_command(streams, command);
    }
    int wait_status = 0;
    rusage usage{};
    while (wait4(child, &wait_status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            std::exit(2);
        }
    }
    const double seconds = monotonic_seconds() - start;
    // A child ended by a signal is reported the way a shell reports it.
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {status, seconds, usage.ru_maxrss};
}

// Takes `argument` as an option; false when it is none, so it is the count of runs.
bool take_option(std::string_view argument, redirections& streams)
{
    constexpr std::array<std::pair<std::string_view, const char * redirections::*>, 3> options{{
        {"--stdin=", &redirections::input},
        {"--stdout=", &redirections::output},
        {"--stderr=", &redirections::errors},
    }};
    for (const auto& [name, stream] : options) {
        if (argument.starts_with(name)) {
            streams.*stream = argument.data() + name.size();
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    redirections streams;
    int first = 1;
    while (first < argc && take_option(argv[first], streams)) {
        ++first;
    }
    int runs = 0;
    if (argc - first >= 2) {
        const std::string_view count = argv[first];
        std::from_chars(count.data(), count.data() + count.size(), runs);
    }
    if (runs < 1) {
        std::fputs("Usage: bench_measure [--stdin=<file>] [--stdout=<file>] [--stderr=<file>] <runs> <command> "
                   "[argument...]\n",
                   stderr);
        return 2;
    }
    char** const command = argv + first + 1;
    std::vector<run_result> results{run_once(streams, command)};
    for (int run = 1; run < runs; ++run) {
        results.push_back(run_once(streams, command));
        if (results.back().status != results.front().status) {
            std::fprintf(stderr, "bench_measure: %s exited with %d, then with %d\n", command[0], results.front().status,
                         results.back().status);
            return 2;
        }
    }
    const auto by_seconds = [](const run_result& left, const run_result& right) {
        return left.seconds < right.seconds;
    };
    const auto by_rss = [](const run_result& left, const run_result& right) {
        return left.max_rss_kib < right.max_rss_kib;
    };
    std::printf("status=%d seconds=%.6f max_rss_kib=%ld", results.front().status,
                std::ranges::min_element(results, by_seconds)->seconds,
                std::ranges::max_element(results, by_rss)->max_rss_kib);
    const char* separator = " run_seconds=";
    for (const run_result& result : results) {
        std::printf("%s%.6f", separator, result.seconds);
        separator = ",";
    }
    separator = " run_rss_kib=";
    for (const run_result& result : results) {
        std::printf("%s%ld", separator, result.max_rss_kib);
        separator = ",";
    }
    std::printf("\n");
    return 0;
}
