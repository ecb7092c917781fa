// Feeds pairs of inputs through the token comparison under one of every setting, in blocks of
// random sizes, and through the plain model, and stops on the first pair whose outcomes differ.

#include "fuzz_input.hpp"
#include "support/token_settings.hpp"
#include "tokens/token_comparison.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<token_setting_pair> settings = every_token_setting();
    fuzz_input::check parsed;
    if (!fuzz_input::parse(data, size, settings.size(), parsed)) {
        return 0;
    }
    const token_setting_pair& setting = settings[parsed.rule];
    comparison_outcome model;
    try {
        model = checker_model::compare_token_files(parsed.player, parsed.answer, setting.model);
    } catch (const std::domain_error&) {
        // Exponents whose scales lie too far apart for the model's exact strings: such pairs are
        // judged by size, which the token pair's own tests decide by hand.
        return 0;
    }
    at_every_kernel_level([&](kernel_level level) {
        memory_source player_source(parsed.player, parsed.player_blocks);
        memory_source answer_source(parsed.answer, parsed.answer_blocks);
        input_stream player = fuzz_input::stream_over(player_source, parsed.buffer_size, fuzz_input::player_buffer);
        input_stream answer = fuzz_input::stream_over(answer_source, parsed.buffer_size, fuzz_input::answer_buffer);
        const comparison_outcome real = compare_tokens(player, answer, setting.real);
        if (real != model) {
            std::fprintf(stderr, "outcomes differ at kernel level %s: comparison says %s, model says %s\n  %s\n",
                         name_of(level), described(real).c_str(), described(model).c_str(),
                         fuzz_input::describe(parsed, setting.name.c_str()).c_str());
            std::abort();
        }
    });
    return 0;
}
