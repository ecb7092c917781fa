#pragma once

#include "core/rules.hpp"
#include "model/edge_cases.hpp"

#include <algorithm>

#include <string>
#include <vector>

// The checker programs that the end-to-end tests of every program run, and the record each
// one writes for a verdict of the model.
inline const std::vector<std::string>& checker_programs()
{
    static const std::vector<std::string> programs = [] {
        std::vector<std::string> names;
        names.reserve(all_rules.size());
        for (const rule_info& rule : all_rules) {
            names.push_back(program_name(rule));
        }
        return names;
    }();
    return programs;
}

inline bool is_number_checker(const std::string& program)
{
    return std::any_of(all_rules.begin(), all_rules.end(), [&](const rule_info& rule) {
        return rule.family == rule_family::number && program_name(rule) == program;
    });
}

inline bool is_token_checker(const std::string& program)
{
    return std::any_of(all_rules.begin(), all_rules.end(), [&](const rule_info& rule) {
        return rule.family == rule_family::token && program_name(rule) == program;
    });
}

// A token checker that compares numbers within a tolerance.
inline bool is_real_number_checker(const std::string& program)
{
    return program.starts_with("chk_reals_");
}

inline std::string record_of(const std::string& program, verdict result)
{
    const bool right = result == verdict::right;
    if (is_number_checker(program)) {
        return right ? "Right output!!!\n10\n" : "Player's number differs with the answer!\n0\n";
    }
    return right ? "Right Output!!!\n10\n" : "Player's string differs with the answer!\n0\n";
}

// The record the model expects from `program` for the two contents.
inline std::string expected_record(const std::string& program, const std::string& player_output,
                                   const std::string& standard_answer)
{
    return record_of(program, checker_model::model_rule_of(program)(player_output, standard_answer).result);
}
