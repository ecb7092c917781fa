#pragma once

#include "text/comparison.hpp"

#include <array>
#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

// The bytes where the kernels' range tests and sign tricks change their answer, and two plain ones.
inline constexpr std::array<unsigned char, 14> edge_bytes{0x7F, 0x80, 0x0A, 0x09, 0x0B, 0x0C, 0x0D,
                                                          0x20, 0x21, 0x7E, 0xFF, 0x00, 'a',  'Z'};

// Calls visit(std::type_identity<Rule>{}, name) for each of the four rules.
template <class Visit>
void for_each_rule(Visit visit)
{
    visit(std::type_identity<exact_reading_rule>{}, "line_verbatim");
    visit(std::type_identity<newline_skipping_reading_rule>{}, "page_verbatim");
    visit(std::type_identity<visible_reading_rule>{}, "page_visible");
    visit(std::type_identity<visible_or_newline_reading_rule>{}, "line_visible");
}

inline std::vector<unsigned char> random_edge_bytes(std::mt19937& random, std::size_t length)
{
    std::uniform_int_distribution<std::size_t> pick(0, edge_bytes.size() - 1);
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes) {
        byte = edge_bytes[pick(random)];
    }
    return bytes;
}
