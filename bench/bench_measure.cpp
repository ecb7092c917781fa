// Runs a command a given number of times and prints, on one line, its exit status, the best
// wall time and the largest peak resident memory over the runs:
//   status=1 seconds=0.123456 max_rss_kib=2048
// The command's standard output goes to /dev/null (cmp reports a difference there), so this
// line is all the tool prints. Usage: bench_measure <runs> <command> [argument...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

struct run_result {
    int status;
    double seconds;
    long max_rss_kib;
};

double monotonic_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[noreturn]] void exec_command(char** command)
{
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
        std::perror("/dev/null");
        _exit(127);
    }
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
}

run_result run_once(char** command)
{
    const double start = monotonic_seconds();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        exec_command(command);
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

} // namespace

int main(int argc, char** argv)
{
    int runs = 0;
    if (argc >= 3) {
        const std::string_view count = argv[1];
        std::from_chars(count.data(), count.data() + count.size(), runs);
    }
    if (runs < 1) {
        std::fputs("Usage: bench_measure <runs> <command> [argument...]\n", stderr);
        return 2;
    }
    run_result best = run_once(argv + 2);
    for (int run = 1; run < runs; ++run) {
        const run_result next = run_once(argv + 2);
        if (next.status != best.status) {
            std::fprintf(stderr, "bench_measure: %s exited with %d, then with %d\n", argv[2], best.status, next.status);
            return 2;
        }
        best.seconds = std::min(best.seconds, next.seconds);
        best.max_rss_kib = std::max(best.max_rss_kib, next.max_rss_kib);
    }
    std::printf("status=%d seconds=%.6f max_rss_kib=%ld\n", best.status, best.seconds, best.max_rss_kib);
    return 0;
}
