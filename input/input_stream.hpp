#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

// Where a side's bytes come from. The programs read a file descriptor; tests hand out
// memory in blocks of chosen sizes so that every block boundary can be exercised.
class byte_source {
public:
    virtual ~byte_source() = default;
    // Stores at most `capacity` bytes at `buffer` and returns how many. 0 means the data has
    // ended; a read error is reported as 0 too, so a failing side ends like a finished file.
    virtual std::size_t read_some(unsigned char* buffer, std::size_t capacity) = 0;

    // Whether read_again can serve bytes already read: a regular file can, a pipe cannot.
    [[nodiscard]] virtual bool can_read_again() { return false; }
    // Stores at most `capacity` bytes from `offset` on, counted from the first byte read_some gave,
    // without moving where read_some goes on, and returns how many; 0 past the end, on an error, or
    // where the source cannot read again.
    virtual std::size_t read_again(std::uint64_t /*offset*/, unsigned char* /*buffer*/, std::size_t /*capacity*/)
    {
        return 0;
    }
};

// Reads a file descriptor. One read() per call: a pipe or terminal that delivers part of a
// block is served with what has arrived instead of waiting for a full block.
class fd_source final : public byte_source {
public:
    explicit fd_source(int fd) : fd_(fd) {}
    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override;
    // By pread, for a regular file. Found out at the first call, so that a check that never
    // reads again costs no system call for it.
    [[nodiscard]] bool can_read_again() override;
    std::size_t read_again(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override;

    [[nodiscard]] int fd() const { return fd_; }
    // The error of a read that failed, or 0: the data then ended early, which a front-end that
    // must not judge a partial output reports as a failure of the check.
    [[nodiscard]] int read_error() const { return read_error_; }

private:
    enum class rereading : unsigned char { unknown, possible, impossible };

    int fd_;
    int read_error_ = 0;
    std::uint64_t read_total_ = 0; // bytes read_some has given
    std::int64_t start_ = 0;       // where the descriptor stood before the first read_some
    rereading rereading_ = rereading::unknown;
};

// Sees each buffer of data that an input_stream is about to replace.
class discard_observer {
public:
    virtual ~discard_observer() = default;
    virtual void discarding(const unsigned char* begin, const unsigned char* end, std::uint64_t offset) = 0;

protected:
    discard_observer() = default;
    discard_observer(const discard_observer&) = default;
    discard_observer& operator=(const discard_observer&) = default;
};

// Page-aligned, because the kernel copies a read into a misaligned buffer several times slower
// on some processors.
inline constexpr std::size_t stream_buffer_alignment = 4096;

// Memory of `size` bytes for reads to fill, aligned so, and not touched here: a page of it costs
// nothing until a read fills it.
struct read_buffer_delete {
    void operator()(unsigned char* bytes) const;
};
using read_buffer = std::unique_ptr<unsigned char[], read_buffer_delete>;
read_buffer make_read_buffer(std::size_t size);

// A forward reader over a source with a buffer of fixed size, so memory does not grow with
// the file or the line. Consumers either take bytes one at a time or work on the buffered
// span directly and then say how far they got.
class input_stream {
public:
    // Reads of 1 MiB take about a fifth less of the kernel's time per byte than reads of 256 KiB,
    // and the reads are most of a large check's time.
    static constexpr std::size_t default_capacity = std::size_t{1} << 20;

    // With a buffer of its own, allocated here.
    explicit input_stream(byte_source& source, std::size_t capacity = default_capacity);
    // With the caller's buffer, which must outlive the stream.
    input_stream(byte_source& source, std::span<unsigned char> buffer);

    // Buffered bytes not yet consumed: [begin(), end()).
    [[nodiscard]] const unsigned char* begin() const { return next_; }
    [[nodiscard]] const unsigned char* end() const { return last_; }
    [[nodiscard]] std::size_t available() const { return static_cast<std::size_t>(last_ - next_); }
    void consume_to(const unsigned char* position) { next_ = position; }
    void consume(std::size_t count) { next_ += count; }

    // Makes at least one byte available unless the data has ended; reads from the source only
    // when the buffer is empty. Returns false at the end of the data.
    bool fill() { return next_ != last_ || refill(); }

    // Offsets from the start of the data: of the next unconsumed byte, and of a buffered byte.
    [[nodiscard]] std::uint64_t offset() const { return offset_of(next_); }
    [[nodiscard]] std::uint64_t offset_of(const unsigned char* position) const
    {
        return buffer_offset_ + static_cast<std::uint64_t>(position - buffer_);
    }
    // The whole buffer as last filled, consumed bytes included, and the offset of its first byte.
    [[nodiscard]] const unsigned char* buffer_start() const { return buffer_; }
    [[nodiscard]] std::uint64_t buffer_offset() const { return buffer_offset_; }

