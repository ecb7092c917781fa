// Plain fgetc baseline of chk_page_visible: the visible reading rule, classified by isprint
// and isspace. The byte goes to them as unsigned char, which gives the same classes in the
// "C" locale and keeps the calls defined for bytes 0x80-0xFF.
#include "baseline_text.hpp"

#include <cctype>

namespace {

bool accepts_visible(signed char value)
{
    const int byte = static_cast<unsigned char>(value);
    if (value == '\n') {
        return false;
    }
    if (!std::isprint(byte)) {
        return false;
    }
    if (std::isspace(byte)) {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    return exit_status_for(text_is_right(files, accepts_visible));
}
