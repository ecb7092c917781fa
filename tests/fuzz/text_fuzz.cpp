// Feeds pairs of inputs through the real comparison of a text rule, in blocks of random sizes,
// and through the plain model, and stops on the first pair whose outcomes differ.

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_input::judge_against_model(rule_family::text, data, size);
}
