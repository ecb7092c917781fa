// Runs a command a given number of times and prints, on one line, its exit status, the best
// wall time and the largest peak resident memory over the runs, then each run's time and peak
// memory in the order of the runs, for a spread:
//   status=1 seconds=0.123456 max_rss_kib=2048 run_seconds=0.130001,0.123456 run_rss_kib=2048,2040
// Several commands, each after `--then` with its own options, run in turns, one run of each a
// round, so that the times compared with one another were taken over the same stretch of the
// machine's ups and downs; a line is printed for each, in the order given.
// The command's standard output goes to /dev/null (cmp reports a difference there) unless
// --stdout names a file, so this line is all the tool prints. Each run opens the files of the
// options afresh: a standard input shared between runs would stand at its end after the first.
// Usage: bench_measure [--stdin=<file>] [--stdout=<file>] [--stderr=<file>] <runs> <command> [argument...]
//          [--then [--stdin=<file>] [--stdout=<file>] [--stderr=<file>] <command> [argument...]]...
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

constexpr std::string_view then_separator = "--then";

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

// Takes `argument` as an option; false when it is none.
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

// One command of the call: where its streams go and its argument vector, ended by a null.
struct command_entry {
    redirections streams;
    char** argv;
};

// Splits the commands at each `--then`, replacing it by the null that ends the one before, and
// takes each command's options, the first's from `first_streams` on; empty when a command is
// missing.
std::vector<command_entry> take_commands(int first, int argc, char** argv, const redirections& first_streams)
{
    std::vector<command_entry> commands;
    int at = first;
    while (true) {
        command_entry entry{.streams = commands.empty() ? first_streams : redirections{}, .argv = nullptr};
        while (at < argc && take_option(argv[at], entry.streams)) {
            ++at;
        }
        if (at == argc || std::string_view(argv[at]) == then_separator) {
            return {};
        }
        entry.argv = argv + at;
        while (at < argc && std::string_view(argv[at]) != then_separator) {
            ++at;
        }
        commands.push_back(entry);
        if (at == argc) {
            return commands;
        }
        argv[at++] = nullptr;
    }
}

void print_results(const std::vector<run_result>& results)
{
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
}

} // namespace

int main(int argc, char** argv)
{
    redirections first_streams;
    int first = 1;
    while (first < argc && take_option(argv[first], first_streams)) {
        ++first;
    }
    int runs = 0;
    if (argc - first >= 2) {
        const std::string_view count = argv[first];
        std::from_chars(count.data(), count.data() + count.size(), runs);
    }
    std::vector<command_entry> commands =
        runs < 1 ? std::vector<command_entry>{} : take_commands(first + 1, argc, argv, first_streams);
    if (commands.empty()) {
        std::fputs("Usage: bench_measure [--stdin=<file>] [--stdout=<file>] [--stderr=<file>] <runs> <command> "
                   "[argument...] [--then [--stdin=...] [--stdout=...] [--stderr=...] <command> [argument...]]...\n",
                   stderr);
        return 2;
    }
    std::vector<std::vector<run_result>> results(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t index = 0; index < commands.size(); ++index) {
            std::vector<run_result>& own = results[index];
            own.push_back(run_once(commands[index].streams, commands[index].argv));
            if (own.back().status != own.front().status) {
                std::fprintf(stderr, "bench_measure: %s exited with %d, then with %d\n", commands[index].argv[0],
                             own.front().status, own.back().status);
                return 2;
            }
        }
    }
    for (const std::vector<run_result>& own : results) {
        print_results(own);
    }
    return 0;
}
