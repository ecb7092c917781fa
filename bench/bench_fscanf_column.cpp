// Plain fscanf baseline of chk_column_numbers.
#include "baseline_numbers.hpp"

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    // A side with no number left counts as -1, so "5" matches "5 -1".
    return exit_status_for(
        sequence_is_right(files, sequence_rule{.reset_values_each_step = true, .compare_results = false}));
}
