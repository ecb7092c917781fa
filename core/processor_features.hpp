#pragma once

#include <array>
#include <cstddef>
#include <span>

// The instruction sets that the comparison kernels are written for. Every build compiles all the
// levels of its architecture; a run uses the widest one its processor offers, chosen once, and a
// test or fuzzer may force any of them, so that each implementation is run on this machine
// without an emulator.
enum class kernel_level : unsigned char {
    plain,  // portable C++, on every architecture
    sse2,   // x86-64: every such processor has it
    ssse3,  // x86-64: byte shuffles
    avx2,   // x86-64: 32-byte vectors, with BMI1, BMI2 and POPCNT
    avx512, // x86-64: 64-byte vectors and mask registers (AVX-512 BW), byte compress (VBMI2), and AVX2's
    neon,   // 64-bit ARM: every such processor has it
};

inline constexpr std::size_t kernel_level_count = static_cast<std::size_t>(kernel_level::neon) + 1;

// The levels this build compiles, narrowest first.
#if defined(__x86_64__)
inline constexpr std::array compiled_kernel_levels{kernel_level::plain, kernel_level::sse2, kernel_level::ssse3,
                                                   kernel_level::avx2, kernel_level::avx512};
#elif defined(__aarch64__)
inline constexpr std::array compiled_kernel_levels{kernel_level::plain, kernel_level::neon};
#else
inline constexpr std::array compiled_kernel_levels{kernel_level::plain};
#endif

// The level's name, for test names and benchmark labels.
const char* name_of(kernel_level level);

// Whether this processor runs the instructions of `level`. glibc has read the processor's
// features before main and is asked for them; libgcc's __builtin_cpu_supports would read them
// again in a start-up constructor of its own, whose cpuid instructions each trap to the
// hypervisor on a virtual machine, at every start of every program.
bool processor_runs(kernel_level level);

// The level the comparisons use: the widest compiled level this processor runs, found at the
// first call, unless one was forced.
kernel_level chosen_kernel_level();

// Makes every later comparison use `level`, which must be compiled and run here: for tests,
// fuzzers and kernel benchmarks only.
void force_kernel_level(kernel_level level);

// The compiled levels this processor runs, narrowest first: what a test runs each case at.
std::span<const kernel_level> runnable_kernel_levels();
