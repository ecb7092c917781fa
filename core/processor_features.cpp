#include "core/processor_features.hpp"

// glibc's header names C's _Bool, which g++ takes in C++ and clang++ does not.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>

bool processor_has_ssse3()
{
    return CPU_FEATURE_ACTIVE(SSSE3);
}

bool processor_has_avx2_bmi_popcnt()
{
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
           CPU_FEATURE_ACTIVE(POPCNT);
}
#else
bool processor_has_ssse3()
{
    return __builtin_cpu_supports("ssse3");
}

bool processor_has_avx2_bmi_popcnt()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
#endif
