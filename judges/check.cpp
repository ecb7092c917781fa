/*
 * Makes one check of two inputs: opens them, runs the rule's comparison over their streams and
 * turns the outcome into a judgement with a message. Each locatable_input holds a descriptor, the
 * source that reads it and an input_file over a static buffer; when the sides differ, locate asks
 * that input_file for the line, the column and the excerpt. The streams show a read error only as
 * an end of the data, so judge_check asks both inputs for a failure after comparing and again
 * after locating. The two buffers are shared by all calls, so checks must not overlap.
 */
#include "judges/check.hpp"

#include "input/input_file.hpp"
#include "input/standard_descriptors.hpp"
#include "judges/report.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The buffers of the one check a program makes.
stream_buffer player_buffer;
stream_buffer answer_buffer;

// What the places of a rule's family may begin with.
place_items items_of(rule_family family)
{
    switch (family) {
    case rule_family::text:
        break;
    case rule_family::number:
        return place_items::numbers;
    case rule_family::token:
        return place_items::tokens;
    }
    return place_items::characters;
}

// An input of a front-end, opened by path or taken from standard input, whose places the report
// can locate again; keeps why it could not be opened, and closes what it opened.
class locatable_input {
public:
    locatable_input(const char* path, stream_buffer& buffer, place_items items)
        : name_(path != nullptr ? path : "standard input"),
          fd_(path != nullptr ? ::open(path, O_RDONLY | O_CLOEXEC) : STDIN_FILENO),
          owned_(path != nullptr),
          open_error_(fd_ < 0 ? errno : 0),
          source_(fd_)
    {
        if (fd_ >= 0) {
            file_ = std::make_unique<input_file>(source_, buffer.bytes, items);
        }
    }
    ~locatable_input()
    {
        // Standard input was not opened here, so it is left open.
        if (owned_ && fd_ >= 0) {
            ::close(fd_);
        }
    }
    locatable_input(const locatable_input&) = delete;
    locatable_input& operator=(const locatable_input&) = delete;

    [[nodiscard]] bool is_open() const { return file_ != nullptr; }
    [[nodiscard]] bool missing() const { return open_error_ == ENOENT; }
    [[nodiscard]] input_file& file() { return *file_; }
    // Why the input cannot be judged, or an empty text when nothing went wrong so far: a read
    // that failed, in the comparison or in reading on for an excerpt, fails the check.
    [[nodiscard]] std::string failure() const
    {
        // An open error comes first: the source then holds descriptor -1 and was never read, so it
        // has no error of its own to tell.
        if (open_error_ != 0) {
            return "Can not open " + name_ + ": " + std::strerror(open_error_);
        }
        if (const int error = source_.read_error(); error != 0) {
            return "Can not read " + name_ + ": " + std::strerror(error);
        }
        return {};
    }

private:
    // The order of these members matters, as they are initialised in it: name_ comes before fd_,
    // so that building the string cannot change errno between the open and open_error_, and
    // source_ comes after the fd_ it is given. file_ is last, so it is destroyed before the source
    // it was built on.
    std::string name_;
    int fd_;
    bool owned_;
    int open_error_;
    fd_source source_;
    std::unique_ptr<input_file> file_;
};

located_place locate(locatable_input& input, const side_place& place)
{
    const text_position position = input.file().position_of(place.offset);
    return {.place = place,
            .line = position.line,
            .column = position.column,
            .bytes = input.file().bytes_at(place.offset, excerpt_reach)};
}

} // namespace

check_report failed_check(std::string message)
{
    return {.result = judgement::failed, .message = std::move(message)};
}

int start_front_end()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return fill_closed_standard_descriptors();
}

check_report closed_standard_input()
{
    return failed_check("Can not read standard input: it is closed");
}

check_report judge_check(const rule_info& rule, rule_comparison compare, const char* player_output_path,
                         const char* standard_answer_path)
{
    locatable_input player(player_output_path, player_buffer, items_of(rule.family));
    if (!player.is_open()) {
        // The answer is not opened in this case. The missing flag is set only for ENOENT; an
        // output that exists but cannot be opened, say for lack of permission, leaves it false.
        check_report report = failed_check(player.failure());
        report.player_output_missing = player.missing();
        return report;
    }
    locatable_input answer(standard_answer_path, answer_buffer, items_of(rule.family));
    if (!answer.is_open()) {
        return failed_check(answer.failure());
    }
    // When both sides have failed, the player's failure is the one told.
    const auto first_failure = [&] {
        std::string failure = player.failure();
        return failure.empty() ? answer.failure() : failure;
    };
    const comparison_outcome outcome = compare(player.file().stream(), answer.file().stream());
    // Asked before the verdict is looked at: a side cut short by a read error may have compared as
    // right or as wrong, and neither result may stand.
    if (std::string failure = first_failure(); !failure.empty()) {
        return failed_check(std::move(failure));
    }
    if (outcome.result == verdict::right) {
        return {.result = judgement::accepted, .message = describe_outcome(rule.family, outcome, {}, {})};
    }
    const located_place player_place = locate(player, outcome.player);
    const located_place answer_place = locate(answer, outcome.answer);
    // Locating may have read further, so a new error can have turned up since the comparison.
    if (std::string failure = first_failure(); !failure.empty()) {
        return failed_check(std::move(failure));
    }
    return {.result = judgement::wrong_answer,
            .message = describe_outcome(rule.family, outcome, player_place, answer_place)};
}

std::string jury_line(const check_report& report)
{
    // The last arm takes judgement::failed, the one value not tested for.
    const char* const prefix = report.result == judgement::accepted             ? "ok "
                               : report.result == judgement::wrong_answer       ? "wrong answer "
                               : report.result == judgement::presentation_error ? "wrong output format "
                                                                                : "FAIL ";
    return prefix + report.message;
}
