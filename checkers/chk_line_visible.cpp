/*
 * Runs the frame's steps, then one text comparison loop over both streams.
 */
#include "frame/frame.hpp"
#include "text/comparison.hpp"

int main(int argc, char** argv)
{
    run_frame_steps(argc, argv);
    run_comparison_loop<visible_or_newline_reading_rule>(*fpout, *fpans);
}
