#include "judges/frontends.hpp"

#include "written_files/written_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// testlib's exit statuses, chosen by the macros that testlib's own checkers are compiled with, so
// that a judge which builds its checkers with, say, -DEJUDGE gets its own statuses from these too:
// EJUDGE and CONTESTER pick those judges' sets, and each status may be set alone. The build passes
// the one that CHECKERS_TESTLIB_EXIT_CODES names.
#ifndef OK_EXIT_CODE
#ifdef CONTESTER
#define OK_EXIT_CODE 0xAC
#else
#define OK_EXIT_CODE 0
#endif
#endif
#ifndef WA_EXIT_CODE
#if defined(EJUDGE)
#define WA_EXIT_CODE 5
#elif defined(CONTESTER)
#define WA_EXIT_CODE 0xAB
#else
#define WA_EXIT_CODE 1
#endif
#endif
#ifndef PE_EXIT_CODE
#if defined(EJUDGE)
#define PE_EXIT_CODE 4
#elif defined(CONTESTER)
#define PE_EXIT_CODE 0xAA
#else
#define PE_EXIT_CODE 2
#endif
#endif
#ifndef FAIL_EXIT_CODE
#if defined(EJUDGE)
#define FAIL_EXIT_CODE 6
#elif defined(CONTESTER)
#define FAIL_EXIT_CODE 0xA3
#else
#define FAIL_EXIT_CODE 3
#endif
#endif

namespace {

// Tells the judge's operator on standard error; false when that could not be written.
bool tell_operator(const std::string& line)
{
    return write_whole(STDERR_FILENO, line + "\n") == 0;
}

std::string reason_not_opened(const opened_for_writing& opened)
{
    return opened.refusal != nullptr ? opened.refusal : std::strerror(opened.error);
}

// The files that a message or report file must not be: the named inputs that exist, and standard
// input where the player's output is read from it.
std::vector<file_identity> input_identities(std::initializer_list<const char*> paths, bool standard_input)
{
    std::vector<file_identity> inputs;
    for (const char* const path : paths) {
        if (const std::optional<file_identity> input = identity_of_path(path)) {
            inputs.push_back(*input);
        }
    }
    if (const std::optional<file_identity> input = identity_of_descriptor(STDIN_FILENO); standard_input && input) {
        inputs.push_back(*input);
    }
    return inputs;
}

// A file that a convention writes, opened before the check, or why it cannot be.
struct message_file {
    int fd = -1;
    std::string failure{};
};

message_file open_message_file(int directory_fd, const char* path, const std::string& shown_path,
                               const std::vector<file_identity>& inputs)
{
    const opened_for_writing opened = open_written_file(directory_fd, path, {.inputs = inputs});
    if (opened.fd < 0) {
        return {.failure = "Can not write " + shown_path + ": " + reason_not_opened(opened)};
    }
    return {.fd = opened.fd};
}

// judgemessage.txt, created in the feedback directory that was opened as one, so that nothing
// between the check of the directory and the file's creation can send it elsewhere.
message_file open_judge_message(const char* feedback_dir, const std::vector<file_identity>& inputs)
{
    const int directory = ::open(feedback_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return {.failure =
                    "Can not open the feedback directory '" + std::string(feedback_dir) + "': " + std::strerror(errno)};
    }
    message_file message =
        open_message_file(directory, "judgemessage.txt", std::string(feedback_dir) + "/judgemessage.txt", inputs);
    ::close(directory);
    return message;
}

// testlib's command line: --testset NAME and --group NAME anywhere, then
// <input> <output> <answer> [<report_file> [-appes]].
struct testlib_call {
    const char* input = nullptr;
    const char* output = nullptr;
    const char* answer = nullptr;
    const char* report = nullptr;
    bool appes = false;
    std::string refusal{}; // why the command line is refused
};

testlib_call parse_testlib_call(int argc, char** argv, const std::string& usage)
{
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word != "--testset" && word != "--group") {
            files.push_back(argv[i]);
            continue;
        }
        // As in testlib, a group may be empty and a test set may not.
        if (i + 1 == argc || (word == "--testset" && *argv[i + 1] == '\0')) {
            return {.refusal = "Expected a name after " + std::string(word) + ". " + usage};
        }
        ++i;
    }
    if (files.size() < 3 || files.size() > 5) {
        return {.refusal = usage};
    }
    testlib_call call{.input = files[0], .output = files[1], .answer = files[2]};
