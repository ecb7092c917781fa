/*
 * Runs a token rule inside the frame: parses the fixed settings, compares the tokens of both
 * streams and reports the verdict.
 */
#include "judges/token_record.hpp"

#include "frame/frame.hpp"
#include "tokens/token_comparison.hpp"

#include <string>

int run_token_record_contract(int argc, char** argv, const rule_info& /*rule*/, std::string_view fixed_settings)
{
    run_frame_steps(argc, argv);
    const parsed_token_settings parsed = parse_token_settings_text(fixed_settings);
    if (!parsed.settings) {
        output(("Wrong settings: " + parsed.error).c_str(), 0);
    }
    const verdict result = compare_tokens<step_count::skipped>(*fpout, *fpans, *parsed.settings).result;
    // Has to come before the verdict, because report_verdict does not return.
    check_read_errors();
    report_verdict(rule_family::text, result);
}
