// Starts a command a given number of times, one run after another, and exits with the status
// that every run gave, so that `bench_measure <rounds> bench_repeat <checks> ...` times whole
// loops of process starts without a shell's fork and parsing between them. Each run gets
// standard output and error on /dev/null and, with --stdin, a fresh descriptor of that file
// (an inherited one would stand at the end after the first run). A status that changes between
// runs is reported on standard error with exit status 125.
// Usage: bench_repeat [--stdin=<file>] <checks> <command> [argument...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int failure_status = 125;

// Runs the command once and returns its exit status, or 128 plus the signal that ended it.
int run_once(char** command, const posix_spawn_file_actions_t& actions)
{
    pid_t child = 0;
    const int error = posix_spawnp(&child, command[0], &actions, nullptr, command, environ);
    if (error != 0) {
        std::fprintf(stderr, "bench_repeat: %s: %s\n", command[0], std::strerror(error));
        return -1;
    }
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("bench_repeat: waitpid");
            return -1;
        }
    }
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

bool prepare_descriptors(posix_spawn_file_actions_t& actions, const char* stdin_path)
{
    return posix_spawn_file_actions_init(&actions) == 0 &&
           (stdin_path == nullptr ||
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_path, O_RDONLY, 0) == 0) &&
           posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr std::string_view stdin_option = "--stdin=";
    int first_argument = 1;
    const char* stdin_path = nullptr;
    if (argc > 1 && std::string_view(argv[1]).starts_with(stdin_option)) {
        stdin_path = argv[1] + stdin_option.size();
        first_argument = 2;
    }
    int checks = 0;
    if (argc >= first_argument + 2) {
        const std::string_view count = argv[first_argument];
        std::from_chars(count.data(), count.data() + count.size(), checks);
    }
    if (checks < 1) {
        std::fputs("Usage: bench_repeat [--stdin=<file>] <checks> <command> [argument...]\n", stderr);
        return failure_status;
    }
    posix_spawn_file_actions_t actions;
    if (!prepare_descriptors(actions, stdin_path)) {
        std::fputs("bench_repeat: cannot set up the descriptors of the runs\n", stderr);
        return failure_status;
    }
    char** const command = argv + first_argument + 1;
    const int status = run_once(command, actions);
    for (int check = 1; check < checks && status >= 0; ++check) {
        const int next = run_once(command, actions);
        if (next != status) {
            std::fprintf(stderr, "bench_repeat: %s exited with %d, then with %d\n", command[0], status, next);
            return failure_status;
        }
    }
    return status >= 0 ? status : failure_status;
}
