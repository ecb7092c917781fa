/*
 * Fills a fixed buffer from a byte source and keeps the bookkeeping that maps a buffer position to
 * an offset in the data. The inline fill calls refill once the buffered span is used up; refill
 * shows the observer the old bytes, advances the offset, makes one read and resets the positions
 * and the line counts. The descriptor source totals the bytes it gives, and from that total works
 * out where rereading by pread must start.
 */
#include "input_stream.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#if !defined(ASAN_POISON_MEMORY_REGION)
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

std::size_t fd_source::read_some(unsigned char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) {
            read_total_ += static_cast<std::uint64_t>(count);
            return static_cast<std::size_t>(count);
        }
        // A signal that interrupts the read is no failure, so the read is retried; any other error
        // is kept, since the 0 returned looks like the end of the data.
        if (errno != EINTR) {
            read_error_ = errno;
            return 0;
        }
    }
}

bool fd_source::can_read_again()
{
    if (rereading_ == rereading::unknown) {
        struct stat status {};
        const off_t now = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) ? ::lseek(fd_, 0, SEEK_CUR) : -1;
        // The descriptor need not have begun at byte 0 of the file: standing at 1500 with 500
        // bytes given, start_ is 1000, and offset 20 is then read at 1020.
        start_ = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(read_total_);
        rereading_ = now >= 0 && start_ >= 0 ? rereading::possible : rereading::impossible;
    }
    return rereading_ == rereading::possible;
}

std::size_t fd_source::read_again(std::uint64_t offset, unsigned char* buffer, std::size_t capacity)
{
    if (!can_read_again()) {
        return 0;
    }
    for (;;) {
        const ssize_t count =
            ::pread(fd_, buffer, capacity, static_cast<off_t>(start_ + static_cast<std::int64_t>(offset)));
        if (count >= 0 || errno != EINTR) {
            return count > 0 ? static_cast<std::size_t>(count) : 0;
        }
    }
}

namespace {

constexpr std::align_val_t buffer_alignment{stream_buffer_alignment};

} // namespace

void read_buffer_delete::operator()(unsigned char* bytes) const
{
    ::operator delete[](bytes, buffer_alignment);
}

read_buffer make_read_buffer(std::size_t size)
{
    return read_buffer(static_cast<unsigned char*>(::operator new[](size, buffer_alignment)));
}

input_stream::input_stream(byte_source& source, std::size_t capacity)
    : input_stream(source, {make_read_buffer(capacity).release(), capacity})
{
    owned_buffer_.reset(buffer_);
}

input_stream::input_stream(byte_source& source, std::span<unsigned char> buffer)
    : source_(source),
      buffer_(buffer.data()),
      capacity_(buffer.size()),
      next_(buffer_),
      last_(buffer_),
      counted_begin_(buffer_),
      counted_end_(buffer_)
{
    // Under AddressSanitizer the part of the buffer that holds no data is poisoned, so a fast
    // path that looks past the data it was given fails there instead of reading stale bytes.
    ASAN_POISON_MEMORY_REGION(buffer_, capacity_);
}

bool input_stream::refill()
{
    if (ended_) {
        return false;
    }
    // Unpoisoned whole, before the observer reads the old data and the source writes past its end.
    ASAN_UNPOISON_MEMORY_REGION(buffer_, capacity_);
    if (discard_observer_ != nullptr && last_ != buffer_) {
        discard_observer_->discarding(buffer_, last_, buffer_offset_);
    }
    // Must come before last_ moves: it adds the length of the old data, which is 0 at the first
    // call.
    buffer_offset_ += static_cast<std::uint64_t>(last_ - buffer_);
    const std::size_t count = source_.read_some(buffer_, capacity_);
    next_ = buffer_;
    last_ = next_ + count;
    counted_begin_ = buffer_;
    counted_end_ = buffer_;
    counted_newlines_ = 0;
    counted_digits_only_ = true;
    ASAN_POISON_MEMORY_REGION(last_, capacity_ - count);
    ended_ = count == 0;
    return !ended_;
}
