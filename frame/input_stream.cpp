/*
 * Reads a descriptor into one reused buffer, where a failed read ends the data just as its real
 * end does.
 */
#include "input_stream.hpp"

#include <cerrno>
#include <unistd.h>

std::size_t fd_source::read_some(unsigned char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

input_stream::input_stream(byte_source& source, std::size_t capacity)
    : source_(source),
      buffer_(static_cast<unsigned char*>(::operator new[](capacity, buffer_alignment))),
      capacity_(capacity),
      next_(buffer_.get()),
      last_(buffer_.get())
{
}

bool input_stream::refill()
{
    if (ended_) {
        return false;
    }
    // The new bytes overwrite the buffer from its start, so any still unread there are lost.
    const std::size_t count = source_.read_some(buffer_.get(), capacity_);
    next_ = buffer_.get();
    last_ = next_ + count;
    // A count of 0 is final: later calls return false without asking the source again.
    ended_ = count == 0;
    return !ended_;
}
