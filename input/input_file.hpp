#pragma once

#include "input/input_stream.hpp"

#include <cstdint>
#include <string>

// A line and a column of an input, both counted from 1; lines end at 0x0A, columns count bytes.
struct text_position {
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    friend bool operator==(const text_position&, const text_position&) = default;
};

// One input of a check that a report may have to show again: its stream, and the way back to
// a place already read. A regular file is read again where it is needed; anything else (a pipe,
// a terminal) cannot be, so its stream hands each buffer over before replacing it, and the
// lines before the buffer are counted and its last bytes kept.
class input_file final : private discard_observer {
public:
    // Reads `fd` (owned by the caller) from where it stands, into `buffer`.
    input_file(int fd, stream_buffer& buffer);
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    [[nodiscard]] input_stream& stream() { return stream_; }
    // The error of a failed read, or 0.
    [[nodiscard]] int read_error() const { return read_error_ != 0 ? read_error_ : source_.read_error(); }

    // The line and column of a place already read.
    text_position position_of(std::uint64_t offset);
    // Up to `count` bytes from `offset` on, fewer at the end of the data. Where the input cannot
    // be read again, what is still held (the current buffer, the last bytes before it, and the
    // first bytes of a number that runs on into it), read on from the input as far as `count`
    // needs: only the bytes before a place are gone, never those after it.
    std::string bytes_at(std::uint64_t offset, std::size_t count);

    // Bytes kept of each replaced buffer of an input that cannot be read again.
    static constexpr std::size_t kept_bytes = 64;
    // Bytes kept of the start of a number that runs on into the current buffer: as many as a
    // report asks for at a place, so that a long number is seen as far on a pipe as in a file.
    static constexpr std::size_t number_head_bytes = 4096;

private:
    void discarding(const unsigned char* begin, const unsigned char* end, std::uint64_t offset) override;
    void keep_number_head(const unsigned char* begin, const unsigned char* end, std::uint64_t offset);
    text_position position_in_held_bytes(std::uint64_t offset) const;
    text_position position_by_reading_again(std::uint64_t offset);
    std::string bytes_read_again(std::uint64_t offset, std::size_t count);
    std::string held_bytes(std::uint64_t offset, std::size_t count);
    void read_ahead(std::uint64_t end);

    fd_source source_;
    input_stream stream_;
    bool seekable_;
    std::int64_t start_ = 0; // where the descriptor stood when the check began
    int read_error_ = 0;     // of reading again
    // For an input that cannot be read again: the lines before the current buffer, where the
    // last of them ended, and the last bytes before the buffer.
    std::uint64_t lines_before_ = 0;
    std::uint64_t line_start_before_ = 0;
    std::string tail_before_;
    // The first bytes of the number that runs on into the current buffer, if one does, however
    // many buffers it spans: a report shows a number from its first byte.
    std::string number_head_;
    std::uint64_t number_head_offset_ = 0;
    std::uint64_t number_runs_on_at_ = 0; // where the number went on, when number_head_ is set
    // The bytes after the current buffer that a report read on from an input that cannot be read
    // again; the stream never sees them, as its comparison is over by then.
    std::string ahead_;
    bool ahead_ended_ = false;
};

// How many bytes 0x0A the `length` bytes at `bytes` hold.
std::uint64_t count_newlines(const unsigned char* bytes, std::size_t length);
