#pragma once

#include <cstdio>
#include <cstdlib>

// The baselines take the checkers' command line, <in> <out> <ans>, and give the verdict by
// exit status only: 1 right, 0 differs, 2 for a bad call or a file that cannot be opened.
struct baseline_files {
    std::FILE* player;
    std::FILE* answer;
};

inline std::FILE* open_for_reading(const char* path)
{
    std::FILE* const file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "Can not open %s!\n", path);
        std::exit(2);
    }
    return file;
}

inline baseline_files open_baseline_files(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("Usage: <baseline> <in> <out> <ans>\n", stderr);
        std::exit(2);
    }
    std::FILE* const player = open_for_reading(argv[2]);
    return {player, open_for_reading(argv[3])};
}

inline int exit_status_for(bool right)
{
    return right ? 1 : 0;
}
