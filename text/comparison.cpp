/*
 * Turns a text verdict into a message and number handed to output.
 */
#include "text/comparison.hpp"

#include "frame/frame.hpp"

void report_text_verdict(text_verdict verdict)
{
    if (verdict == text_verdict::right) {
        output("Right Output!!!", 10);
    }
    output("Player's string differs with the answer!", 0);
}
