#include "input/input_file.hpp"

#include "core/processor_features.hpp"
#include "numbers/number_text_scan.hpp"
#include "simd/block.hpp"
#include "simd/levels.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using number_detail::is_digit;
using number_detail::is_space;

// The bytes an item is made of: the digits of a number, white space, or the bytes of a token.
enum class byte_class : unsigned char { digit, space, token };

bool in_class(unsigned char byte, byte_class of)
{
    switch (of) {
    case byte_class::digit:
        return is_digit(byte);
    case byte_class::space:
        return is_space(byte);
    case byte_class::token:
        break;
    }
    return !is_space(byte);
}

// Bit i tells whether byte i of the 64 at `bytes` is of the class, by the number kernels' classes.
template <kernel_level Level>
[[gnu::always_inline]] inline std::uint64_t class_bits(const unsigned char* bytes, byte_class of)
{
    switch (of) {
    case byte_class::digit:
        return classify_number_text<Level>(bytes).digit;
    case byte_class::space:
        return space_bytes<Level>(bytes);
    case byte_class::token:
        break;
    }
    return ~space_bytes<Level>(bytes);
}

// Where the run of bytes of the class that [begin, end) ends in begins: `end` when its last byte
// is not of the class. 64 bytes at a time, since an item may fill the whole buffer.
template <kernel_level Level>
[[gnu::always_inline]] inline const unsigned char* class_run_start_at(const unsigned char* begin,
                                                                      const unsigned char* end, byte_class of)
{
    const unsigned char* run = end;
    while (run - begin >= 64) {
        const std::uint64_t inside = class_bits<Level>(run - 64, of);
        if (inside != ~std::uint64_t{0}) {
            return run - 64 + std::bit_width(~inside);
        }
        run -= 64;
    }
    while (run != begin && in_class(run[-1], of)) {
        --run;
    }
    return run;
}

// The kernel table's body: the search compiled whole for each level's instructions.
struct class_run_start_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static const unsigned char* run(const unsigned char* begin, const unsigned char* end,
                                                           byte_class of)
    {
        return class_run_start_at<Level>(begin, end, of);
    }
};

constexpr std::size_t pair_bytes = 2 * simd::block_bytes;

// The line ends of whole pairs of 64-byte blocks, counted in byte lanes by two counters that take
// the blocks in turn, so that the adds of one block do not wait on the last one's. Every buffer
// of a front-end's input is counted once its comparison is done with it, from the cache, so the
// count is bound by the cache's bandwidth.
struct newline_count_kernel {
    template <kernel_level Level>
    [[gnu::always_inline]] static std::uint64_t run(const unsigned char* bytes, std::size_t pairs)
    {
        using block = simd::block<Level>;
        using counter = simd::lane_counter<Level>;
        counter first;
        counter second;
        std::uint64_t count = 0;
        while (pairs != 0) {
            const std::size_t now = std::min<std::size_t>(pairs, counter::adds_before_take);
            for (std::size_t pair = 0; pair < now; ++pair, bytes += pair_bytes) {
                first.add(block(bytes).equal('\n'));
                second.add(block(bytes + simd::block_bytes).equal('\n'));
            }
            count += first.take() + second.take();
            pairs -= now;
        }
        return count;
    }
};

const unsigned char* class_run_start(const unsigned char* begin, const unsigned char* end, byte_class of)
{
    return simd::chosen_entry<class_run_start_kernel,
                              const unsigned char*(const unsigned char*, const unsigned char*, byte_class),
                              number_kernel_levels>()(begin, end, of);
}

} // namespace

// The bytes after the last whole pair are counted here, outside the kernel: clang 14, vectorising
// such a loop inside the 512-bit entry, stops with an internal error.
std::uint64_t count_newlines(const unsigned char* bytes, std::size_t length)
{
    const std::size_t pairs = length / pair_bytes;
    std::uint64_t count =
        simd::chosen_entry<newline_count_kernel, std::uint64_t(const unsigned char*, std::size_t)>()(bytes, pairs);
    for (std::size_t index = pairs * pair_bytes; index < length; ++index) {
        count += bytes[index] == '\n' ? 1 : 0;
    }
    return count;
}

