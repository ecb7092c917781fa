#pragma once

#include "core/processor_features.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

// Says once per process which compiled kernel levels this processor cannot run, so that a run
// whose cases skipped a level shows it: on a processor without AVX-512, say, its kernels are
// compiled and never tested there.
inline void report_skipped_kernel_levels()
{
    static const bool reported = [] {
        const std::span<const kernel_level> runnable = runnable_kernel_levels();
        for (const kernel_level level : compiled_kernel_levels) {
            if (std::find(runnable.begin(), runnable.end(), level) == runnable.end()) {
                std::printf("kernel level %s skipped: this processor does not run it\n", name_of(level));
            }
        }
        return true;
    }();
    static_cast<void>(reported);
}

// Runs `run(level)` with each kernel level this processor runs forced in turn, narrowest first,
// then gives the comparisons back the level they had before, so that every implementation of
// every kernel meets the same cases.
template <class Run>
void at_every_kernel_level(Run&& run)
{
    report_skipped_kernel_levels();
    const kernel_level before = chosen_kernel_level();
    for (const kernel_level level : runnable_kernel_levels()) {
        force_kernel_level(level);
        run(level);
    }
    force_kernel_level(before);
}
