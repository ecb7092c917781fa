#pragma once

// The documented edge cases of every checker, as player's output, standard answer and
// verdict. They check the model itself and seed the fuzzers.

#include "model/checker_model.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace checker_model {

struct edge_case {
    std::string player;
    std::string answer;
    verdict expected;
};

struct checker_cases {
    std::string checker;
    std::vector<edge_case> cases;
};

namespace edge_case_detail {

using namespace std::string_literals;

constexpr verdict right = verdict::right;
constexpr verdict differs = verdict::differs;

inline std::vector<edge_case> line_verbatim_cases()
{
    return {
        {"", "", right},
        {"", "x", differs},
        {"x", "", differs},
        {"\n", "", right},
        {"", "\nzzz\n", right},
        {"abc\n", "abc\n", right},
        {"abc", "abc\n", right},
        {"abc", "abc", right},
        {"abc\r\n", "abc\n", differs},
        {"abc\r\n", "abc\r\n", right},
        {"abc \n", "abc\n", differs},
        {"\nabc\n", "abc\n", differs},
        {"abc\nxyz\n", "abc\n", right},
        {"abc\nxyz\n", "abc\nXYZ\n", right},
        {"abcd\n", "abc\n", differs},
        {"ab\ncd\n", "abcd", differs},
        {"a\0b\n"s, "a\0b\n"s, right},
        {"a\0b\n"s, "a\1b\n"s, differs},
        {"ab\xC3\xA9\n", "ab\n", right},
        {"ab\xC3zzz\n", "ab\xE9yyy\n", right},
        {"ab\xC3\n", "abx\n", differs},
        {"ab\xFF"
         "cd",
         "ab", right},
    };
}

inline std::vector<edge_case> page_verbatim_cases()
{
    return {
        {"", "", right},
        {"", "x", differs},
        {"\n\n\n", "", right},
        {"ab\ncd\n", "abcd", right},
        {"abcd", "ab\ncd\n", right},
        {"\n\na\n\n\nb\n\n", "a\nb", right},
        {"1 2\n", "12\n", differs},
        {"a\tb\n", "a b\n", differs},
        {"a\r\nb\r\n", "a\nb\n", differs},
        {"a\r\nb\r\n", "a\r\nb\r\n", right},
        {"abc\r", "abc", differs},
        {"abc\nxyz\n", "abc\n", differs},
        {"abc\nxyz\n", "abc\nXYZ\n", differs},
        {"abc", "abc\n", right},
        {"abc \n", "abc\n", differs},
        {"ab\xC3zzz\n", "ab\xC3yyy\n", right},
        {"ab\xC3zzz\n", "ab\xE9yyy\n", right},
        {"ab\xC3zzz", "ab", right},
        {"ab\n\xC3zzz", "ab\n\n", right},
        {"ab\xC3\n", "abx\n", differs},
        {"ab\xFF"
         "cd",
         "ab", right},
        {"a\0b\n"s, "a\1b\n"s, differs},
    };
}

struct visible_row {
    std::string player;
    std::string answer;
    verdict page;
    verdict line;
};

inline std::vector<visible_row> visible_rows()
{
    return {
        {"1 2 3", "123", right, right},
        {"12 3", "1 23", right, right},
        {"ABC", "abc", differs, differs},
        {"abc  \n\n\n", "abc", right, right},
        {"\n\nabc\n", "abc\n", right, differs},
        {"abc\n", "\nabc\n", right, differs},
        {"abc\r\ndef\r\n", "abc\ndef\n", right, right},
        {"abc\rdef", "abcdef", right, right},
        {"abc\x0Cxyz\n", "abc\nxyz\n", right, differs},
        {"a\tb\n", "ab\n", right, right},
        {"caf\xC3\xA9\n", "caf\n", right, right},
        {"\xC3\xA9", "", right, right},
        {"p\0q\x7Fr\x0Bs\x0C"
         "t"s,
         "pqrst", right, right},
        {"xy\xFFz", "xyz", right, right},
        {"abc\nxyz\n", "abc\n", differs, right},
        {"abc\n", "abc\nxyz\n", differs, right},
        {"abc\nxyz\n", "abc\nuvw\n", differs, right},
        {"abc", "abc\nmore", differs, right},
        {"   \nabc", "\nxyz", differs, right},
        {"\xC3\xA9\nabc", "\nxyz", differs, right},
        {"abcd\n", "abc\n", differs, differs},
        {"abc", "abcd", differs, differs},
        {"", "", right, right},
        {"", "a", differs, differs},
        {"a", "", differs, differs},
        {"  \n\t\n", "", right, right},
        {" \r\n\t", "\n\n\n", right, right},
        {"\n", "", right, right},
    };
}

struct sequence_row {
    std::string player;
    std::string answer;
    verdict grid;
    verdict column;
    verdict row;
};

// The cells that the rules leave open hold the verdict chosen for a check that cannot move:
// both sides at text that is not a number is right, one of them there and the other ended
// differs.
inline std::vector<sequence_row> sequence_rows()
{
    return {
        {"1 2 3\n", "1 2 3\n", right, right, right},
        {"1 2 3", "1 2 3\n", right, right, right},
        {"1\n2\n3\n", "1 2 3\n", right, right, right},
        {" \t1\r\n2\r\n3\r\n", "1 2 3\n", right, right, right},
        {"1 2 3\n\n\n", "1 2 3", right, right, right},
        {"+1 02 003\n", "1 2 3\n", right, right, right},
        {"0\n", "-0\n", right, right, right},
        {"123\n", "1 2 3\n", differs, differs, differs},
        {"1 2 3\n", "3 2 1\n", differs, differs, differs},
        {"1 2 3 4\n", "1 2 3\n", differs, differs, differs},
        {"1 2\n", "1 2 3\n", differs, differs, differs},
        {"1 2\n", "1 2 2\n", differs, differs, right},
        {"1 2 2 2\n", "1 2\n", differs, differs, right},
        {"1 2 2 3\n", "1 2\n", differs, differs, differs},
        {"1 2\n", "1 2 -1\n", right, right, differs},
        {"1 2 -1\n", "1 2\n", differs, right, differs},
        {"1 2 3\n", "1 2 -1 3\n", differs, differs, differs},
        {"", "", right, right, right},
        {"\n\n", "", right, right, right},
        {"", "-1 -1 -1\n", right, right, right},
        {"-1 -1 -1\n", "", differs, right, right},
        {"", "5\n", differs, differs, differs},
        {"1 x 3\n", "1 2 3\n", differs, differs, differs},
        {"1 2 3 x\n", "1 2 3\n", differs, differs, differs},
        {"1.5\n", "1\n", differs, differs, differs},
        {"1 -\n", "1\n", differs, right, right},
        {"1.5\n", "1.5\n", right, right, right},
        {"99999999999999999999\n", "99999999999999999999\n", right, right, right},
        {"99999999999999999999\n", "99999999999999999998\n", differs, differs, differs},
        {"-000\n", "+0\n", right, right, right},
    };
}

inline std::vector<edge_case> single_number_cases()
{
    return {
        {"5", "5\n", right},
        {"5\n", "5", right},
        {"5\n\n\n", "5", right},
        {"+5\n", "005\n", right},
        {"6\n", "5\n", differs},
        {"-5\n", "5\n", differs},
        {"5 6\n", "5\n", differs},
        {"5\n", "5 6\n", differs},
        {"5 6\n", "5 7\n", right},
        {"5 6 7\n", "5 8\n", right},
        {"5 x\n", "5\n", differs},
        {"5 x\n", "5 y\n", right},
        {"5 x\n", "5 6\n", differs},
        {"1.5\n", "1\n", differs},
        {"1.5\n", "1.7\n", right},
        {"", "", right},
        {"", "-1\n", right},
        {"-1\n", "", right},
        {"", "0\n", differs},
        {"abc\n", "xyz\n", right},
        {"x\n", "-1\n", differs},
        {"5\n", "5 -\n", differs},
        {"12345678901234567890\n", "12345678901234567891\n", differs},
    };
}

} // namespace edge_case_detail

