#include "model/edge_cases.hpp"

#include <gtest/gtest.h>

namespace {

const char* verdict_name(verdict value)
{
    return value == verdict::right ? "right" : "differs";
}

std::string shown(const std::string& contents)
{
    std::string text;
    for (const char c : contents) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            text += {'\\', 'x', hex[byte >> 4U], hex[byte & 0xFU]};
        }
    }
    return "'" + text + "'";
}

TEST(Model, GivesTheDocumentedVerdictOfEveryEdgeCase)
{
    for (const checker_model::checker_cases& table : checker_model::edge_case_tables()) {
        const checker_model::model_rule rule = checker_model::model_rule_of(table.checker);
        for (const checker_model::edge_case& each : table.cases) {
            EXPECT_STREQ(verdict_name(rule(each.player, each.answer).result), verdict_name(each.expected))
                << table.checker << " on " << shown(each.player) << " against " << shown(each.answer);
        }
    }
}

// The number rules hinge on where a conversion stops and when it sets the end-of-file
// indicator, so the model's conversion is checked against the stated rules directly.
TEST(Model, NumberReadStopsAndSetsTheIndicatorAsTheConversionDoes)
{
    struct read_case {
        std::string data;
        int result;
        std::string value;
        std::size_t position;
        bool end_of_file;
    };
    const std::vector<read_case> cases{
        {"", -1, "-1", 0, true},
        {" \t\r\n", -1, "-1", 4, true},
        {"12 ", 1, "12", 2, false},
        {"12", 1, "12", 2, true},
        {"007x", 1, "7", 3, false},
        {"-0\n", 1, "0", 2, false},
        {"+5", 1, "5", 2, true},
        {"x1", 0, "-1", 0, false},
        {"  x", 0, "-1", 2, false},
        {"-", 0, "-1", 1, true},
        {"- 5", 0, "-1", 1, false},
        {"+-5", 0, "-1", 1, false},
        {"0x10", 1, "0", 1, false},
        {"\xA0"
         "5",
         0, "-1", 0, false},
        {"123456789012345678901234567890", 1, "123456789012345678901234567890", 30, true},
        {"-000000000000000000000000000001 ", 1, "-1", 31, false},
    };
    for (const read_case& each : cases) {
        checker_model::byte_stream side(each.data);
        checker_model::exact_value value = checker_model::sentinel_value;
        EXPECT_EQ(checker_model::read_number(side, value).result, each.result) << shown(each.data);
        EXPECT_EQ(value, each.value) << shown(each.data);
        EXPECT_EQ(side.position(), each.position) << shown(each.data);
        EXPECT_EQ(side.end_of_file(), each.end_of_file) << shown(each.data);
    }
}

} // namespace
