// Plain fgetc baseline of chk_page_verbatim: the newline-skipping reading rule.
#include "baseline_text.hpp"

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    return exit_status_for(text_is_right(files, [](signed char value) { return value != '\n'; }));
}