inline std::vector<checker_cases> edge_case_tables()
{
    using namespace edge_case_detail;
    checker_cases page_visible_cases{"chk_page_visible", {}};
    checker_cases line_visible_cases{"chk_line_visible", {}};
    for (const visible_row& row : visible_rows()) {
        page_visible_cases.cases.push_back({row.player, row.answer, row.page});
        line_visible_cases.cases.push_back({row.player, row.answer, row.line});
    }
    checker_cases grid{"chk_grid_numbers", {}};
    checker_cases column{"chk_column_numbers", {}};
    checker_cases row_rule{"chk_row_numbers", {}};
    for (const sequence_row& row : sequence_rows()) {
        grid.cases.push_back({row.player, row.answer, row.grid});
        column.cases.push_back({row.player, row.answer, row.column});
        row_rule.cases.push_back({row.player, row.answer, row.row});
    }
    return {
        {"chk_line_verbatim", line_verbatim_cases()},
        {"chk_page_verbatim", page_verbatim_cases()},
        page_visible_cases,
        line_visible_cases,
        grid,
        column,
        row_rule,
        {"chk_single_number", single_number_cases()},
    };
}

// The model's rule for a checker, by the checker's name.
using model_rule = comparison_outcome (*)(const std::string&, const std::string&);

inline model_rule model_rule_of(const std::string& checker)
{
    if (checker == "chk_line_verbatim") {
        return line_verbatim;
    }
    if (checker == "chk_page_verbatim") {
        return page_verbatim;
    }
    if (checker == "chk_page_visible") {
        return page_visible;
    }
    if (checker == "chk_line_visible") {
        return line_visible;
    }
    if (checker == "chk_grid_numbers") {
        return grid_numbers;
    }
    if (checker == "chk_column_numbers") {
        return column_numbers;
    }
    if (checker == "chk_row_numbers") {
        return row_numbers;
    }
    if (checker == "chk_single_number") {
        return single_number;
    }
    throw std::invalid_argument("no such checker: " + checker);
}

} // namespace checker_model
