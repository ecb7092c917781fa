// peak_memory <report> <program> [arguments...]: runs the program as a child of this small
// process and writes its peak resident memory in KiB to <report>. A program forked straight
// from a test would count the test's own pages, which it shares until exec, as its own.
// Ends like the program: with its exit status, or by the signal that ended it.

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: peak_memory <report> <program> [arguments...]\n", stderr);
        return 125;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(125);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        return 125;
    }
    if (std::FILE* report = std::fopen(argv[1], "w"); report != nullptr) {
        std::fprintf(report, "%ld\n", usage.ru_maxrss);
        std::fclose(report);
    }
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
