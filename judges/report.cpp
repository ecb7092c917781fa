#include "judges/report.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Bytes of data an excerpt or a number shows at most.
constexpr std::size_t shown_length = 40;
// A 4-byte sequence that starts just before the cut must be seen whole to know where to cut.
static_assert(excerpt_reach >= shown_length + 3);

std::string decimal(std::uint64_t value)
{
    std::array<char, 20> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), result.ptr};
}

// The well-formed UTF-8 sequences of two to four bytes, by their lead bytes: the second byte's
// range is narrowed where the lead alone would allow overlong forms, surrogates or code points
// past U+10FFFF; every later byte is a continuation byte 0x80-0xBF.
struct sequence_form {
    unsigned char lead_first;
    unsigned char lead_last;
    std::size_t length;
    unsigned char second_first;
    unsigned char second_last;
};

constexpr std::array<sequence_form, 8> sequence_forms{{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

constexpr bool in_range(unsigned char byte, unsigned char first, unsigned char last)
{
    return byte >= first && byte <= last;
}

bool matches(const sequence_form& form, std::string_view bytes)
{
    if (bytes.size() < form.length ||
        !in_range(static_cast<unsigned char>(bytes[1]), form.second_first, form.second_last)) {
        return false;
    }
    return std::all_of(bytes.begin() + 2, bytes.begin() + static_cast<std::ptrdiff_t>(form.length),
                       [](char c) { return in_range(static_cast<unsigned char>(c), 0x80, 0xBF); });
}

// Bytes of the unit that `bytes` begins with, shown together: a well-formed UTF-8 sequence, or
// one byte.
std::size_t unit_length(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes.front());
    for (const sequence_form& form : sequence_forms) {
        if (in_range(lead, form.lead_first, form.lead_last)) {
            return matches(form, bytes) ? form.length : 1;
        }
    }
    return 1;
}

// The code point of a well-formed sequence of two to four bytes.
char32_t code_point(std::string_view sequence)
{
    constexpr unsigned lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(sequence[0]) & lead_bits[sequence.size()];
    for (const char c : sequence.substr(1)) {
        point = point << 6U | (static_cast<unsigned char>(c) & 0x3FU);
    }
    return point;
}

// Characters that a terminal or a page acts on instead of showing: the C1 controls (CSI among
// them), the line and paragraph separators and the marks and overrides of writing direction,
// with which an output could make a message read otherwise than it is.
bool acts_instead_of_showing(char32_t point)
{
    return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 || point == 0x200E ||
           point == 0x200F || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void append_escaped_byte(std::string& text, unsigned char byte)
{
    constexpr std::string_view hex_digits = "0123456789ABCDEF";
    switch (byte) {
    case '\\':
    case '\'':
        text += '\\';
        text += static_cast<char>(byte);
        return;
    case '\n':
        text += "\\n";
        return;
    case '\r':
        text += "\\r";
        return;
    case '\t':
        text += "\\t";
        return;
    default:
        break;
    }
    if (byte >= 0x20 && byte < 0x7F) {
        text += static_cast<char>(byte);
        return;
    }
    text += "\\x";
    text += hex_digits[byte >> 4U];
    text += hex_digits[byte & 0xFU];
}

bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The number's text: a sign as its first byte, then digits, shown up to shown_length bytes.
std::string quoted_number(std::string_view bytes)
{
    const std::string_view reach = bytes.substr(0, shown_length + 1);
    std::size_t length = !reach.empty() && (reach.front() == '+' || reach.front() == '-') ? 1 : 0;
    while (length < reach.size() && is_decimal_digit(reach[length])) {
        ++length;
    }
    std::string text = "'";
    text += reach.substr(0, std::min(length, shown_length));
    if (length > shown_length) {
        text += "...";
    }
    text += '\'';
    return text;
}

bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What a side of a token rule held: its token up to the white space after it, or its run of
// white space, escaped whole (it is all control bytes but the spaces).
std::string token_held_text(const located_place& side)
{
    const std::string_view bytes = side.bytes;
    const auto length = static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(),
                     [&](char c) { return is_white_space(c) == (side.place.held == held_kind::token); }) -
        bytes.begin());
    if (side.place.held == held_kind::token) {
        return quoted_excerpt(bytes.substr(0, length));
    }
    std::string text = "'";
    text += escaped(bytes.substr(0, std::min(length, shown_length)));
    text += length > shown_length ? "...'" : "'";
    return text;
}