    // Called with each filled buffer just before a refill replaces it, so that a reader that
    // cannot read its data again can keep what it needs of it. At most one.
    void set_discard_observer(discard_observer* observer) { discard_observer_ = observer; }

    // Reading again what the source gave before: see byte_source.
    [[nodiscard]] bool can_read_again() { return source_.can_read_again(); }
    std::size_t read_again(std::uint64_t offset, unsigned char* buffer, std::size_t capacity)
    {
        return source_.read_again(offset, buffer, capacity);
    }

    // The line ends (0x0A) that a comparison counted in a stretch of the bytes it passed, while
    // it held them: [begin, end) of the buffer holds `newlines`. A reader that counts a buffer's
    // lines before it is replaced counts only the bytes around it. `digits_only` tells that the
    // stretch is all decimal digits, so that a reader looking for where the number that the buffer
    // ends in begins need not look at them again.
    struct counted_lines {
        const unsigned char* begin;
        const unsigned char* end;
        std::uint64_t newlines;
        bool digits_only;
    };
    [[nodiscard]] counted_lines lines_counted() const
    {
        return {counted_begin_, counted_end_, counted_newlines_, counted_digits_only_};
    }
    // Takes the `newlines` line ends of [from, to), counted by the caller: added to the stretch
    // when they join on to it, else in its place when they are more bytes, else left to the reader.
    void count_lines(const unsigned char* from, const unsigned char* to, std::uint64_t newlines)
    {
        take_counted(from, to, newlines, false);
    }
    // Takes [from, to) as decimal digits that a comparison passed, which hold no line end: the
    // digits of a number that runs on over buffers are its whole buffers.
    void count_digits(const unsigned char* from, const unsigned char* to) { take_counted(from, to, 0, true); }

    // The end-of-file indicator: set once a read has met the end of the data (or failed).
    [[nodiscard]] bool ended() const { return ended_; }

    // Next byte without consuming it, or -1 at the end of the data.
    int peek() { return fill() ? *next_ : -1; }
    // Next byte, consumed, or -1 at the end of the data.
    int take() { return fill() ? *next_++ : -1; }

private:
    void take_counted(const unsigned char* from, const unsigned char* to, std::uint64_t newlines, bool digits_only)
    {
        if (from == counted_end_) {
            counted_end_ = to;
            counted_newlines_ += newlines;
            counted_digits_only_ = counted_digits_only_ && digits_only;
        } else if (to - from > counted_end_ - counted_begin_) {
            counted_begin_ = from;
            counted_end_ = to;
            counted_newlines_ = newlines;
            counted_digits_only_ = digits_only;
        }
    }

    // Out of line, as the rare path of fill(): inlined into the flattened number loop
    // (numbers/number_comparison.cpp) it would only grow it.
    [[gnu::noinline]] bool refill();

    byte_source& source_;
    read_buffer owned_buffer_;
    unsigned char* buffer_;
    std::size_t capacity_;
    const unsigned char* next_;
    const unsigned char* last_;
    std::uint64_t buffer_offset_ = 0;
    const unsigned char* counted_begin_;
    const unsigned char* counted_end_;
    std::uint64_t counted_newlines_ = 0;
    bool counted_digits_only_ = true; // so is the empty stretch of a buffer just filled
    discard_observer* discard_observer_ = nullptr;
    bool ended_ = false;
};

// Both sides' streams take the line ends of the same `length` bytes from where each stands,
// which a comparison passed alike on the two sides and counted once.
[[gnu::always_inline]] inline void count_lines_of_both(input_stream& player, input_stream& answer, std::size_t length,
                                                       std::uint64_t newlines)
{
    player.count_lines(player.begin(), player.begin() + length, newlines);
    answer.count_lines(answer.begin(), answer.begin() + length, newlines);
}

// Both sides' streams take the same `length` bytes from where each stands as digits, which a
// comparison of two long numbers passed alike on the two sides.
inline void count_digits_of_both(input_stream& player, input_stream& answer, std::size_t length)
{
    player.count_digits(player.begin(), player.begin() + length);
    answer.count_digits(answer.begin(), answer.begin() + length);
}

// A stream's buffer of the default size, for a program's static storage: the programs judge one
// pair each, and a buffer there costs neither an allocation nor a mapping, and no page of it
// is touched before a read fills it.
struct alignas(stream_buffer_alignment) stream_buffer {
    unsigned char bytes[input_stream::default_capacity];
};
