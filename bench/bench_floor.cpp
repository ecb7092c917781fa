// The floor for comparing two files: read() both in large blocks and memcmp() the blocks,
// nothing else. Exit status 0 when the files are equal, 1 when they differ, 2 on an error.
// Usage: bench_floor <file> <file>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

// Page-aligned: read() into a misaligned buffer copies several times slower.
alignas(4096) unsigned char first_block[block_size];
alignas(4096) unsigned char second_block[block_size];

int open_for_reading(const char* path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        std::perror(path);
        std::exit(2);
    }
    return fd;
}

// Fills the block unless the file ends first; returns how many bytes it holds.
std::size_t read_block(int fd, unsigned char* block)
{
    std::size_t filled = 0;
    while (filled < block_size) {
        const ssize_t got = read(fd, block + filled, block_size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::perror("read");
            std::exit(2);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("Usage: bench_floor <file> <file>\n", stderr);
        return 2;
    }
    const int first = open_for_reading(argv[1]);
    const int second = open_for_reading(argv[2]);
    for (;;) {
        const std::size_t first_length = read_block(first, first_block);
        const std::size_t second_length = read_block(second, second_block);
        if (first_length != second_length || std::memcmp(first_block, second_block, first_length) != 0) {
            return 1;
        }
        if (first_length == 0) {
            return 0;
        }
    }
}