namespace {

// The position just after [begin, end), from the position of `begin`, where [begin, end) holds
// `newlines` line ends.
text_position position_after(text_position from, const unsigned char* begin, const unsigned char* end,
                             std::uint64_t newlines)
{
    const auto length = static_cast<std::size_t>(end - begin);
    if (newlines == 0) {
        return {.line = from.line, .column = from.column + length};
    }
    const auto* const last = static_cast<const unsigned char*>(::memrchr(begin, '\n', length));
    return {.line = from.line + newlines, .column = static_cast<std::uint64_t>(end - last)};
}

text_position position_after(text_position from, const unsigned char* begin, const unsigned char* end)
{
    return position_after(from, begin, end, count_newlines(begin, static_cast<std::size_t>(end - begin)));
}

// The positions of places of a buffer, taken in order, from that of its first byte. The line ends
// of the stretch the comparison counted are its count; those around it are counted here. Each
// byte is read once, but for those between a place and the end of the comparison's stretch,
// read again to take them off.
class buffer_positions {
public:
    buffer_positions(text_position start, const unsigned char* begin, const input_stream::counted_lines& counted)
        : place_(begin),
          position_(start),
          counted_(begin),
          counted_stretch_(counted)
    {
    }

    // `place` is at or after the last one asked for.
    text_position at(const unsigned char* place)
    {
        const std::uint64_t newlines = newlines_before(place);
        position_ = position_after(position_, place_, place, newlines - newlines_);
        place_ = place;
        newlines_ = newlines;
        return position_;
    }

private:
    // Moves the count on to `to`, at or after where it stands.
    void count_to(const unsigned char* to)
    {
        counted_newlines_ += count_newlines(counted_, static_cast<std::size_t>(to - counted_));
        counted_ = to;
    }

    [[nodiscard]] std::uint64_t newlines_before(const unsigned char* place)
    {
        if (counted_ < counted_stretch_.begin) {
            count_to(std::min(place, counted_stretch_.begin));
        }
        if (counted_ == counted_stretch_.begin && place > counted_) {
            counted_ = counted_stretch_.end;
            counted_newlines_ += counted_stretch_.newlines;
        }
        if (place < counted_) {
            return counted_newlines_ - count_newlines(place, static_cast<std::size_t>(counted_ - place));
        }
        count_to(place);
        return counted_newlines_;
    }

    const unsigned char* place_; // the last place asked for, first the buffer's start
    text_position position_;     // its position
    std::uint64_t newlines_ = 0; // the line ends between the buffer's start and it
    const unsigned char* counted_;
    std::uint64_t counted_newlines_ = 0; // the line ends between the buffer's start and counted_
    input_stream::counted_lines counted_stretch_;
};

} // namespace

input_file::input_file(byte_source& source, std::span<unsigned char> buffer, place_items items)
    : source_(source),
      stream_(source, buffer),
      items_(items)
{
    stream_.set_discard_observer(this);
}

input_file::trailing_item input_file::item_at_end(const unsigned char* begin, const unsigned char* end) const
{
    switch (items_) {
    case place_items::characters:
        break;
    case place_items::numbers: {
        // Digits the comparison passed up to the buffer's end are not looked at again: a number
        // that runs on over buffers would otherwise be read once more in all of them.
        const input_stream::counted_lines counted = stream_.lines_counted();
        const unsigned char* const unknown_end = counted.digits_only && counted.end == end ? counted.begin : end;
        const unsigned char* const digits = class_run_start(begin, unknown_end, byte_class::digit);
        if (digits == begin && !head_.bytes.empty()) {
            // Digits all through, after the digits or the sign that the last buffer ended in.
            return {.start = begin, .goes_on = true};
        }
        const bool signed_number = digits != begin && (digits[-1] == '+' || digits[-1] == '-');
        return {.start = signed_number ? digits - 1 : digits, .goes_on = false};
    }
    case place_items::tokens: {
        const bool space = is_space(end[-1]);
        const unsigned char* const run = class_run_start(begin, end, space ? byte_class::space : byte_class::token);
        return {.start = run, .goes_on = run == begin && !head_.bytes.empty() && head_is_space_ == space};
    }
    }
    return {.start = end, .goes_on = false};
}

