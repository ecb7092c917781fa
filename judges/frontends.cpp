#include "judges/frontends.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Writes `text` as the file at `path`, created or emptied; returns why that failed, or "".
std::string write_file(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "Can not write " + path + ": " + std::strerror(errno);
    }
    const bool written = write_all(fd, text);
    const int write_error = errno;
    if (::close(fd) != 0 || !written) {
        return "Can not write " + path + ": " + std::strerror(written ? errno : write_error);
    }
    return {};
}

void tell_operator(const std::string& line)
{
    write_all(STDERR_FILENO, line + "\n");
}

} // namespace

int run_icpc_validator(int argc, char** argv, const rule_info& rule, rule_comparison compare)
{
    constexpr int accepted = 42;
    constexpr int wrong_answer = 43;
    constexpr int judge_error = 1;
    const bool standard_input_open = guard_standard_descriptors();
    if (argc < 4) {
        tell_operator("FAIL Usage: " + program_name(rule, "_icpc") +
                      " <input> <answer> <feedback_dir> [arguments] < output");
        return judge_error;
    }
    const check_report report =
        standard_input_open ? judge_check(rule, compare, nullptr, argv[2]) : closed_standard_input();
    const std::string message_path = std::string(argv[3]) + "/judgemessage.txt";
    const std::string line = jury_line(report);
    const std::string write_failure = write_file(message_path, line + "\n");
    if (report.result == judgement::failed || !write_failure.empty()) {
        tell_operator(report.result == judgement::failed ? line : "FAIL " + write_failure);
        return judge_error;
    }
    return report.result == judgement::accepted ? accepted : wrong_answer;
}

int run_testlib_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare)
{
    constexpr int ok = 0;
    constexpr int wrong_answer = 1;
    constexpr int fail = 3;
    guard_standard_descriptors();
    if (argc != 4 && argc != 5) {
        tell_operator("FAIL Usage: " + program_name(rule, "_testlib") + " <input> <output> <answer> [<report_file>]");
        return fail;
    }
    const check_report report = judge_check(rule, compare, argv[2], argv[3]);
    const std::string line = jury_line(report);
    tell_operator(line);
    if (argc == 5) {
        if (const std::string write_failure = write_file(argv[4], line + "\n"); !write_failure.empty()) {
            tell_operator("FAIL " + write_failure);
            return fail;
        }
    }
    return report.result == judgement::accepted ? ok : report.result == judgement::wrong_answer ? wrong_answer : fail;
}

int run_cms_checker(int argc, char** argv, const rule_info& rule, rule_comparison compare)
{
    constexpr int checked = 0;
    constexpr int failed = 1;
    guard_standard_descriptors();
    if (argc != 4) {
        tell_operator("FAIL Usage: " + program_name(rule, "_cms") + " <input> <correct_output> <contestant_output>");
        return failed;
    }
    const check_report report = judge_check(rule, compare, argv[3], argv[2]);
    if (report.result == judgement::failed) {
        tell_operator(jury_line(report));
        return failed;
    }
    const bool accepted = report.result == judgement::accepted;
    if (!write_all(STDOUT_FILENO, accepted ? "1.0\n" : "0.0\n")) {
        tell_operator(std::string("FAIL Can not write the score: ") + std::strerror(errno));
        return failed;
    }
    tell_operator((accepted ? "translate:success\n" : "translate:wrong\n") + jury_line(report));
    return checked;
}
