// Writes one benchmark file, the same bytes on every run (fixed seed).
// Usage: bench_generate <kind> <amount> <path>
//   text-lines           lines of about 60 bytes: words, single spaces, LF
//   text-lines-wide      the same words and line breaks with double spaces and CR LF
//   text-one-line        the same words as one line of single spaces and no newline
//   text-one-line-wide   that line with double spaces, and CR and tab where lines would break
//   text-lines-swapped   text-lines with the case of every letter swapped
//                        (for the five text kinds <amount> is the size of the single-spaced form)
//   numbers-lines        <amount> random 32-bit numbers, one a line
//   numbers-wide         the same numbers, ten a line between single spaces, CR LF
//   big-number           one number of <amount> random digits and a newline
//   padded-number        one number of <amount> digits, 1234567890 behind leading zeros
//   padded-number-changed  the same with 1234567891: both lie in the 32-bit range
//   reals-9              <amount> random reals below 1000 in magnitude with 9 decimals, one a line
//   reals-6              the same reals rounded to 6 decimals: each within 5e-7 of its twin
#include "random_bits.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

class file_writer {
public:
    explicit file_writer(const char* path)
        : fd_(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)),
          buffer_(std::make_unique<char[]>(capacity))
    {
        if (fd_ < 0) {
            std::perror(path);
            std::exit(2);
        }
    }
    file_writer(const file_writer&) = delete;
    file_writer& operator=(const file_writer&) = delete;
    ~file_writer()
    {
        flush();
        close(fd_);
    }

    // Room for `count` more bytes (count is small); the caller then says how many it wrote.
    char* reserve(std::size_t count)
    {
        if (used_ + count > capacity) {
            flush();
        }
        return buffer_.get() + used_;
    }
    void commit(std::size_t count) { used_ += count; }

    void write(std::string_view text)
    {
        std::memcpy(reserve(text.size()), text.data(), text.size());
        commit(text.size());
    }

private:
    static constexpr std::size_t capacity = std::size_t{1} << 20;

    void flush()
    {
        std::size_t written = 0;
        while (written < used_) {
            const ssize_t done = ::write(fd_, buffer_.get() + written, used_ - written);
            if (done < 0) {
                std::perror("write");
                std::exit(2);
            }
            written += static_cast<std::size_t>(done);
        }
        used_ = 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// How the words of a text are joined. Every layout carries the same words and line breaks.
struct text_layout {
    std::string_view word_gap;
    std::string_view line_break;
    std::string_view final_end;
};

constexpr std::string_view word_alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,";
static_assert(word_alphabet.size() == 64);
constexpr std::size_t longest_word = 8;
constexpr std::size_t line_length_goal = 56; // lines end once this long: 56 to 64 bytes

enum class letter_case : unsigned char { as_drawn, swapped };

char with_case(char byte, letter_case letters)
{
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    return letters == letter_case::swapped && letter ? static_cast<char>(byte ^ 0x20) : byte;
}

// Words of 1 to 8 visible bytes until the single-spaced form holds `plain_size` bytes.
void write_text(file_writer& out, text_layout layout, std::uint64_t plain_size,
                letter_case letters = letter_case::as_drawn)
{
    random_bits random;
    std::uint64_t plain_written = 0;
    std::size_t line_length = 0;
    bool first_word = true;
    while (plain_written < plain_size) {
        if (first_word) {
            first_word = false;
        } else if (line_length >= line_length_goal) {
            out.write(layout.line_break);
            line_length = 0;
            ++plain_written;
        } else {
            out.write(layout.word_gap);
            ++line_length;
            ++plain_written;
        }
        std::uint64_t bits = random.next();
        const std::size_t length = 1 + (bits & 7U);
        char* const word = out.reserve(longest_word);
        for (std::size_t index = 0; index < length; ++index) {
            bits = random.next();
            word[index] = with_case(word_alphabet[bits >> 58U], letters);
        }
        out.commit(length);
        line_length += length;
        plain_written += length;
    }
    out.write(layout.final_end);
}

void write_numbers(file_writer& out, std::uint64_t count, std::size_t numbers_per_line, std::string_view line_end)
{
    random_bits random;
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto number = static_cast<std::int32_t>(static_cast<std::uint32_t>(random.next() >> 32U));
        char* const text = out.reserve(16);
        out.commit(static_cast<std::size_t>(std::to_chars(text, text + 16, number).ptr - text));
        const bool line_ends = (index + 1) % numbers_per_line == 0 || index + 1 == count;
        out.write(line_ends ? line_end : " ");
    }
}