std::string held_text(const located_place& side)
{
    const std::string_view bytes = side.bytes;
    switch (side.place.held) {
    case held_kind::number:
        return quoted_number(bytes);
    case held_kind::character:
        return quoted_excerpt(bytes);
    case held_kind::line_end:
        return bytes.starts_with('\n') ? "end of line" : quoted_excerpt(bytes) + " (taken as a line end)";
    case held_kind::not_a_number:
        return "text that is not a number " + quoted_excerpt(bytes);
    case held_kind::token:
    case held_kind::white_space:
        return token_held_text(side);
    case held_kind::ended:
        break;
    }
    return "end of file";
}

std::string located_text(const located_place& side, std::string_view file)
{
    std::string text = held_text(side);
    text += " (";
    text += file;
    text += " line ";
    text += decimal(side.line);
    text += ", column ";
    text += decimal(side.column);
    text += ')';
    return text;
}

std::string counted(std::uint64_t count, std::string_view unit)
{
    std::string text = decimal(count);
    text += ' ';
    text += unit;
    if (count != 1) {
        text += 's';
    }
    return text;
}

difference_words token_program_words = nullptr;

// A token rule's difference: in a pair of tokens, in their count, or in the white space before a
// token (or after the last ones), where a side with no white space there shows what follows.
std::string token_difference_text(const comparison_outcome& outcome, const located_place& player,
                                  const located_place& answer)
{
    const bool spacing = player.place.held == held_kind::white_space || answer.place.held == held_kind::white_space;
    const auto shown = [&](const located_place& side) {
        if (spacing && side.place.held == held_kind::token) {
            located_place none = side;
            none.place.held = held_kind::white_space;
            none.bytes.clear();
            return none;
        }
        return side;
    };
    std::string text = spacing ? "white space differs before the " + ordinal(outcome.step) + " token"
                               : ordinal(outcome.step) + " tokens differ";
    text += " - expected: ";
    text += located_text(shown(answer), "answer");
    text += ", found: ";
    text += located_text(shown(player), "output");
    if (token_program_words != nullptr && !spacing) {
        if (const std::string words = token_program_words(outcome); !words.empty()) {
            text += "; ";
            text += words;
        }
    }
    return text;
}

// The last numbers may be read in the step that meets the end, so that step counts when it read one.
std::string right_text(rule_family family, const comparison_outcome& outcome)
{
    if (family != rule_family::number) {
        return counted(outcome.step - 1, family == rule_family::text ? "character" : "token");
    }
    const bool read_a_number = outcome.player.held == held_kind::number || outcome.answer.held == held_kind::number;
    return counted(read_a_number ? outcome.step : outcome.step - 1, "number");
}

std::string wrong_text(rule_family family, const comparison_outcome& outcome, const located_place& player,
                       const located_place& answer)
{
    std::string text = ordinal(outcome.step);
    text += family == rule_family::text ? " characters" : " numbers";
    text += " differ - expected: ";
    text += located_text(answer, "answer");
    text += ", found: ";
    text += located_text(player, "output");
    return text;
}

} // namespace

std::string ordinal(std::uint64_t count)
{
    std::string text = decimal(count);
    const std::uint64_t last_two = count % 100;
    if (last_two >= 11 && last_two <= 13) {
        return text + "th";
    }
    switch (count % 10) {
    case 1:
        return text + "st";
    case 2:
        return text + "nd";
    case 3:
        return text + "rd";
    default:
        return text + "th";
    }
}

std::string escaped(std::string_view bytes)
{
    std::string text;
    while (!bytes.empty()) {
        const std::size_t length = unit_length(bytes);
        const std::string_view unit = bytes.substr(0, length);
        if (length > 1 && !acts_instead_of_showing(code_point(unit))) {
            text += unit;
        } else {
            for (const char c : unit) {
                append_escaped_byte(text, static_cast<unsigned char>(c));
            }
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string quoted_excerpt(std::string_view bytes)
{
    const std::string_view reach = bytes.substr(0, excerpt_reach);
    const std::string_view line = reach.substr(0, reach.find('\n'));
    std::size_t cut = 0;
    while (cut < line.size()) {
        const std::size_t length = unit_length(line.substr(cut));
        if (cut + length > shown_length) {
            break;
        }
        cut += length;
    }
    std::string text = "'";
    text += escaped(line.substr(0, cut));
    if (cut < line.size()) {
        text += "...";
    }
    text += '\'';
    return text;
}

void set_token_difference_words(difference_words words)
{
    token_program_words = words;
}

std::string describe_outcome(rule_family family, const comparison_outcome& outcome, const located_place& player,
                             const located_place& answer)
{
    if (outcome.result == verdict::right) {
        return right_text(family, outcome);
    }
    if (family == rule_family::token) {
        return token_difference_text(outcome, player, answer);
    }
    return wrong_text(family, outcome, player, answer);
}
