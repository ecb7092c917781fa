#pragma once

#include "input/input_stream.hpp"

#include <cstdint>
#include <span>
#include <string>

// A line and a column of an input, both counted from 1; lines end at 0x0A, columns count bytes.
struct text_position {
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    friend bool operator==(const text_position&, const text_position&) = default;
};

// What a rule's place may begin before the buffer that the comparison ends in: nothing (a text
// rule's places are bytes it still has in its buffer), a number (a sign and digits), or a token
// or a run of white space (the token rules).
enum class place_items : unsigned char { characters, numbers, tokens };

// One input of a check that a report may have to show again. Its stream hands each buffer over
// before replacing it, whatever the input is (a file, a pipe, a terminal), and the buffer's lines
// are counted then, but for those the comparison counted as it passed them, its last bytes kept
// and the first bytes of the item that runs on into the next buffer: a place is located without
// reading the input again, in one way for every input.
class input_file final : private discard_observer {
public:
    // Reads `source` into `buffer`; both are the caller's and must outlive this.
    input_file(byte_source& source, std::span<unsigned char> buffer, place_items items);
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    [[nodiscard]] input_stream& stream() { return stream_; }

    // The line and column of a place already read: in the current buffer, in the last bytes before
    // it, or at the first byte of the item that runs on into it.
    [[nodiscard]] text_position position_of(std::uint64_t offset) const;
    // Up to `count` bytes from `offset` on, fewer at the end of the data: what is still held (the
    // current buffer, the last bytes before it, and the first bytes of the item that runs on into
    // it), read on from the source as far as `count` needs, so that only bytes before a place are
    // ever gone, never those after it. A read that fails there ends the bytes, and the source
    // keeps its error as for any other read.
    std::string bytes_at(std::uint64_t offset, std::size_t count);

    // Bytes kept of the end of each replaced buffer.
    static constexpr std::size_t kept_bytes = 64;
    // Bytes kept of the start of an item that runs on into the next buffer: as many as a report
    // asks for at a place, so that a long item is seen as far whatever cut the buffers made.
    static constexpr std::size_t head_bytes = 4096;

private:
    // Bytes kept from before the current buffer, where they start and the line and column there.
    struct kept_run {
        std::uint64_t offset = 0;
        text_position position;
        std::string bytes;

        [[nodiscard]] text_position position_at(std::uint64_t place) const;
    };

    // The item that a buffer ends in: where it begins in the buffer (`end` when the buffer ends
    // in none), and whether it is the head's item going on, the buffer being all of it.
    struct trailing_item {
        const unsigned char* start;
        bool goes_on;
    };

    void discarding(const unsigned char* begin, const unsigned char* end, std::uint64_t offset) override;
    [[nodiscard]] trailing_item item_at_end(const unsigned char* begin, const unsigned char* end) const;
    void read_ahead(std::uint64_t end);

    byte_source& source_;
    input_stream stream_;
    place_items items_;
    text_position buffer_position_; // of the current buffer's first byte
    kept_run tail_;                 // the last bytes before the current buffer
    // The first bytes of the item that the last replaced buffer ended in, however many buffers
    // it spans; empty when that buffer ended between items.
    kept_run head_;
    bool head_is_space_ = false; // the head is a run of white space
    // The bytes after the current buffer that a report read on from the source; the stream never
    // sees them, as its comparison is over by then.
    std::string ahead_;
    bool ahead_ended_ = false;
};

// How many bytes 0x0A the `length` bytes at `bytes` hold.
std::uint64_t count_newlines(const unsigned char* bytes, std::size_t length);
