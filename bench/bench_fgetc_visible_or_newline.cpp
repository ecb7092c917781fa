// Plain fgetc baseline of chk_line_visible: the visible-or-newline reading rule, classified
// by isprint and isspace (the byte passed as unsigned char, as in bench_fgetc_visible).
#include "baseline_text.hpp"

#include <cctype>

namespace {

bool accepts_visible_or_newline(signed char value)
{
    const int byte = static_cast<unsigned char>(value);
    if (std::isprint(byte) && !std::isspace(byte)) {
        return true;
    }
    return value == '\n';
}

} // namespace

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    return exit_status_for(text_is_right(files, accepts_visible_or_newline));
}
