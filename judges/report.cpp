#include "judges/report.hpp"

#include "input/input_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>

namespace {

// Bytes of data an excerpt or a number shows at most.
constexpr std::size_t shown_length = 40;
// A 4-byte sequence that starts just before the cut must be seen whole to know where to cut.
static_assert(excerpt_reach >= shown_length + 3);
// An item begun before the buffer is seen as far as one begun in it.
static_assert(excerpt_reach <= input_file::head_bytes);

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

struct code_point_range {
    char32_t first;
    char32_t last;
};

// Characters that a terminal or a page acts on instead of showing, or that show as nothing: the
// C1 controls (CSI among them), the line and paragraph separators, every format character
// (general category Cf: the marks and overrides of writing direction, zero-width spaces and
// joiners, the byte-order mark, tags, ...) and every default-ignorable code point (soft hyphen,
// variation selectors, fillers, and the ranges kept for more of them). With any of them an output
// could make a message read otherwise than it is, or two different excerpts look alike. From
// Unicode 17.0.0 (UnicodeData.txt and DerivedCoreProperties.txt), sorted and merged.
constexpr std::array<code_point_range, 26> unshown_characters{{
    {0x0080, 0x009F},   // C1 controls
    {0x00AD, 0x00AD},   // soft hyphen
    {0x034F, 0x034F},   // combining grapheme joiner
    {0x0600, 0x0605},   // Arabic number signs
    {0x061C, 0x061C},   // Arabic letter mark
    {0x06DD, 0x06DD},   // Arabic end of ayah
    {0x070F, 0x070F},   // Syriac abbreviation mark
    {0x0890, 0x0891},   // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},   // Arabic disputed end of ayah
    {0x115F, 0x1160},   // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},   // Khmer inherent vowels
    {0x180B, 0x180F},   // Mongolian variation selectors and vowel separator
    {0x200B, 0x200F},   // zero-width space, non-joiner, joiner; left-to-right and right-to-left marks
    {0x2028, 0x202E},   // line and paragraph separators; direction embeddings and overrides
    {0x2060, 0x206F},   // word joiner, invisible operators, direction isolates, deprecated format characters
    {0x3164, 0x3164},   // Hangul filler
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFEFF, 0xFEFF},   // zero-width no-break space, the byte-order mark
    {0xFFA0, 0xFFA0},   // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},   // reserved, interlinear annotation
    {0x110BD, 0x110BD}, // Kaithi number sign
    {0x110CD, 0x110CD}, // Kaithi number sign above
    {0x13430, 0x1343F}, // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3}, // shorthand format controls
    {0x1D173, 0x1D17A}, // musical symbol beam, tie, slur and phrase controls
    {0xE0000, 0xE0FFF}, // tags, variation selectors supplement, and their reserved neighbours
}};

// Each range ascending, and apart from the one before it, which the search below relies on.
constexpr bool sorted_apart(std::span<const code_point_range> ranges)
{
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        if (ranges[index].first > ranges[index].last ||
            (index > 0 && ranges[index - 1].last + 1 >= ranges[index].first)) {
            return false;
        }
    }
    return true;
}
static_assert(sorted_apart(unshown_characters));

