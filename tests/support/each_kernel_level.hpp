#pragma once

#include "core/processor_features.hpp"
#include "support/kernel_levels.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <utility>

template <kernel_level Level>
using level_constant = std::integral_constant<kernel_level, Level>;

template <class Visit, std::size_t... Index>
void visit_compiled_level(kernel_level level, Visit& visit, std::index_sequence<Index...> /*indexes*/)
{
    ((compiled_kernel_levels[Index] == level ? visit(level_constant<compiled_kernel_levels[Index]>{}) : void()), ...);
}

// Calls visit(level_constant<L>{}) for every level this processor runs, the plain one first: for
// tests of the kernels themselves, which take their level as a template argument.
template <class Visit>
void at_each_level(Visit visit)
{
    report_skipped_kernel_levels();
    for (const kernel_level level : runnable_kernel_levels()) {
        SCOPED_TRACE(name_of(level));
        visit_compiled_level(level, visit, std::make_index_sequence<compiled_kernel_levels.size()>{});
    }
}
