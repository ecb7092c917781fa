#pragma once

#include "core/processor_features.hpp"

// Runs `run(level)` with each kernel level this processor runs forced in turn, narrowest first,
// then gives the comparisons back the level they had before, so that every implementation of
// every kernel meets the same cases.
template <class Run>
void at_every_kernel_level(Run&& run)
{
    const kernel_level before = chosen_kernel_level();
    for (const kernel_level level : runnable_kernel_levels()) {
        force_kernel_level(level);
        run(level);
    }
    force_kernel_level(before);
}
