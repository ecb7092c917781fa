/*
 * Judges output against answer as number sequences under the grid rule.
 */
#include "frame/frame.hpp"
#include "numbers/number_comparison.hpp"

int main(int argc, char** argv)
{
    run_frame_steps(argc, argv);
    report_number_verdict(compare_number_sequences(sequence_rule::grid, *fpout, *fpans));
}
