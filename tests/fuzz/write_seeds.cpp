// Writes the seed corpora of the fuzz targets from the edge table:
// write_seeds <corpus directory>, which gets one folder per target.

#include "fuzz_input.hpp"
#include "model/edge_cases.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The rule's index among the rules its family's target judges.
std::size_t index_in_family(rule_id rule)
{
    const std::vector<rule_info> rules = fuzz_input::rules_of(info_of(rule).family);
    return static_cast<std::size_t>(
        std::find_if(rules.begin(), rules.end(), [&](const rule_info& each) { return each.id == rule; }) -
        rules.begin());
}

void write_seed(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: write_seeds <corpus directory>\n", stderr);
        return 2;
    }
    const fs::path corpus = argv[1];
    // Whole buffers of the default size, and one-byte blocks in a three-byte buffer.
    constexpr std::uint8_t layouts[][2] = {{8, 0}, {2, 1}};
    for (const rule_info& rule : all_rules) {
        const fs::path folder = corpus / (rule.family == rule_family::text     ? "text"
                                          : rule.family == rule_family::number ? "numbers"
                                                                               : "tokens");
        const std::size_t index = index_in_family(rule.id);
        const std::string checker = program_name(rule);
        int case_number = 0;
        for (const checker_model::rule_row& each : checker_model::edge_rows_of(rule.id)) {
            for (const auto& layout : layouts) {
                const std::string name = checker + "-" + std::to_string(case_number++);
                write_seed(folder, name,
                           fuzz_input::encode(index, layout[0], layout[1], each.row.player, each.row.answer));
            }
            // The player's output against an unedited copy of itself.
            const std::string name = checker + "-" + std::to_string(case_number++);
            write_seed(folder, name, fuzz_input::encode(index | 0x80U, 8, 0, each.row.player, ""));
        }
    }
    return 0;
}
