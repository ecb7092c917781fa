#pragma once

#include <cstdint>

// xorshift64* from a fixed seed: fast, good enough for benchmark data, and the same bytes in
// every run.
class random_bits {
public:
    std::uint64_t next()
    {
        state_ ^= state_ >> 12U;
        state_ ^= state_ << 25U;
        state_ ^= state_ >> 27U;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};
