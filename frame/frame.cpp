#include "frame.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <optional>

std::FILE* fpeval = nullptr;
input_stream* fpout = nullptr;
input_stream* fpans = nullptr;

namespace {

constexpr char usage_text[] = "Usage: quarn_e <in> <out> <ans>\n";

struct opened_input {
    fd_source source;
    input_stream stream;

    explicit opened_input(int fd) : source(fd), stream(source) {}
};

std::optional<opened_input> player_output;
std::optional<opened_input> standard_answer;

// Opens `path` for reading into `slot`; on failure reports it and ends the run with `verdict`.
input_stream* open_input(const char* path, std::optional<opened_input>& slot, const char* verdict)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Can not open %s!\n", path);
        output(verdict, 0);
    }
    return &slot.emplace(fd).stream;
}

} // namespace

void open_files(const char* player_output_path, const char* standard_answer_path, const char* record_path)
{
    fpeval = std::fopen(record_path, "w");
    if (fpeval == nullptr) {
        std::fprintf(stderr, "Can not open %s!\n", record_path);
        output("Can not open eval record file!", 0);
    }
    fpout = open_input(player_output_path, player_output, "Can not open player's output file!");
    fpans = open_input(standard_answer_path, standard_answer, "Can not open standard answer!");
}

void output(const char* message, int score)
{
    if (fpeval != nullptr) {
        std::fprintf(fpeval, "%s\n%d\n", message, score);
        std::fclose(fpeval);
    }
    std::exit(score != 0 ? 1 : 0);
}

void run_frame_steps(int argc, char** argv)
{
    if (argc != 4) {
        std::fwrite(usage_text, 1, sizeof usage_text - 1, stderr);
        output("Invalid Call!", 0);
    }
    open_files(argv[2], argv[3], eval_record_path);
}

void report_verdict(rule_family family, verdict result)
{
    const bool text = family == rule_family::text;
    if (result == verdict::right) {
        output(text ? "Right Output!!!" : "Right output!!!", 10);
    }
    output(text ? "Player's string differs with the answer!" : "Player's number differs with the answer!", 0);
}
