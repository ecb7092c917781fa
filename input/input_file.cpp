#include "input/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool is_regular_file(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Offset just after the last newline of [bytes, bytes + length) counted from `offset`, or
// `otherwise` when there is none.
std::uint64_t after_last_newline(const unsigned char* bytes, std::size_t length, std::uint64_t offset,
                                 std::uint64_t otherwise)
{
    const void* last = length == 0 ? nullptr : ::memrchr(bytes, '\n', length);
    return last == nullptr ? otherwise
                           : offset + static_cast<std::uint64_t>(static_cast<const unsigned char*>(last) - bytes) + 1;
}

} // namespace

std::uint64_t count_newlines(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t count = 0;
    std::size_t index = 0;
#if defined(__SSE2__)
    // Each lane counts its newlines for up to 255 blocks of 16, then the lanes are summed.
    const __m128i newline = _mm_set1_epi8('\n');
    while (length - index >= 16) {
        const std::size_t blocks = std::min<std::size_t>((length - index) / 16, 255);
        __m128i lane_counts = _mm_setzero_si128();
        for (std::size_t block = 0; block < blocks; ++block, index += 16) {
            const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index));
            lane_counts = _mm_sub_epi8(lane_counts, _mm_cmpeq_epi8(there, newline));
        }
        const __m128i sums = _mm_sad_epu8(lane_counts, _mm_setzero_si128());
        count += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; index < length; ++index) {
        count += bytes[index] == '\n' ? 1 : 0;
    }
    return count;
}

input_file::input_file(int fd, stream_buffer& buffer)
    : source_(fd),
      stream_(source_, buffer.bytes),
      seekable_(is_regular_file(fd))
{
    if (seekable_) {
        start_ = ::lseek(fd, 0, SEEK_CUR);
        seekable_ = start_ >= 0;
    }
    if (!seekable_) {
        stream_.set_discard_observer(this);
    }
}

void input_file::discarding(const unsigned char* begin, const unsigned char* end, std::uint64_t offset)
{
    const auto length = static_cast<std::size_t>(end - begin);
    lines_before_ += count_newlines(begin, length);
    line_start_before_ = after_last_newline(begin, length, offset, line_start_before_);
    const std::size_t kept = std::min(length, kept_bytes);
    tail_before_.assign(reinterpret_cast<const char*>(end - kept), kept);
    keep_number_head(begin, end, offset);
}

void input_file::keep_number_head(const unsigned char* begin, const unsigned char* end, std::uint64_t offset)
{
    const auto is_digit = [](unsigned char byte) { return byte >= '0' && byte <= '9'; };
    const unsigned char* run = end;
    while (run != begin && is_digit(run[-1])) {
        --run;
    }
    const auto length = static_cast<std::size_t>(end - begin);
    if (run == begin && !number_head_.empty() && number_runs_on_at_ == offset) {
        // Digits all through: the number goes on, and its head may still take some of them.
        number_head_.append(reinterpret_cast<const char*>(begin),
                            std::min(length, number_head_bytes - number_head_.size()));
        number_runs_on_at_ = offset + length;
        return;
    }
    if (run != begin && (run[-1] == '+' || run[-1] == '-')) {
        --run;
    }
    number_head_.assign(reinterpret_cast<const char*>(run),
                        std::min(static_cast<std::size_t>(end - run), number_head_bytes));
    number_head_offset_ = offset + static_cast<std::uint64_t>(run - begin);
    number_runs_on_at_ = offset + length;
}

text_position input_file::position_of(std::uint64_t offset)
{
    return seekable_ ? position_by_reading_again(offset) : position_in_held_bytes(offset);
}

