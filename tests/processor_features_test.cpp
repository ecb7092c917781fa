#include "core/processor_features.hpp"
#include "simd/levels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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
    // And for AVX-512 also the mask registers and all 32 registers of 64 bytes.
    bool avx512_state_saved = false;
    if ((ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0) {
        unsigned low = 0;
        unsigned high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        avx_state_saved = (low & 0x6U) == 0x6U;
        avx512_state_saved = (low & 0xE6U) == 0xE6U;
    }
    unsigned leaf7_ebx = 0;
    unsigned leaf7_ecx = 0;
    if (__get_cpuid_count(7, 0, &eax, &leaf7_ebx, &leaf7_ecx, &edx) == 0) {
        leaf7_ebx = 0;
        leaf7_ecx = 0;
    }
    const bool avx2 = avx_state_saved && popcnt && (leaf7_ebx & bit_AVX2) != 0 && (leaf7_ebx & bit_BMI) != 0 &&
                      (leaf7_ebx & bit_BMI2) != 0;
    switch (level) {
    case kernel_level::plain:
    case kernel_level::sse2:
        return true;
    case kernel_level::ssse3:
        return ssse3;
    case kernel_level::avx2:
        return avx2;
    case kernel_level::avx512:
        return avx2 && avx512_state_saved && (leaf7_ebx & bit_AVX512F) != 0 && (leaf7_ebx & bit_AVX512BW) != 0 &&
               (leaf7_ecx & bit_AVX512VBMI2) != 0;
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

// A kernel without code of its own at a level runs the widest level below it that has: never a
// wider one, which the processor may not run, and no narrower one than it must.
TEST(ProcessorFeatures, ALevelWithoutCodeOfItsOwnRunsTheWidestLevelBelowThatHas)
{
    for (const kernel_level level : compiled_kernel_levels) {
        EXPECT_EQ(simd::serving_level(level, simd::every_level), level) << name_of(level);
        EXPECT_EQ(simd::serving_level(level, std::array{kernel_level::plain}), kernel_level::plain) << name_of(level);
    }
#if defined(__x86_64__)
    struct case_of_rule {
        kernel_level level;
        std::array<kernel_level, 3> own;
        kernel_level serving;
    };
    const case_of_rule cases[] = {
        {kernel_level::ssse3, {kernel_level::plain, kernel_level::sse2, kernel_level::avx2}, kernel_level::sse2},
        {kernel_level::avx512, {kernel_level::plain, kernel_level::sse2, kernel_level::avx2}, kernel_level::avx2},
        {kernel_level::avx512, {kernel_level::plain, kernel_level::ssse3, kernel_level::neon}, kernel_level::ssse3},
        {kernel_level::avx2, {kernel_level::plain, kernel_level::sse2, kernel_level::avx512}, kernel_level::sse2},
        {kernel_level::sse2, {kernel_level::plain, kernel_level::ssse3, kernel_level::avx2}, kernel_level::plain},
    };
    for (const case_of_rule& each : cases) {
        EXPECT_EQ(simd::serving_level(each.level, each.own), each.serving) << name_of(each.level);
    }
#endif
}

struct level_of_entry {
    template <kernel_level Level>
    static kernel_level run()
    {
        return Level;
    }
};

// Every compiled level has an entry, and it runs the body at the level the rule gives.
TEST(ProcessorFeatures, AKernelTableHasAnEntryAtEveryCompiledLevelThatRunsItsServingLevel)
{
    constexpr std::array own{kernel_level::plain, kernel_level::sse2, kernel_level::avx2, kernel_level::neon};
    for (const kernel_level level : runnable_kernel_levels()) {
        const auto entry = simd::entry_at<level_of_entry, kernel_level(), own>(level);
        ASSERT_NE(entry, nullptr) << name_of(level);
        EXPECT_EQ(entry(), simd::serving_level(level, own)) << name_of(level);
        const auto own_at_every_level = simd::entry_at<level_of_entry, kernel_level()>(level);
        EXPECT_EQ(own_at_every_level(), level) << name_of(level);
    }
}