bool acts_instead_of_showing(char32_t point)
{
    // The first range that starts past the point; the one before it holds the point, if any does.
    const auto* const after =
        std::upper_bound(unshown_characters.begin(), unshown_characters.end(), point,
                         [](char32_t value, const code_point_range& candidate) { return value < candidate.first; });
    if (after == unshown_characters.begin()) {
        return false;
    }
    const code_point_range& before = *(after - 1);
    return point <= before.last;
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

// Bytes that an excerpt starting at a cut shows before the first byte where the two sides differ.
constexpr std::size_t context_before_difference = 16;
static_assert(context_before_difference + 4 <= shown_length);

// Whether the bytes at a place (at most excerpt_reach of them) hold the whole of an item of
// `length` bytes: a byte follows it, or the data ended before the reach.
bool holds_the_end(std::string_view bytes, std::size_t length)
{
    return length < bytes.size() || bytes.size() < excerpt_reach;
}

// The bytes at a place of a number: its sign, its leading zeros, then its other digits.
struct number_text {
    std::size_t significant = 0; // where its first digit that is not a leading zero is, or its end
    std::size_t end = 0;         // just past its last digit
    bool end_seen = false;
};

number_text number_text_of(std::string_view bytes)
{
    bytes = bytes.substr(0, excerpt_reach);
    number_text number;
    std::size_t index = !bytes.empty() && (bytes.front() == '+' || bytes.front() == '-') ? 1 : 0;
    while (index < bytes.size() && bytes[index] == '0') {
        ++index;
    }
    number.significant = index;
    while (index < bytes.size() && is_decimal_digit(bytes[index])) {
        ++index;
    }
    number.end = index;
    number.end_seen = holds_the_end(bytes, index);
    return number;
}

// The number's text from `start` on: a sign as its first byte, then digits, up to shown_length
// bytes, with "..." where it is cut before or after.
std::string quoted_number(std::string_view bytes, std::size_t start)
{
    const number_text number = number_text_of(bytes);
    const std::size_t cut = std::min(number.end, start + shown_length);
    std::string text = "'";
    if (start > 0) {
        text += "...";
    }
    text += bytes.substr(start, cut - start);
    if (cut < number.end || !number.end_seen) {
        text += "...";
    }
    text += '\'';
    return text;
}

// The line that the bytes at a place begin, as far as they reach, and whether they hold its end.
struct line_text {
    std::string_view line;
    bool end_seen = false;
};

line_text line_of(std::string_view bytes)
{
    const std::string_view reach = bytes.substr(0, excerpt_reach);
    const std::string_view line = reach.substr(0, reach.find('\n'));
    return {.line = line, .end_seen = holds_the_end(reach, line.size())};
}

// The line from `start` on (the first byte of a unit), escaped, in single quotes: up to
// shown_length bytes and never inside a well-formed UTF-8 sequence, with "..." where it is cut
// before or after.
std::string quoted_line(std::string_view bytes, std::size_t start)
{
    const line_text text_of_line = line_of(bytes);
    const std::string_view line = text_of_line.line;
    std::size_t cut = start;
    while (cut < line.size()) {
        const std::size_t length = unit_length(line.substr(cut));
        if (cut + length - start > shown_length) {
            break;
        }
        cut += length;
    }
    std::string text = "'";
    if (start > 0) {
        text += "...";
    }
    text += escaped(line.substr(start, cut - start));
    if (cut < line.size() || !text_of_line.end_seen) {
        text += "...";
    }
    text += '\'';
    return text;
}

// What a side held, shown from `start`: 0 for an item's first bytes, or the place of an excerpt
// that begins at a cut.
bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What a side of a token rule held: its token up to the white space after it, or its run of
// white space, escaped whole (it is all control bytes but the spaces).
std::string token_held_text(const located_place& side, std::size_t start)
{
    const std::string_view bytes = side.bytes;
    const auto length = static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(),
                     [&](char c) { return is_white_space(c) == (side.place.held == held_kind::token); }) -
        bytes.begin());
    if (side.place.held == held_kind::token) {
        return quoted_line(bytes.substr(0, length), start);
    }
    std::string text = "'";
    text += escaped(bytes.substr(0, std::min(length, shown_length)));
    text += length > shown_length ? "...'" : "'";
    return text;
}

std::string held_text(const located_place& side, std::size_t start)
{
    const std::string_view bytes = side.bytes;
    switch (side.place.held) {
    case held_kind::number:
        return quoted_number(bytes, start);
    case held_kind::character:
        return quoted_line(bytes, start);
    case held_kind::line_end:
        return bytes.starts_with('\n') ? "end of line" : quoted_line(bytes, start) + " (taken as a line end)";
    case held_kind::not_a_number:
        return "text that is not a number " + quoted_line(bytes, start);
    case held_kind::token:
    case held_kind::white_space:
        return token_held_text(side, start);
    case held_kind::ended:
        break;
    }
    return "end of file";
}

// Where each side's excerpt starts.
struct excerpt_starts {
    std::size_t player = 0;
    std::size_t answer = 0;
};