text_position input_file::position_in_held_bytes(std::uint64_t offset) const
{
    const std::uint64_t buffer_offset = stream_.buffer_offset();
    if (offset <= buffer_offset) {
        // Only a number's first bytes lie before the buffer, and a number holds no newline.
        return {.line = lines_before_ + 1, .column = offset - std::min(offset, line_start_before_) + 1};
    }
    const auto held = static_cast<std::size_t>(std::min<std::uint64_t>(
        offset - buffer_offset, static_cast<std::uint64_t>(stream_.end() - stream_.buffer_start())));
    const unsigned char* const bytes = stream_.buffer_start();
    const std::uint64_t line_start = after_last_newline(bytes, held, buffer_offset, line_start_before_);
    return {.line = lines_before_ + count_newlines(bytes, held) + 1, .column = offset - line_start + 1};
}

text_position input_file::position_by_reading_again(std::uint64_t offset)
{
    // No bigger than the stretch to read, and not filled before the reads fill it: a small
    // output's report costs no large buffer. Page-aligned as a stream's buffer is: the kernel
    // copied into the heap's misaligned blocks at a third of the speed.
    const auto chunk_size = static_cast<std::size_t>(std::min<std::uint64_t>(std::size_t{1} << 18, offset));
    const read_buffer chunk = make_read_buffer(chunk_size);
    text_position position;
    std::uint64_t line_start = 0;
    for (std::uint64_t done = 0; done < offset;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, offset - done));
        const ssize_t count = ::pread(source_.fd(), chunk.get(), wanted, start_ + static_cast<std::int64_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            read_error_ = count < 0 ? errno : EIO; // the file shrank under the check
            break;
        }
        const auto length = static_cast<std::size_t>(count);
        position.line += count_newlines(chunk.get(), length);
        line_start = after_last_newline(chunk.get(), length, done, line_start);
        done += length;
    }
    position.column = offset - line_start + 1;
    return position;
}

std::string input_file::bytes_at(std::uint64_t offset, std::size_t count)
{
    return seekable_ ? bytes_read_again(offset, count) : held_bytes(offset, count);
}

std::string input_file::bytes_read_again(std::uint64_t offset, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t read_count =
            ::pread(source_.fd(), bytes.data() + done, count - done, start_ + static_cast<std::int64_t>(offset + done));
        if (read_count < 0 && errno == EINTR) {
            continue;
        }
        if (read_count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(read_count);
    }
    bytes.resize(done);
    return bytes;
}

std::string input_file::held_bytes(std::uint64_t offset, std::size_t count)
{
    const std::uint64_t buffer_offset = stream_.buffer_offset();
    const std::uint64_t held_from = buffer_offset - tail_before_.size();
    std::string bytes;
    std::uint64_t from = offset;
    if (offset < held_from) {
        // Only a number's first bytes are kept from so far back; they reach the buffer when the
        // number is short enough to be kept whole.
        if (offset != number_head_offset_ || number_head_.empty() || number_runs_on_at_ != buffer_offset) {
            return {};
        }
        bytes = number_head_.substr(0, count);
        if (number_head_offset_ + number_head_.size() != buffer_offset || bytes.size() == count) {
            return bytes;
        }
        from = buffer_offset;
    }
    read_ahead(from + (count - bytes.size()));
    const auto buffered = static_cast<std::size_t>(stream_.end() - stream_.buffer_start());
    std::string held = from < buffer_offset ? tail_before_ : std::string();
    held.append(reinterpret_cast<const char*>(stream_.buffer_start()), buffered);
    held += ahead_;
    const std::uint64_t start = from < buffer_offset ? held_from : buffer_offset;
    if (from - start > held.size()) {
        return bytes;
    }
    bytes += held.substr(static_cast<std::size_t>(from - start), count - bytes.size());
    return bytes;
}

void input_file::read_ahead(std::uint64_t end)
{
    const std::uint64_t held_end = stream_.offset_of(stream_.end()) + ahead_.size();
    if (end <= held_end || stream_.ended() || ahead_ended_) {
        return;
    }
    std::string more(static_cast<std::size_t>(end - held_end), '\0');
    std::size_t done = 0;
    while (done < more.size()) {
        const std::size_t count =
            source_.read_some(reinterpret_cast<unsigned char*>(more.data() + done), more.size() - done);
        if (count == 0) {
            ahead_ended_ = true;
            break;
        }
        done += count;
    }
    ahead_.append(more, 0, done);
}
