#include "frame.hpp"

#include "input/standard_descriptors.hpp"
#include "written_files/written_file.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

int fpeval = -1;
input_stream* fpout = nullptr;
input_stream* fpans = nullptr;

namespace {

constexpr char usage_text[] = "Usage: quarn_e <in> <out> <ans>\n";

const char* open_record_path = nullptr;

// An input of the record contract, read forward once, with the path that names it in a failure.
struct named_input_stream {
    const char* path;
    fd_source source;
    input_stream stream;

    named_input_stream(const char* opened_path, int fd, stream_buffer& buffer)
        : path(opened_path),
          source(fd),
          stream(source, buffer.bytes)
    {
    }
};

stream_buffer player_output_buffer;
stream_buffer standard_answer_buffer;
std::optional<named_input_stream> player_output;
std::optional<named_input_stream> standard_answer;

// The record's path is shared with the contestant's program, which may have left anything there:
// it is written only when it proves to be a regular file of this user's with no other name.
// Returns -1 otherwise.
int open_record(const char* path)
{
    return open_written_file(AT_FDCWD, path, {.own_single_link = true}).fd;
}

// Both lines of the record in one write: a record is a few bytes, and a partial write of a
// regular file means that it could not be written.
bool write_record(int fd, const char* message, int score)
{
    // The message's line break, the score and its line break.
    char tail[std::numeric_limits<int>::digits10 + 4] = {'\n'};
    char* const score_end = std::to_chars(tail + 1, tail + sizeof tail - 1, score).ptr;
    *score_end = '\n';
    const iovec lines[] = {{.iov_base = const_cast<char*>(message), .iov_len = std::strlen(message)},
                           {.iov_base = tail, .iov_len = static_cast<std::size_t>(score_end + 1 - tail)}};
    const std::size_t length = lines[0].iov_len + lines[1].iov_len;
    ssize_t written = 0;
    do {
        written = ::writev(fd, lines, std::size(lines));
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(length);
}

// Opens `path` for reading into `slot`; on failure reports it and ends the run with `verdict`.
input_stream* open_input(const char* path, std::optional<named_input_stream>& slot, stream_buffer& buffer,
                         const char* verdict)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Can not open %s!\n", path);
        output(verdict, 0);
    }
    return &slot.emplace(path, fd, buffer).stream;
}

// A side whose read failed (a directory, a device error) ended early, and a verdict on what was
// read before would judge a partial file: the check fails, naming the side.
void fail_on_read_error(const std::optional<named_input_stream>& input, const char* verdict)
{
    if (input && input->source.read_error() != 0) {
        std::fprintf(stderr, "Can not read %s!\n", input->path);
        output(verdict, 0);
    }
}

} // namespace

void open_files(const char* player_output_path, const char* standard_answer_path, const char* record_path)
{
    fpeval = open_record(record_path);
    if (fpeval < 0) {
        std::fprintf(stderr, "Can not open %s!\n", record_path);
        output("Can not open eval record file!", 0);
    }
    open_record_path = record_path;
    fpout = open_input(player_output_path, player_output, player_output_buffer, "Can not open player's output file!");
    fpans = open_input(standard_answer_path, standard_answer, standard_answer_buffer, "Can not open standard answer!");
}

void output(const char* message, int score)
{
    if (fpeval >= 0) {
        const bool written = write_record(fpeval, message, score);
        const bool closed = ::close(fpeval) == 0;
        fpeval = -1;
        if (!written || !closed) {
            std::fprintf(stderr, "Can not write %s!\n", open_record_path);
            std::_Exit(0);
        }
    }
    // Nothing is left to flush or release (standard error is unbuffered, and the record is closed),
    // so the process ends without running exit handlers.
    std::_Exit(score != 0 ? 1 : 0);
}

void check_read_errors()
{
    fail_on_read_error(player_output, "Can not read player's output file!");
    fail_on_read_error(standard_answer, "Can not read standard answer!");
}

void run_frame_steps(int argc, char** argv)
{
    // A diagnostic written to a closed pipe, or a record written past a file size limit, would
    // otherwise end the process by a signal before the check reports anything: both fail as
    // writes instead, which the steps below report.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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
    const verdict result = compare(*fpout, *fpans).result;
    check_read_errors();
    report_verdict(rule.family, result);
}
