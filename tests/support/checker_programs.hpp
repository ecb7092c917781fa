#pragma once

#include "model/edge_cases.hpp"

#include <string>
#include <vector>

// The checker programs that the end-to-end tests of every program run, and the record each
// one writes for a verdict of the model.
inline const std::vector<std::string>& checker_programs()
{
    static const std::vector<std::string> programs{
        "chk_line_verbatim", "chk_page_verbatim",  "chk_page_visible", "chk_line_visible",
        "chk_grid_numbers",  "chk_column_numbers", "chk_row_numbers",  "chk_single_number",
    };
    return programs;
}

inline bool is_number_checker(const std::string& program)
{
    return program.find("_number") != std::string::npos;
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
