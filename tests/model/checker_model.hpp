#pragma once

// A plain model of the eight checkers' rules, for tests only: one byte at a time, the way the
// rules are stated, with no buffering, no fast path and no shortcut. The real comparison code
// is judged against it, so it shares none of that code. Each rule gives the outcome that the
// real code returns: the verdict, the step that decided it and what each side held there.

#include "core/outcome.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace checker_model {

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
    [[nodiscard]] std::size_t size() const { return data_.size(); }

private:
    const std::string& data_;
    std::size_t position_ = 0;
    bool end_of_file_ = false;
};

// Where a side that has met the end of its data stands.
inline side_place end_of(const byte_stream& side)
{
    return {side.size(), held_kind::ended};
}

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

// What one comparison step took from a side: the character as compared, with the end of the
// data and the bytes 0x80-0xFF folded to a newline, and where it came from.
struct accepted_character {
    signed char character;
    side_place place;
};

// One side's reading rule: while the indicator is clear, read a byte into the current
// character (low 8 bits, signed), and stop when the acceptance test takes it.
template <class AcceptanceTest>
accepted_character apply_reading_rule(byte_stream& side, AcceptanceTest accepts)
{
    signed char current = '\n';
    while (!side.end_of_file()) {
        current = static_cast<signed char>(side.get());
        if (accepts(current)) {
            break;
        }
    }
    // The loop stops on an accepted byte or at the end, which sets the indicator.
    if (side.end_of_file()) {
        return {'\n', end_of(side)};
    }
    const std::uint64_t offset = side.position() - 1;
    if (current < 0 || current == '\n') {
        return {'\n', {offset, held_kind::line_end}};
    }
    return {current, {offset, held_kind::character}};
}

template <class AcceptanceTest>
comparison_outcome run_comparison_loop(const std::string& player_output, const std::string& standard_answer,
                                       AcceptanceTest accepts)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    for (std::uint64_t step = 1;; ++step) {
        const accepted_character from_player = apply_reading_rule(player, accepts);
        const accepted_character from_answer = apply_reading_rule(answer, accepts);
        if (from_player.character != from_answer.character) {
            return {verdict::differs, step, from_player.place, from_answer.place};
        }
        if (from_player.character == '\n') {
            return {verdict::right, step, from_player.place, from_answer.place};
        }
    }
}

inline comparison_outcome line_verbatim(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char) { return true; });
}

inline comparison_outcome page_verbatim(const std::string& player_output, const std::string& standard_answer)
{
    return run_comparison_loop(player_output, standard_answer, [](signed char value) { return value != '\n'; });
}

inline comparison_outcome page_visible(const std::string& player_output, const std::string& standard_answer)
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

inline comparison_outcome line_visible(const std::string& player_output, const std::string& standard_answer)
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

// What one "%d" conversion gave: its result, and where the side stood for it: the number's
// first byte (1), the first byte after the white space (0), or the end of the data (-1).
struct conversion {
    int result;
    side_place place;
};

// One "%d" conversion: result 1 and stores the number, or 0 / -1 and stores nothing.
inline conversion read_number(byte_stream& side, exact_value& value)
{
    int byte = side.get();
    while (is_c_space(byte)) {
        byte = side.get();
    }
    if (byte == -1) {
        return {-1, end_of(side)};
    }
    const std::uint64_t first_byte = side.position() - 1;
    const bool negative = byte == '-';
    if (byte == '+' || byte == '-') {
        byte = side.get();
        if (byte == -1) {
            return {0, {first_byte, held_kind::not_a_number}};
        }
    }
    if (!is_c_digit(byte)) {
        side.unget();
        return {0, {first_byte, held_kind::not_a_number}};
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
    return {1, {first_byte, held_kind::number}};
}

enum class sequence_kind { grid, column, row };

// How far a side has got; a step that changes this on neither side has moved nothing.
struct stream_place {
    std::size_t position;
    bool end_of_file;

    bool operator==(const stream_place&) const = default;
};

inline stream_place place_of(const byte_stream& side)
{
    return {side.position(), side.end_of_file()};
}

inline comparison_outcome number_sequences(sequence_kind kind, const std::string& player_output,
                                           const std::string& standard_answer)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    exact_value player_value = sentinel_value;
    exact_value answer_value = sentinel_value;
    for (std::uint64_t step = 1;; ++step) {
        const stream_place player_before = place_of(player);
        const stream_place answer_before = place_of(answer);
        if (kind != sequence_kind::row) {
            player_value = sentinel_value;
            answer_value = sentinel_value;
        }
        const conversion from_player = read_number(player, player_value);
        const conversion from_answer = read_number(answer, answer_value);
        const auto decided = [&](verdict result) {
            return comparison_outcome{result, step, from_player.place, from_answer.place};
        };
        if (kind == sequence_kind::grid && from_player.result != from_answer.result && from_player.result != -1) {
            return decided(verdict::differs);
        }
        if (player_value != answer_value) {
            return decided(verdict::differs);
        }
        if (player.end_of_file() && answer.end_of_file()) {
            return decided(verdict::right);
        }
        // A step that moved neither side would repeat for ever: both stand at text that is
        // not a number (right), or one does and the other has ended (differs).
        if (place_of(player) == player_before && place_of(answer) == answer_before) {
            return decided(from_player.result == 0 && from_answer.result == 0 ? verdict::right : verdict::differs);
        }
    }
}

inline comparison_outcome grid_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::grid, player_output, standard_answer);
}

inline comparison_outcome column_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::column, player_output, standard_answer);
}

inline comparison_outcome row_numbers(const std::string& player_output, const std::string& standard_answer)
{
    return number_sequences(sequence_kind::row, player_output, standard_answer);
}

inline comparison_outcome single_number(const std::string& player_output, const std::string& standard_answer)
{
    byte_stream player(player_output);
    byte_stream answer(standard_answer);
    exact_value player_value = sentinel_value;
    exact_value answer_value = sentinel_value;
    const conversion first_of_player = read_number(player, player_value);
    const conversion first_of_answer = read_number(answer, answer_value);
    if (player_value != answer_value) {
        return {verdict::differs, 1, first_of_player.place, first_of_answer.place};
    }
    const conversion second_of_player = read_number(player, player_value);
    const conversion second_of_answer = read_number(answer, answer_value);
    const verdict result = second_of_player.result == second_of_answer.result ? verdict::right : verdict::differs;
    return {result, 2, second_of_player.place, second_of_answer.place};
}

} // namespace checker_model
