// Plain fscanf baseline of chk_single_number: the first numbers must be equal, and the
// second reads on both sides must give the same conversion result.
#include "baseline_numbers.hpp"

int main(int argc, char** argv)
{
    const baseline_files files = open_baseline_files(argc, argv);
    int player_value = -1;
    int answer_value = -1;
    read_number(files.player, player_value);
    read_number(files.answer, answer_value);
    if (player_value != answer_value) {
        return exit_status_for(false);
    }
    const int player_result = read_number(files.player, player_value);
    const int answer_result = read_number(files.answer, answer_value);
    return exit_status_for(player_result == answer_result);
}
