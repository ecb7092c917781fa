/*
 * Copies bytes to a chosen offset from a 64-byte boundary, inside a larger vector whose other
 * bytes are 0xEE.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A buffer whose data starts `alignment` bytes past a 64-byte boundary.
class aligned_bytes {
public:
    aligned_bytes(const std::vector<unsigned char>& bytes, std::size_t alignment)
        : storage_(bytes.size() + 128, 0xEE),
          start_(alignment + (64 - reinterpret_cast<std::uintptr_t>(storage_.data()) % 64) % 64)
    {
        if (!bytes.empty()) {
            std::memcpy(storage_.data() + start_, bytes.data(), bytes.size());
        }
    }

    [[nodiscard]] const unsigned char* data() const { return storage_.data() + start_; }

private:
    std::vector<unsigned char> storage_;
    // Declared after storage_ because its initializer reads storage_.data().
    std::size_t start_;
};
