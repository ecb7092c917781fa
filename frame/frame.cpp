#include "frame.hpp"

#include "input/standard_descriptors.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* fpeval = nullptr;
input_stream* fpout = nullptr;
input_stream* fpans = nullptr;

namespace {

constexpr char usage_text[] = "Usage: quarn_e <in> <out> <ans>\n";

const char* open_record_path = nullptr;

struct opened_input {
    fd_source source;
    input_stream stream;

    explicit opened_input(int fd) : source(fd), stream(source) {}
};

std::optional<opened_input> player_output;
std::optional<opened_input> standard_answer;

// The record's path is shared with the contestant's program, which may have left anything there:
// it is opened without following a link or waiting for a FIFO's reader, and emptied only once it
// proves to be a regular file of this user's with no other name. Returns null otherwise.
std::FILE* open_record(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    const bool own_regular_file =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid();
    std::FILE* record = own_regular_file && ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "w") : nullptr;
    if (record == nullptr) {
        ::close(fd);
    }
    return record;
}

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
    fpeval = open_record(record_path);
    if (fpeval == nullptr) {
        std::fprintf(stderr, "Can not open %s!\n", record_path);
        output("Can not open eval record file!", 0);
    }
    open_record_path = record_path;
    fpout = open_input(player_output_path, player_output, "Can not open player's output file!");
    fpans = open_input(standard_answer_path, standard_answer, "Can not open standard answer!");
}

void output(const char* message, int score)
{
    if (fpeval != nullptr) {
        const bool written = std::fprintf(fpeval, "%s\n%d\n", message, score) >= 0;
        const bool closed = std::fclose(fpeval) == 0;
        fpeval = nullptr;
        if (!written || !closed) {
            std::fprintf(stderr, "Can not write %s!\n", open_record_path);
            std::exit(0);
        }
    }
    std::exit(score != 0 ? 1 : 0);
}

void run_frame_steps(int argc, char** argv)
{
    // Without /dev/null the files cannot be kept off closed standard descriptors, and the check
    // ends at once.
    if (fill_closed_standard_descriptors() < 0) {
        std::exit(0);
    }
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

int run_record_contract(int argc, char** argv, const rule_info& rule,
                        comparison_outcome (*compare)(input_stream& player, input_stream& answer))
{
    run_frame_steps(argc, argv);
    report_verdict(rule.family, compare(*fpout, *fpans).result);
}
