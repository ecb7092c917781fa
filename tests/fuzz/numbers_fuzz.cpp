// Feeds pairs of inputs through the real number comparison, in blocks of random sizes, and
// through the plain model, and stops on the first pair whose verdicts differ.

#include "fuzz_input.hpp"
#include "model/checker_model.hpp"
#include "numbers/number_comparison.hpp"

namespace {

// Pairs a real comparison with its model under one signature each, so the entry point can run any
// rule through the same code.
struct number_rule {
    const char* name;
    number_verdict (*real)(input_stream&, input_stream&);
    comparison_outcome (*model)(const std::string&, const std::string&);
};

// Moves the rule from an argument to a template parameter, so that each instantiation fits the
// two-stream pointer `real`.
template <sequence_rule Rule>
number_verdict compare_sequences(input_stream& player, input_stream& answer)
{
    return compare_number_sequences(Rule, player, answer);
}

// The first input byte picks the entry: 0x86 gives 6 % 4 = 2, the row rule. Seeds carry an index
// within the number family of all_rules, so they reach their own rule only while the two orders
// agree.
constexpr number_rule rules[] = {
    {"chk_grid_numbers", compare_sequences<sequence_rule::grid>, checker_model::grid_numbers},
    {"chk_column_numbers", compare_sequences<sequence_rule::column>, checker_model::column_numbers},
    {"chk_row_numbers", compare_sequences<sequence_rule::row>, checker_model::row_numbers},
    {"chk_single_number", compare_single_number, checker_model::single_number},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input::check parsed;
    // Inputs under 12 bytes hold no full header and are passed over.
    if (!fuzz_input::parse(data, size, std::size(rules), parsed)) {
        return 0;
    }
    const number_rule& rule = rules[parsed.rule];
    memory_source player_source(parsed.player, parsed.player_blocks);
    memory_source answer_source(parsed.answer, parsed.answer_blocks);
    input_stream player(player_source, parsed.buffer_size);
    input_stream answer(answer_source, parsed.buffer_size);
    // Every number_verdict other than right counts as differs, so only the verdict is compared,
    // not the places.
    const verdict real = rule.real(player, answer) == number_verdict::right ? verdict::right : verdict::differs;
    const verdict model = rule.model(parsed.player, parsed.answer).result;
    fuzz_input::stop_if_verdicts_differ(real, model, parsed, rule.name);
    return 0;
}