void write_big_number(file_writer& out, std::uint64_t digits)
{
    random_bits random;
    for (std::uint64_t index = 0; index < digits; ++index) {
        const auto low = static_cast<char>((random.next() >> 32U) % (index == 0 ? 9U : 10U));
        *out.reserve(1) = static_cast<char>(index == 0 ? '1' + low : '0' + low);
        out.commit(1);
    }
    out.write("\n");
}

void write_padded_number(file_writer& out, std::uint64_t digits, std::string_view value)
{
    for (std::uint64_t index = value.size(); index < digits; ++index) {
        *out.reserve(1) = '0';
        out.commit(1);
    }
    out.write(value);
    out.write("\n");
}

// Writes `value` with `width` digits, leading zeros included.
void write_padded(file_writer& out, std::uint64_t value, std::size_t width)
{
    char* const text = out.reserve(width);
    for (std::size_t index = width; index != 0; --index) {
        text[index - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.commit(width);
}

// Reals of the same random values in units of 1e-9, below 1000 in magnitude, written with
// `decimals` (9, or 6 rounded half up) decimals, one a line.
void write_reals(file_writer& out, std::uint64_t count, unsigned decimals)
{
    constexpr std::uint64_t nano_units = 1'000'000'000;
    const std::uint64_t unit = decimals == 9 ? 1 : 1000;
    const std::uint64_t scale = nano_units / unit;
    random_bits random;
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::uint64_t bits = random.next();
        const std::uint64_t nanos = (bits >> 1U) % (1000 * nano_units);
        const std::uint64_t value = (nanos + unit / 2) / unit;
        if ((bits & 1U) != 0) {
            out.write("-");
        }
        char* const text = out.reserve(8);
        out.commit(static_cast<std::size_t>(std::to_chars(text, text + 8, value / scale).ptr - text));
        out.write(".");
        write_padded(out, value % scale, decimals);
        out.write("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("Usage: bench_generate <kind> <amount> <path>\n", stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    const std::uint64_t amount = std::strtoull(argv[2], nullptr, 10);
    file_writer out(argv[3]);
    if (kind == "text-lines") {
        write_text(out, {" ", "\n", "\n"}, amount);
    } else if (kind == "text-lines-wide") {
        write_text(out, {"  ", "\r\n", "\r\n"}, amount);
    } else if (kind == "text-one-line") {
        write_text(out, {" ", " ", ""}, amount);
    } else if (kind == "text-one-line-wide") {
        write_text(out, {"  ", "\r\t", ""}, amount);
    } else if (kind == "text-lines-swapped") {
        write_text(out, {" ", "\n", "\n"}, amount, letter_case::swapped);
    } else if (kind == "numbers-lines") {
        write_numbers(out, amount, 1, "\n");
    } else if (kind == "numbers-wide") {
        write_numbers(out, amount, 10, "\r\n");
    } else if (kind == "big-number") {
        write_big_number(out, amount);
    } else if (kind == "padded-number") {
        write_padded_number(out, amount, "1234567890");
    } else if (kind == "padded-number-changed") {
        write_padded_number(out, amount, "1234567891");
    } else if (kind == "reals-9") {
        write_reals(out, amount, 9);
    } else if (kind == "reals-6") {
        write_reals(out, amount, 6);
    } else {
        std::fprintf(stderr, "bench_generate: unknown kind %s\n", argv[1]);
        return 2;
    }
    return 0;
}
