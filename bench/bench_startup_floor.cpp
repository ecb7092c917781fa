// The floor for one whole check: what any checker under the record contract must do, and
// nothing else. Opens the record /tmp/_eval.score, then both files, reads both to the end in
// 1 MiB blocks (the checkers' buffer size) comparing them with memcmp(), writes the two-line
// record and exits with 1 when the files are equal, 0 otherwise. Linked statically and free of
// stdio, so that its start costs what a process start costs.
// Usage: bench_startup_floor <in> <out> <ans>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

alignas(4096) unsigned char out_block[block_size];
alignas(4096) unsigned char ans_block[block_size];

// One read() per block, as the checkers make: from a regular file it brings all that the block
// can hold, so two equal files give equal blocks. Returns how many bytes it brought, or -1.
ssize_t read_block(int fd, unsigned char* block)
{
    ssize_t got = 0;
    do {
        got = read(fd, block, block_size);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool equal_files(int out, int ans)
{
    for (;;) {
        const ssize_t out_length = read_block(out, out_block);
        const ssize_t ans_length = read_block(ans, ans_block);
        if (out_length < 0 || out_length != ans_length ||
            std::memcmp(out_block, ans_block, static_cast<std::size_t>(out_length)) != 0) {
            return false;
        }
        if (out_length == 0) {
            return true;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        constexpr std::string_view usage = "Usage: bench_startup_floor <in> <out> <ans>\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, usage.data(), usage.size());
        return 2;
    }
    const int record = open("/tmp/_eval.score", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int out = open(argv[2], O_RDONLY | O_CLOEXEC);
    const int ans = open(argv[3], O_RDONLY | O_CLOEXEC);
    if (record < 0 || out < 0 || ans < 0) {
        return 2;
    }
    const bool equal = equal_files(out, ans);
    const std::string_view lines = equal ? "Right output!!!\n10\n" : "Player's number differs with the answer!\n0\n";
    const bool written = write(record, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    return written && close(record) == 0 ? (equal ? 1 : 0) : 2;
}
