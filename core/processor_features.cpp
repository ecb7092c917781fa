#include "core/processor_features.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// glibc's header names C's _Bool, which g++ takes in C++ and clang++ does not; without the header,
// clang's __builtin_cpu_supports would link a start-up constructor that asks the processor again.
#define _Bool bool // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-macro-usage)
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define PROCESSOR_FEATURE(glibc_name, builtin_name) CPU_FEATURE_ACTIVE(glibc_name)
#else
#define PROCESSOR_FEATURE(glibc_name, builtin_name) __builtin_cpu_supports(builtin_name)
#endif

const char* name_of(kernel_level level)
{
    switch (level) {
    case kernel_level::plain:
        return "plain";
    case kernel_level::sse2:
        return "sse2";
    case kernel_level::ssse3:
        return "ssse3";
    case kernel_level::avx2:
        return "avx2";
    case kernel_level::avx512:
        return "avx512";
    case kernel_level::neon:
        return "neon";
    }
    return "unknown";
}

bool processor_runs(kernel_level level)
{
    switch (level) {
#if defined(__x86_64__)
    case kernel_level::plain:
    case kernel_level::sse2: // part of x86-64 itself
        return true;
    case kernel_level::ssse3:
        return PROCESSOR_FEATURE(SSSE3, "ssse3");
    case kernel_level::avx2:
        return PROCESSOR_FEATURE(AVX2, "avx2") && PROCESSOR_FEATURE(BMI1, "bmi") && PROCESSOR_FEATURE(BMI2, "bmi2") &&
               PROCESSOR_FEATURE(POPCNT, "popcnt");
    case kernel_level::avx512:
        return processor_runs(kernel_level::avx2) && PROCESSOR_FEATURE(AVX512F, "avx512f") &&
               PROCESSOR_FEATURE(AVX512BW, "avx512bw") && PROCESSOR_FEATURE(AVX512_VBMI2, "avx512vbmi2");
    case kernel_level::neon:
        return false;
#elif defined(__aarch64__)
    case kernel_level::plain:
    case kernel_level::neon: // part of AArch64 itself
        return true;
    case kernel_level::sse2:
    case kernel_level::ssse3:
    case kernel_level::avx2:
    case kernel_level::avx512:
        return false;
#else
    case kernel_level::plain:
        return true;
    case kernel_level::sse2:
    case kernel_level::ssse3:
    case kernel_level::avx2:
    case kernel_level::avx512:
    case kernel_level::neon:
        return false;
#endif
    }
    return false;
}

namespace {

struct runnable_levels {
    std::array<kernel_level, compiled_kernel_levels.size()> levels{};
    std::size_t count = 0;
};

const runnable_levels& runnable()
{
    static const runnable_levels found = [] {
        runnable_levels made;
        for (const kernel_level level : compiled_kernel_levels) {
            if (processor_runs(level)) {
                made.levels[made.count++] = level;
            }
        }
        return made;
    }();
    return found;
}

// The widest runnable level; in a build for benchmarks of a narrower processor, the widest not
// wider than the one it names. The plain level, first in the list, is always runnable.
kernel_level widest_chosen_level()
{
#ifdef CHECKERS_WIDEST_KERNEL_LEVEL
    constexpr kernel_level widest_allowed = kernel_level::CHECKERS_WIDEST_KERNEL_LEVEL;
    std::size_t index = runnable().count - 1;
    while (index != 0 && runnable().levels[index] > widest_allowed) {
        --index;
    }
    return runnable().levels[index];
#else
    return runnable().levels[runnable().count - 1];
#endif
}

// Found at the first use rather than at start-up, so that no constructor of another file can
// run before it.
kernel_level& level_in_use()
{
    static kernel_level level = widest_chosen_level();
    return level;
}

} // namespace

std::span<const kernel_level> runnable_kernel_levels()
{
    return {runnable().levels.data(), runnable().count};
}

kernel_level chosen_kernel_level()
{
    return level_in_use();
}

void force_kernel_level(kernel_level level)
{
    const std::span<const kernel_level> levels = runnable_kernel_levels();
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
        std::abort(); // a kernel this processor cannot run would fault later, far from the cause
    }
    level_in_use() = level;
}