#ifndef EJUDGE
    // testlib's checkers built for ejudge take no report file and ignore what follows the answer.
    if (files.size() == 5 && std::string_view(files[4]) != "-appes" && std::string_view(files[4]) != "-APPES") {
        return {.refusal = usage};
    }
    call.report = files.size() >= 4 ? files[3] : nullptr;
    call.appes = files.size() == 5;
#endif
    return call;
}

// The text as testlib's XML result holds it: markup characters as entities, control bytes as '.'.
std::string xml_text(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char byte : text) {
        switch (byte) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += static_cast<unsigned char>(byte) < 0x20 ? '.' : byte;
        }
    }
    return escaped;
}

// What testlib's checkers write into the report file: the message alone, or with -appes the XML
// result. Its encoding is UTF-8 (one of those testlib can declare), which the message is in.
std::string testlib_report(const check_report& report, bool appes)
{
    if (!appes) {
        return report.message;
    }
    const char* const outcome = report.result == judgement::accepted             ? "accepted"
                                : report.result == judgement::wrong_answer       ? "wrong-answer"
                                : report.result == judgement::presentation_error ? "presentation-error"
                                                                                 : "fail";
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?><result outcome = ")") + outcome + "\">" +
           xml_text(report.message) + "</result>\n";
}

int testlib_status(judgement result)
{
    switch (result) {
    case judgement::accepted:
        return OK_EXIT_CODE;
    case judgement::wrong_answer:
        return WA_EXIT_CODE;
    case judgement::presentation_error:
        return PE_EXIT_CODE;
    case judgement::failed:
        break;
    }
    return FAIL_EXIT_CODE;
}