// Where two numbers' significant digits first differ, counted in each side's bytes; none where
// the bytes do not show it.
std::optional<excerpt_starts> number_difference(std::string_view player, std::string_view answer)
{
    const number_text player_number = number_text_of(player);
    const number_text answer_number = number_text_of(answer);
    std::size_t player_at = player_number.significant;
    std::size_t answer_at = answer_number.significant;
    while (player_at < player_number.end && answer_at < answer_number.end && player[player_at] == answer[answer_at]) {
        ++player_at;
        ++answer_at;
    }
    const bool player_done = player_at == player_number.end;
    const bool answer_done = answer_at == answer_number.end;
    if ((player_done && answer_done) || (player_done && !player_number.end_seen) ||
        (answer_done && !answer_number.end_seen)) {
        return std::nullopt;
    }
    return excerpt_starts{.player = player_at, .answer = answer_at};
}

// Where two lines first differ, the same in both; none where the bytes do not show it.
std::optional<std::size_t> line_difference(std::string_view player, std::string_view answer)
{
    const line_text player_line = line_of(player);
    const line_text answer_line = line_of(answer);
    const auto difference = static_cast<std::size_t>(std::mismatch(player_line.line.begin(), player_line.line.end(),
                                                                   answer_line.line.begin(), answer_line.line.end())
                                                         .first -
                                                     player_line.line.begin());
    const bool player_done = difference == player_line.line.size();
    const bool answer_done = difference == answer_line.line.size();
    if ((player_done && answer_done) || (player_done && !player_line.end_seen) ||
        (answer_done && !answer_line.end_seen)) {
        return std::nullopt;
    }
    return difference;
}

// The first byte of the unit of `line` in which an excerpt that shows `difference` after some
// bytes before it starts.
std::size_t line_excerpt_start(std::string_view line, std::size_t difference)
{
    if (difference <= context_before_difference) {
        return 0;
    }
    std::size_t start = 0;
    for (std::size_t at = 0; at <= difference - context_before_difference; at += unit_length(line.substr(at))) {
        start = at;
    }
    return start;
}

// Two items that differ only after the bytes their excerpts show would read alike; their
// excerpts then start at a cut a little before the first byte where they differ, both sides
// alike. Starts at 0 otherwise, and where the bytes seen do not show a difference.
excerpt_starts excerpt_starts_of(const located_place& player, const located_place& answer)
{
    if (held_text(player, 0) != held_text(answer, 0)) {
        return {};
    }
    const auto before = [](std::size_t difference) {
        return difference > context_before_difference ? difference - context_before_difference : 0;
    };
    switch (player.place.held) {
    case held_kind::number: {
        const std::optional<excerpt_starts> difference = number_difference(player.bytes, answer.bytes);
        return difference ? excerpt_starts{.player = before(difference->player), .answer = before(difference->answer)}
                          : excerpt_starts{};
    }
    case held_kind::character:
    case held_kind::line_end:
    case held_kind::not_a_number:
    case held_kind::token: {
        const std::optional<std::size_t> difference = line_difference(player.bytes, answer.bytes);
        if (!difference) {
            return {};
        }
        // The bytes before the difference are the same on both sides, and so are their units.
        const std::size_t start = line_excerpt_start(line_of(player.bytes).line, *difference);
        return {.player = start, .answer = start};
    }
    case held_kind::white_space:
    case held_kind::ended:
        break;
    }
    return {};
}

std::string located_text(const located_place& side, std::size_t start, std::string_view file)
{
    std::string text = held_text(side, start);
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
    const located_place shown_player = shown(player);
    const located_place shown_answer = shown(answer);
    const excerpt_starts starts = excerpt_starts_of(shown_player, shown_answer);
    std::string text = spacing ? "white space differs before the " + ordinal(outcome.step) + " token"
                               : ordinal(outcome.step) + " tokens differ";
    text += " - expected: ";
    text += located_text(shown_answer, starts.answer, "answer");
    text += ", found: ";
    text += located_text(shown_player, starts.player, "output");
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
    const excerpt_starts starts = excerpt_starts_of(player, answer);
    text += " differ - expected: ";
    text += located_text(answer, starts.answer, "answer");
    text += ", found: ";
    text += located_text(player, starts.player, "output");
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
    return quoted_line(bytes, 0);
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
