// Writes the seed corpora of the fuzz targets from the documented edge cases:
// write_seeds <corpus directory>, which gets one folder per target.

#include "fuzz_input.hpp"
#include "model/edge_cases.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* text_rules[] = {"chk_line_verbatim", "chk_page_verbatim", "chk_page_visible", "chk_line_visible"};
constexpr const char* number_rules[] = {"chk_grid_numbers", "chk_column_numbers", "chk_row_numbers",
                                        "chk_single_number"};

// The rule's index within its target, or -1 when the target does not judge it.
template <std::size_t Count>
int index_in(const char* const (&names)[Count], const std::string& checker)
{
    const auto found = std::find(std::begin(names), std::end(names), checker);
    return found == std::end(names) ? -1 : static_cast<int>(found - std::begin(names));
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
    for (const checker_model::checker_cases& table : checker_model::edge_case_tables()) {
        const int text_index = index_in(text_rules, table.checker);
        const int number_index = index_in(number_rules, table.checker);
        const fs::path folder = corpus / (text_index >= 0 ? "text" : "numbers");
        const auto rule = static_cast<std::size_t>(text_index >= 0 ? text_index : number_index);
        int case_number = 0;
        for (const checker_model::edge_case& each : table.cases) {
            for (const auto& layout : layouts) {
                const std::string name = table.checker + "-" + std::to_string(case_number++);
                write_seed(folder, name, fuzz_input::encode(rule, layout[0], layout[1], each.player, each.answer));
            }
            // The player's output against an unedited copy of itself.
            const std::string name = table.checker + "-" + std::to_string(case_number++);
            write_seed(folder, name, fuzz_input::encode(rule | 0x80U, 8, 0, each.player, ""));
        }
    }
    return 0;
}
