#pragma once

#include "core/processor_features.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// The instructions of each kernel level, named once: a function that uses a level's vectors is
// compiled for them with [[KERNEL_TARGET_<LEVEL>]], and the whole loop of a comparison at a level
// is compiled with them by the kernel table below. The SSE2, plain and NEON levels need nothing
// beyond what their architecture always has.
#if defined(__x86_64__)
#define KERNEL_TARGET_SSSE3 gnu::target("ssse3")
#define KERNEL_TARGET_AVX2 gnu::target("avx2,bmi,bmi2,popcnt")
#define KERNEL_TARGET_AVX512 gnu::target("avx512f,avx512bw,avx512vbmi2,avx2,bmi,bmi2,popcnt")
#endif

namespace simd {

constexpr bool is_compiled(kernel_level level)
{
    return std::find(compiled_kernel_levels.begin(), compiled_kernel_levels.end(), level) !=
           compiled_kernel_levels.end();
}

// The one rule for a level that a kernel has no code of its own for: it runs the code of the
// widest level below it, on its architecture, that has (plain always has). `own` lists the levels
// that have code of their own.
template <std::size_t Count>
constexpr kernel_level serving_level(kernel_level level, const std::array<kernel_level, Count>& own)
{
    const auto* at = std::find(compiled_kernel_levels.begin(), compiled_kernel_levels.end(), level);
    if (at == compiled_kernel_levels.end()) {
        return kernel_level::plain;
    }
    for (; at != compiled_kernel_levels.begin(); --at) {
        if (std::find(own.begin(), own.end(), *at) != own.end()) {
            return *at;
        }
    }
    return kernel_level::plain;
}

// Every level of every architecture: for a kernel that is written once for all of them.
inline constexpr std::array every_level{kernel_level::plain, kernel_level::sse2,   kernel_level::ssse3,
                                        kernel_level::avx2,  kernel_level::avx512, kernel_level::neon};

// A call of `Body::run<Level>` compiled whole for the instructions of `Level`: the body and
// everything it calls are inlined into the entry (clang's flatten inlines only the calls
// written in the entry, so a body's parts are [[gnu::always_inline]]). Never inlined itself, so
// that a kernel may call an entry for a tight loop of its own, which the registers of the whole
// flattened kernel would otherwise crowd into memory.
template <kernel_level Level>
struct level_entry {
    template <class Body, class Result, class... Arguments>
    [[gnu::noinline, gnu::flatten]] static Result call(Arguments... arguments)
    {
        return Body::template run<Level>(std::forward<Arguments>(arguments)...);
    }
};

#if defined(__x86_64__)
template <>
struct level_entry<kernel_level::ssse3> {
    template <class Body, class Result, class... Arguments>
    [[KERNEL_TARGET_SSSE3, gnu::noinline, gnu::flatten]] static Result call(Arguments... arguments)
    {
        return Body::template run<kernel_level::ssse3>(std::forward<Arguments>(arguments)...);
    }
};

template <>
struct level_entry<kernel_level::avx2> {
    template <class Body, class Result, class... Arguments>
    [[KERNEL_TARGET_AVX2, gnu::noinline, gnu::flatten]] static Result call(Arguments... arguments)
    {
        return Body::template run<kernel_level::avx2>(std::forward<Arguments>(arguments)...);
    }
};

template <>
struct level_entry<kernel_level::avx512> {
    template <class Body, class Result, class... Arguments>
    [[KERNEL_TARGET_AVX512, gnu::noinline, gnu::flatten]] static Result call(Arguments... arguments)
    {
        return Body::template run<kernel_level::avx512>(std::forward<Arguments>(arguments)...);
    }
};
#endif

template <class Body, class Signature, auto Own>
struct kernel_table_of;

template <class Body, class Result, class... Arguments, auto Own>
struct kernel_table_of<Body, Result(Arguments...), Own> {
    using entry = Result (*)(Arguments...);

    template <std::size_t... Index>
    static constexpr std::array<entry, kernel_level_count> make(std::index_sequence<Index...> /*levels*/)
    {
        std::array<entry, kernel_level_count> entries{};
        ((entries[static_cast<std::size_t>(compiled_kernel_levels[Index])] =
              &level_entry<serving_level(compiled_kernel_levels[Index], Own)>::template call<Body, Result,
                                                                                             Arguments...>),
         ...);
        return entries;
    }

    // Indexed by kernel_level; a level this architecture does not compile is never chosen.
    static constexpr std::array<entry, kernel_level_count> entries =
        make(std::make_index_sequence<compiled_kernel_levels.size()>());
};

// The kernel table of a module, the one way a comparison reaches its kernels: `Body` is a class
// with `template <kernel_level Level> static Result run(Arguments...)`, and `Own` the levels it
// has code of its own for; every other level runs the entry of its serving_level.
template <class Body, class Signature, auto Own = every_level>
inline constexpr auto& kernel_table = kernel_table_of<Body, Signature, Own>::entries;

// The entry of `Body` at `level`, which must be compiled here.
template <class Body, class Signature, auto Own = every_level>
constexpr auto entry_at(kernel_level level)
{
    return kernel_table<Body, Signature, Own>[static_cast<std::size_t>(level)];
}

// The entry of `Body` at the level the comparisons use.
template <class Body, class Signature, auto Own = every_level>
auto chosen_entry()
{
    return entry_at<Body, Signature, Own>(chosen_kernel_level());
}

} // namespace simd
