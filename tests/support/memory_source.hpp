#pragma once

#include "input/input_stream.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Whether a memory_source serves its bytes again, as a regular file does, or not, as a pipe.
enum class reading_again { possible, impossible };

// Hands out a fixed text in blocks whose sizes cycle through `block_sizes`, the way a pipe
// delivers data piece by piece; reads again in blocks of the same sizes. Counts the reads that met
// the end, so tests can tell that a reader never asks a finished side again.
class memory_source final : public byte_source {
public:
    memory_source(std::string data, std::vector<std::size_t> block_sizes,
                  reading_again rereading = reading_again::possible)
        : data_(std::move(data)),
          block_sizes_(std::move(block_sizes)),
          rereading_(rereading)
    {
    }

    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override
    {
        const std::size_t block = block_sizes_.empty() ? capacity : block_sizes_[reads_++ % block_sizes_.size()];
        const std::size_t count = std::min({capacity, block, data_.size() - position_});
        std::memcpy(buffer, data_.data() + position_, count);
        position_ += count;
        reads_at_end_ += count == 0 ? 1 : 0;
        return count;
    }

    [[nodiscard]] bool can_read_again() override { return rereading_ == reading_again::possible; }

    std::size_t read_again(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override
    {
        if (rereading_ == reading_again::impossible || offset >= data_.size()) {
            return 0;
        }
        const std::size_t block = block_sizes_.empty() ? capacity : block_sizes_[reads_again_++ % block_sizes_.size()];
        const std::size_t count = std::min({capacity, block, data_.size() - static_cast<std::size_t>(offset)});
        std::memcpy(buffer, data_.data() + offset, count);
        return count;
    }

    [[nodiscard]] std::size_t consumed() const { return position_; }
    [[nodiscard]] std::size_t reads_at_end() const { return reads_at_end_; }

private:
    std::string data_;
    std::vector<std::size_t> block_sizes_;
    std::size_t position_ = 0;
    std::size_t reads_ = 0;
    std::size_t reads_at_end_ = 0;
    reading_again rereading_;
    std::size_t reads_again_ = 0;
};

// The block layouts every reader test runs through: single bytes, odd small sizes that put
// boundaries everywhere, a size near the vector width, and whole buffers.
inline const std::vector<std::vector<std::size_t>>& block_layouts()
{
    static const std::vector<std::vector<std::size_t>> layouts{{1}, {2}, {3, 1, 5}, {7}, {15, 17}, {64}, {}};
    return layouts;
}

inline std::string describe_layout(const std::vector<std::size_t>& layout)
{
    if (layout.empty()) {
        return "whole buffers";
    }
    std::string text = "blocks";
    for (const std::size_t size : layout) {
        text += ' ';
        text += std::to_string(size);
    }
    return text;
}
