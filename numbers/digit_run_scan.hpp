#pragma once

#include "core/processor_features.hpp"
#include "numbers/number_read.hpp"
#include "simd/block.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

// Returns the first index below `length` at which the two sides' bytes differ or the player's
// byte is not a decimal digit, or `length` when there is none. Two numbers walked digit for digit
// from the same count of significant digits are equal up to there; at that index they are equal
// numbers exactly when neither byte is a digit. 64 bytes a round, then a byte at a time.
template <kernel_level Level>
[[gnu::always_inline]] inline std::size_t find_digit_run_stop(const unsigned char* player, const unsigned char* answer,
                                                              std::size_t length)
{
    std::size_t index = 0;
    for (; index + simd::block_bytes <= length; index += simd::block_bytes) {
        const simd::block<Level> player_block(player + index);
        const simd::lanes<Level> go_on =
            player_block.in_range('0', 10) & player_block.equal(simd::block<Level>(answer + index));
        if (!go_on.all()) {
            return index + static_cast<std::size_t>(std::countr_one(go_on.bits()));
        }
    }
    while (index != length && player[index] == answer[index] && number_detail::is_digit(player[index])) {
        ++index;
    }
    return index;
}
