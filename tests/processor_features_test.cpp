#include "core/processor_features.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)

// What the processor and the system say of a level, asked with cpuid and xgetbv directly rather
// than through the C library's table: a second witness beside the one the comparisons use.
bool cpuid_says_runnable(kernel_level level)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return level == kernel_level::plain || level == kernel_level::sse2;
    }
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool popcnt = (ecx & bit_POPCNT) != 0;
    // The system must save the vector registers' upper halves, or AVX faults.
    bool avx_state_saved = false;
    if ((ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0) {
        unsigned low = 0;
        unsigned high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        avx_state_saved = (low & 0x6U) == 0x6U;
    }
    unsigned leaf7_ebx = 0;
    if (__get_cpuid_count(7, 0, &eax, &leaf7_ebx, &ecx, &edx) == 0) {
        leaf7_ebx = 0;
    }
    switch (level) {
    case kernel_level::plain:
    case kernel_level::sse2:
        return true;
    case kernel_level::ssse3:
        return ssse3;
    case kernel_level::avx2:
        return avx_state_saved && popcnt && (leaf7_ebx & bit_AVX2) != 0 && (leaf7_ebx & bit_BMI) != 0 &&
               (leaf7_ebx & bit_BMI2) != 0;
    case kernel_level::neon:
        return false;
    }
    return false;
}

#else

bool cpuid_says_runnable(kernel_level level)
{
#if defined(__aarch64__)
    return level == kernel_level::plain || level == kernel_level::neon;
#else
    return level == kernel_level::plain;
#endif
}

#endif

// A level chosen below the widest runnable one changes no verdict, only the speed, so nothing
// but a test of the choice itself would see it.
TEST(ProcessorFeatures, TheComparisonsStartAtTheWidestLevelTheProcessorRuns)
{
    kernel_level widest = kernel_level::plain;
    for (const kernel_level level : compiled_kernel_levels) {
        EXPECT_EQ(processor_runs(level), cpuid_says_runnable(level)) << name_of(level);
        if (cpuid_says_runnable(level)) {
            widest = level;
        }
    }
    // Asked before anything forced a level in this process.
    EXPECT_EQ(chosen_kernel_level(), widest)
        << name_of(chosen_kernel_level()) << " chosen, " << name_of(widest) << " runnable";
}

TEST(ProcessorFeatures, RunnableLevelsAreTheCompiledOnesThatRunNarrowestFirst)
{
    const std::span<const kernel_level> runnable = runnable_kernel_levels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_EQ(runnable.front(), kernel_level::plain);
    EXPECT_TRUE(std::is_sorted(runnable.begin(), runnable.end()));
    for (const kernel_level level : compiled_kernel_levels) {
        EXPECT_EQ(std::find(runnable.begin(), runnable.end(), level) != runnable.end(), cpuid_says_runnable(level))
            << name_of(level);
    }
}

} // namespace
