#pragma once

// Every setting of the token comparison, each with the same setting of the model: the three
// spacings, letter case, a tolerance or none, integers exact or not. The sweep and the fuzzer
// judge by each.

#include "model/token_model.hpp"
#include "tokens/token_rule_settings.hpp"

#include <string>
#include <utility>
#include <vector>

// One setting of the comparison and the same setting of the model.
struct token_setting_pair {
    std::string name;
    token_rule_settings real;
    checker_model::token_model_settings model;
};

inline std::vector<token_setting_pair> every_token_setting()
{
    std::vector<token_setting_pair> settings;
    using checker_model::model_spacing;
    const std::pair<token_spacing, model_spacing> spacings[] = {{token_spacing::tokens, model_spacing::tokens},
                                                                {token_spacing::exact, model_spacing::exact},
                                                                {token_spacing::lines, model_spacing::lines}};
    for (const auto& [real_spacing, model_kind] : spacings) {
        for (const bool case_sensitive : {false, true}) {
            for (const std::string& tolerance : {std::string(), std::string("0.5")}) {
                for (const bool integers_exact : {false, true}) {
                    token_setting_pair each;
                    each.real.spacing = real_spacing;
                    each.real.pair.case_sensitive = case_sensitive;
                    each.real.pair.integers_exact = integers_exact;
                    each.model.spacing = model_kind;
                    each.model.pair.case_sensitive = case_sensitive;
                    each.model.pair.integers_exact = integers_exact;
                    if (!tolerance.empty()) {
                        each.real.pair.absolute = parse_tolerance(tolerance);
                        each.real.pair.relative = parse_tolerance(tolerance);
                        each.model.pair.absolute = tolerance;
                        each.model.pair.relative = tolerance;
                    }
                    each.name = std::to_string(static_cast<int>(real_spacing)) + (case_sensitive ? " cased" : "") +
                                (tolerance.empty() ? "" : " within 0.5") + (integers_exact ? " integers" : "");
                    settings.push_back(std::move(each));
                }
            }
        }
    }
    return settings;
}
