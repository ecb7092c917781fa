// Plain fgetc baseline of chk_line_verbatim: the exact reading rule.
#include "baseline_text.hpp"

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    return exit_status_for(text_is_right(files, [](signed char) { return true; }));
}