void input_file::discarding(const unsigned char* begin, const unsigned char* end, std::uint64_t offset)
{
    const auto offset_of = [&](const unsigned char* position) {
        return offset + static_cast<std::uint64_t>(position - begin);
    };
    const trailing_item item = item_at_end(begin, end);
    const unsigned char* const tail = end - std::min(static_cast<std::size_t>(end - begin), kept_bytes);
    // Up to the earlier of the tail's and the item's starts, then on.
    const unsigned char* const first = item.goes_on ? tail : std::min(tail, item.start);
    const unsigned char* const second = item.goes_on ? tail : std::max(tail, item.start);
    buffer_positions positions(buffer_position_, begin, stream_.lines_counted());
    const text_position at_first = positions.at(first);
    const text_position at_second = positions.at(second);
    buffer_position_ = positions.at(end);
    tail_.offset = offset_of(tail);
    tail_.position = tail == first ? at_first : at_second;
    tail_.bytes.assign(reinterpret_cast<const char*>(tail), static_cast<std::size_t>(end - tail));
    if (item.goes_on) {
        head_.bytes.append(reinterpret_cast<const char*>(begin),
                           std::min(static_cast<std::size_t>(end - begin), head_bytes - head_.bytes.size()));
        return;
    }
    head_.offset = offset_of(item.start);
    head_.position = item.start == first ? at_first : at_second;
    head_.bytes.assign(reinterpret_cast<const char*>(item.start),
                       std::min(static_cast<std::size_t>(end - item.start), head_bytes));
    head_is_space_ = item.start != end && is_space(*item.start);
}

text_position input_file::kept_run::position_at(std::uint64_t place) const
{
    const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(place - std::min(place, offset), bytes.size()));
    return position_after(position, start, start + length);
}

text_position input_file::position_of(std::uint64_t offset) const
{
    const std::uint64_t buffer_offset = stream_.buffer_offset();
    if (offset >= buffer_offset) {
        const auto held = static_cast<std::size_t>(std::min<std::uint64_t>(
            offset - buffer_offset, static_cast<std::uint64_t>(stream_.end() - stream_.buffer_start())));
        return position_after(buffer_position_, stream_.buffer_start(), stream_.buffer_start() + held);
    }
    return offset >= tail_.offset ? tail_.position_at(offset) : head_.position_at(offset);
}

std::string input_file::bytes_at(std::uint64_t offset, std::size_t count)
{
    const std::uint64_t buffer_offset = stream_.buffer_offset();
    std::string bytes;
    std::uint64_t from = offset;
    if (offset < tail_.offset) {
        // Only an item's first bytes are kept from so far back; they reach the buffer when the
        // item is short enough to be kept whole.
        if (offset != head_.offset || head_.bytes.empty()) {
            return {};
        }
        bytes = head_.bytes.substr(0, count);
        if (head_.offset + head_.bytes.size() != buffer_offset || bytes.size() == count) {
            return bytes;
        }
        from = buffer_offset;
    }
    read_ahead(from + (count - bytes.size()));
    const auto buffered = static_cast<std::size_t>(stream_.end() - stream_.buffer_start());
    std::string held = from < buffer_offset ? tail_.bytes : std::string();
    held.append(reinterpret_cast<const char*>(stream_.buffer_start()), buffered);
    held += ahead_;
    const std::uint64_t start = from < buffer_offset ? tail_.offset : buffer_offset;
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
