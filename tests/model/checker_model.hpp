#pragma once

// A plain model of the eight checkers' rules, for tests only: one byte at a time, the way the
// rules are stated, with no buffering, no fast path and no shortcut. The real comparison code
// is judged against it, so it shares none of that code.

#include <cstddef>
#include <string>

namespace checker_model {

enum class verdict { right, differs };

// A file as the standard I/O library shows it to a rule: bytes taken one at a time, an
// end-of-file indicator set by the read that meets the end, and one byte of push-back.
class byte_stream {
public:
    explicit byte_stream(const std::string& data) : data_(data) {}

    // The next byte (0-255), or -1 at the end of the data, which also sets the indicator.
    int get()
    {
        if (position_ < data_.size()) {
            return static_cast<unsigned char>(data_[position_++]);
        }
        end_of_file_ = true;
        return -1;
    }

    // Puts back the byte that the last get() returned; never called after -1.
    void unget() { --position_; }

    [[nodiscard]] bool end_of_file() const { return end_of_file_; }
    [[nodiscard]] std::size_t position() const { return position_; }

private:
    const std::string& data_;
    std::size_t position_ = 0;
    bool end_of_file_ = false;
};

// Character classes of the "C" locale, on a byte value (0-255) or a signed character value.
constexpr bool is_c_printable(int value)
{
    return value >= 0x20 && value <= 0x7E;
}

constexpr bool is_c_space(int value)
{
    return value == ' ' || (value >= '\t' && value <= '\r');
}

constexpr bool is_c_digit(int value)
{
    return value >= '0' && value <= '9';
}

// ---- text checkers ----

// One side's reading rule: while the indicator is clear, read a byte into the current
// character (low 8 bits, signed), and stop when the acceptance test takes it.
template <class AcceptanceTest>
signed char apply_reading_rule(byte_stream& side, AcceptanceTest accepts)
{
    signed char current = '\n';
    while (!side.end_of_file()) {
        current = static_cast<signed char>(side.get());
        if (accepts(current)) {
            break;
        }
    }
    return current;
}

template <class AcceptanceTest>
verdict run_comparison_loop(const std::string& player_output, const std::string& standard_answer,
                            AcceptanceTest accepts)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    for (;;) {
        signed char player_character = apply_reading_rule(player, accepts);
        signed char answer_character = apply_reading_rule(answer, accepts);
        if (player_character < 0) {
            player_character = '\n';
        }
        if (answer_character < 0) {
            answer_character = '\n';
        }
        if (player_character != answer_character) {
            return verdict::differs;
        }
        if (player_character == '\n') {
            return verdict::right;
        }
    }
}

inline verdict line_verbatim(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char) { return true; });
}

inline verdict page_verbatim(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char value) { return value != '\n'; });
}

inline verdict page_visible(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char value) {
        if (value == '\n') {
            return false;
        }
        if (!is_c_printable(value)) {
            return false;
        }
        return !is_c_space(value);
    });
}

inline verdict line_visible(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char value) {
        if (is_c_printable(value) && !is_c_space(value)) {
            return true;
        }
        return value == '\n';
    });
}

// ---- number checkers ----

// A number's value held exactly, whatever its length: the digits without leading zeros,
// with a minus sign unless the value is zero.
using exact_value = std::string;

inline const exact_value sentinel_value = "-1";

inline exact_value exact_value_of(bool negative, const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return "0";
    }
    exact_value value = negative ? "-" : "";
    value.append(digits, first);
    return value;
}

// One "%d" conversion: returns 1 and stores the number, or 0 / -1 and stores nothing.
inline int read_number(byte_stream& side, exact_value& value)
{
    int byte = side.get();
    while (is_c_space(byte)) {
        byte = side.get();
    }
    if (byte == -1) {
        return -1;
    }
    const bool negative = byte == '-';
    if (byte == '+' || byte == '-') {
        byte = side.get();
        if (byte == -1) {
            return 0;
        }
    }
    if (!is_c_digit(byte)) {
        side.unget();
        return 0;
    }
    std::string digits;
    while (is_c_digit(byte)) {
        digits.push_back(static_cast<char>(byte));
        byte = side.get();
    }
    if (byte != -1) {
        side.unget();
    }
    value = exact_value_of(negative, digits);
    return 1;
}

enum class sequence_kind { grid, column, row };

struct side_place {
    std::size_t position;
    bool end_of_file;

    bool operator==(const side_place&) const = default;
};

inline side_place place_of(const byte_stream& side)
{
    return {side.position(), side.end_of_file()};
}

inline verdict number_sequences(sequence_kind kind, const std::string& player_output,
                                const std::string& standard_answer)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    exact_value player_value = sentinel_value;
    exact_value answer_value = sentinel_value;
    for (;;) {
        const side_place player_before = place_of(player);
        const side_place answer_before = place_of(answer);
        if (kind != sequence_kind::row) {
            player_value = sentinel_value;
            answer_value = sentinel_value;
        }
        const int player_result = read_number(player, player_value);
        const int answer_result = read_number(answer, answer_value);
        if (kind == sequence_kind::grid && player_result != answer_result && player_result != -1) {
            return verdict::differs;
        }
        if (player_value != answer_value) {
            return verdict::differs;
        }
        if (player.end_of_file() && answer.end_of_file()) {
            return verdict::right;
        }
        // A step that moved neither side would repeat for ever: both stand at text that is
        // not a number (right), or one does and the other has ended (differs).
        if (place_of(player) == player_before && place_of(answer) == answer_before) {
            return player_result == 0 && answer_result == 0 ? verdict::right : verdict::differs;
        }
    }
}

inline verdict grid_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::grid, player_output, standard_answer);
}

inline verdict column_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::column, player_output, standard_answer);
}

inline verdict row_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::row, player_output, standard_answer);
}

inline verdict single_number(const std::string& player_output, const std::string& standard_answer)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    exact_value player_value = sentinel_value;
    exact_value answer_value = sentinel_value;
    read_number(player, player_value);
    read_number(answer, answer_value);
    if (player_value != answer_value) {
        return verdict::differs;
    }
    const int player_result = read_number(player, player_value);
    const int answer_result = read_number(answer, answer_value);
    return player_result == answer_result ? verdict::right : verdict::differs;
}

} // namespace checker_model
