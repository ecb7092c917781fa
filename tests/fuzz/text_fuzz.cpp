// Feeds pairs of inputs through the real text comparison, in blocks of random sizes, and
// through the plain model, and stops on the first pair whose verdicts differ.

#include "fuzz_input.hpp"
#include "model/checker_model.hpp"
#include "text/comparison.hpp"

namespace {

template <class Rule>
verdict judge_with(const fuzz_input::check& parsed)
{
    memory_source player_source(parsed.player, parsed.player_blocks);
    memory_source answer_source(parsed.answer, parsed.answer_blocks);
    input_stream player(player_source, parsed.buffer_size);
    input_stream answer(answer_source, parsed.buffer_size);
    return compare_text<Rule>(player, answer) == text_verdict::right ? verdict::right : verdict::differs;
}

struct text_rule {
    const char* name;
    verdict (*real)(const fuzz_input::check&);
    comparison_outcome (*model)(const std::string&, const std::string&);
};

constexpr text_rule rules[] = {
    {"chk_line_verbatim", judge_with<exact_reading_rule>, checker_model::line_verbatim},
    {"chk_page_verbatim", judge_with<newline_skipping_reading_rule>, checker_model::page_verbatim},
    {"chk_page_visible", judge_with<visible_reading_rule>, checker_model::page_visible},
    {"chk_line_visible", judge_with<visible_or_newline_reading_rule>, checker_model::line_visible},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input::check parsed;
    if (!fuzz_input::parse(data, size, std::size(rules), parsed)) {
        return 0;
    }
    const text_rule& rule = rules[parsed.rule];
    const verdict real = rule.real(parsed);
    const verdict model = rule.model(parsed.player, parsed.answer).result;
    fuzz_input::stop_if_verdicts_differ(real, model, parsed, rule.name);
    return 0;
}