// CMS refuses a manager's message that holds a character from U+007F to U+00BF and then fails
// the whole evaluation. The report already writes the control characters among them as \xHH;
// the rest (U+00A0 to U+00BF, two bytes each) are written so too.
std::string cms_admin_text(std::string_view line)
{
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const std::size_t next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0U;
        if (byte == 0xC2 && next >= 0xA0 && next <= 0xBF) {
            text += "\\xC2\\x";
            text += hex_digits[next >> 4];
            text += hex_digits[next & 0xF];
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

} // namespace

std::string no_validator_arguments(std::span<char* const> arguments)
{
    return arguments.empty()
               ? std::string()
               : "Unknown argument '" + std::string(arguments.front()) + "' after the feedback directory.";
}

int run_icpc_validator(int argc, char** argv, const rule_info& rule, rule_comparison compare,
                       validator_argument_parser parse_arguments)
{
    constexpr int accepted = 42;
    constexpr int wrong_answer = 43;
    constexpr int judge_error = 1;
    const int closed = start_front_end();
    const std::string usage =
        "Usage: " + program_name(rule, "_icpc") + " <input> <answer> <feedback_dir> [arguments] < output";
    if (argc < 4) {
        tell_operator("FAIL " + usage);
        return judge_error;
    }
    const message_file message = open_judge_message(argv[3], input_identities({argv[1], argv[2]}, true));
    if (message.fd < 0) {
        tell_operator("FAIL " + message.failure);
        return judge_error;
    }
    // DOMjudge appends the validator's standard error to judgemessage.txt, so a line written to
    // both would be shown twice: it goes to standard error only when the file cannot hold it.
    const std::string refusal = parse_arguments({argv + 4, argv + argc});
    const check_report report = !refusal.empty() ? failed_check(refusal + " " + usage)
                                : descriptor_was_closed(closed, STDIN_FILENO)
                                    ? closed_standard_input()
                                    : judge_check(rule, compare, nullptr, argv[2]);
    if (const int error = write_and_close(message.fd, jury_line(report) + "\n"); error != 0) {
        tell_operator("FAIL Can not write " + std::string(argv[3]) + "/judgemessage.txt: " + std::strerror(error));
        return judge_error;
    }
    return report.result == judgement::accepted       ? accepted
           : report.result == judgement::wrong_answer ? wrong_answer
                                                      : judge_error;
}

int run_testlib_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare)
{
    start_front_end();
    const testlib_call call =
        parse_testlib_call(argc, argv,
                           "Usage: " + program_name(rule, "_testlib") +
                               " [--testset NAME] [--group NAME] <input> <output> <answer> [<report_file> [-appes]]");
    if (!call.refusal.empty()) {
        tell_operator("FAIL " + call.refusal);
        return FAIL_EXIT_CODE;
    }
    std::optional<message_file> report_file;
    if (call.report != nullptr) {
        report_file = open_message_file(AT_FDCWD, call.report, call.report,
                                        input_identities({call.input, call.output, call.answer}, false));
        if (report_file->fd < 0) {
            tell_operator("FAIL " + report_file->failure);
            return FAIL_EXIT_CODE;
        }
    }
    check_report report = judge_check(rule, compare, call.output, call.answer);
    if (report.player_output_missing) {
        // testlib blames the contestant for an output file that is not there.
        report.result = judgement::presentation_error;
    }
    if (report_file) {
        if (const int error = write_and_close(report_file->fd, testlib_report(report, call.appes)); error != 0) {
            tell_operator("FAIL Can not write " + std::string(call.report) + ": " + std::strerror(error));
            return FAIL_EXIT_CODE;
        }
    }
    // The status is the verdict, and the report file holds it when one is named: a line that
    // standard error does not take changes neither.
    tell_operator(jury_line(report));
    return testlib_status(report.result);
}

int run_cms_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare)
{
    constexpr int checked = 0;
    constexpr int failed = 1;
    const int closed = start_front_end();
    // CMS's task type for tasks that are both batch and output-only adds which of the two it runs.
    const bool known_arguments =
        argc == 4 || (argc == 5 && (std::string_view(argv[4]) == "batch" || std::string_view(argv[4]) == "outputonly"));
    if (!known_arguments) {
        tell_operator("FAIL Usage: " + program_name(rule, "_cms") +
                      " <input> <correct_output> <contestant_output> [batch|outputonly]");
        return failed;
    }
    // CMS reads the outcome from standard output and the contestant's message from standard
    // error: one that was closed would take the verdict nowhere.
    if (descriptor_was_closed(closed, STDOUT_FILENO) || descriptor_was_closed(closed, STDERR_FILENO)) {
        tell_operator("FAIL Can not write the outcome: standard output or error is closed");
        return failed;
    }
    const check_report report = judge_check(rule, compare, argv[3], argv[2]);
    if (report.result == judgement::failed) {
        tell_operator(jury_line(report));
        return failed;
    }
    const bool accepted = report.result == judgement::accepted;
    if (const int error = write_whole(STDOUT_FILENO, accepted ? "1.0\n" : "0.0\n"); error != 0) {
        tell_operator(std::string("FAIL Can not write the outcome: ") + std::strerror(error));
        return failed;
    }
    // CMS 1.5 reads only the first line; later versions read each further line, and take one
    // that begins with ADMIN_MESSAGE: as the message for the administrators.
    if (!tell_operator((accepted ? "translate:success\nADMIN_MESSAGE: " : "translate:wrong\nADMIN_MESSAGE: ") +
                       cms_admin_text(jury_line(report)))) {
        return failed;
    }
    return checked;
}
