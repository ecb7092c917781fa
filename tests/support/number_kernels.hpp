#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_text_scan.hpp"
#include "support/kernel_levels.hpp"

#include <array>
#include <utility>
#include <vector>

// The number kernels of one level, for tests that pick the level at run time.
struct number_kernels {
    kernel_level level;
    number_text_bits (*classify)(const unsigned char*);
    std::uint64_t (*space_bytes)(const unsigned char*);
    std::size_t (*find_stop)(const unsigned char*, const unsigned char*, std::size_t);
    std::size_t (*find_stop_counting)(const unsigned char*, const unsigned char*, std::size_t, counted_number_steps&);
    const unsigned char* (*skip_zero_digits)(const unsigned char*, const unsigned char*);
    bool (*same_bytes)(const unsigned char*, const unsigned char*, unsigned);
    bool (*kept_block_faults)(const unsigned char*, const unsigned char*);
    std::uint64_t (*spaced_keep)(const unsigned char*);
    bool (*control_bytes_found)(const unsigned char*);
    std::uint64_t (*separators_counted)(const unsigned char*, std::size_t);
    bool (*kept_bytes_differ)(const unsigned char*, const unsigned char*);
};

// Whether the check of kept number text finds a fault in one block of kept bytes, with `next`
// the bytes after each one's place.
template <kernel_level Level>
bool kept_block_faults(const unsigned char* kept, const unsigned char* next)
{
    kept_text_check<Level> check;
    check.add(simd::block<Level>(kept), next);
    return !check.clean();
}

// Whether the check of control bytes finds one in a block.
template <kernel_level Level>
bool control_bytes_found(const unsigned char* bytes)
{
    control_check<Level> check;
    check.add(simd::block<Level>(bytes));
    return !check.clean();
}

// The ' ' bytes that the count of separators counts in `blocks` blocks of kept bytes.
template <kernel_level Level>
std::uint64_t separators_counted(const unsigned char* kept, std::size_t blocks)
{
    separator_count<Level> separators;
    for (std::size_t block = 0; block < blocks; ++block) {
        separators.add(simd::block<Level>(kept + block * simd::block_bytes));
    }
    return separators.count();
}

template <kernel_level Level>
bool kept_block_differs(const unsigned char* kept, const unsigned char* other)
{
    return kept_bytes_differ<Level>(simd::block<Level>(kept), simd::block<Level>(other));
}

template <kernel_level Level>
constexpr number_kernels number_kernels_at()
{
    return {.level = Level,
            .classify = classify_number_text<Level>,
            .space_bytes = space_bytes<Level>,
            .find_stop = find_number_text_stop<Level>,
            .find_stop_counting = find_number_text_stop_counting<Level>,
            .skip_zero_digits = skip_zero_digits<Level>,
            .same_bytes = same_bytes<Level>,
            .kept_block_faults = kept_block_faults<Level>,
            .spaced_keep = spaced_keep<Level>,
            .control_bytes_found = control_bytes_found<Level>,
            .separators_counted = separators_counted<Level>,
            .kept_bytes_differ = kept_block_differs<Level>};
}

template <std::size_t... Index>
constexpr auto number_kernels_of(std::index_sequence<Index...> /*levels*/)
{
    return std::array{number_kernels_at<compiled_kernel_levels[Index]>()...};
}

// The kernels of every compiled level that this processor runs, plain first.
inline std::vector<number_kernels> runnable_number_kernels()
{
    report_skipped_kernel_levels();
    static constexpr auto compiled = number_kernels_of(std::make_index_sequence<compiled_kernel_levels.size()>());
    std::vector<number_kernels> runnable;
    for (const number_kernels& kernels : compiled) {
        if (processor_runs(kernels.level)) {
            runnable.push_back(kernels);
        }
    }
    return runnable;
}
