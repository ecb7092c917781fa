/*
 * Opens a file for writing, checks through the open descriptor what it is, and only then empties
 * it; the write helpers finish the job. A successful open hands the descriptor to the caller,
 * while a refused or failed one leaves nothing open.
 */
#include "written_files/written_file.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_identity identity(const struct stat& status)
{
    // Inode numbers are unique only within one device, so both are needed to tell files apart.
    return {.device = status.st_dev, .inode = status.st_ino};
}

// Why a file opened for writing must be left as it is, or null when it may be emptied.
const char* refusal_of(int fd, const written_file_rules& rules)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return "it is not a regular file";
    }
    // A link count above 1 means that the same file is also reachable under another name.
    if (rules.own_single_link && (status.st_nlink != 1 || status.st_uid != ::geteuid())) {
        return "it is not a file of this user's with one name";
    }
    if (std::ranges::find(rules.inputs, identity(status)) != rules.inputs.end()) {
        return "it is one of the inputs";
    }
    return nullptr;
}

} // namespace

std::optional<file_identity> identity_of_path(const char* path)
{
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return identity(status);
}

std::optional<file_identity> identity_of_descriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return identity(status);
}

opened_for_writing open_written_file(int directory_fd, const char* path, const written_file_rules& rules)
{
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of holding the check.
    const int fd =
        ::openat(directory_fd, path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return {.error = errno};
    }
    // The open has no O_TRUNC, so a file refused here keeps its contents.
    if (const char* const refusal = refusal_of(fd, rules); refusal != nullptr) {
        ::close(fd);
        return {.refusal = refusal};
    }
    if (::ftruncate(fd, 0) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return {.error = error};
    }
    return {.fd = fd};
}

int write_whole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written > 0) {
            // A write may take only part: of 10 bytes with 4 written, the next round offers the
            // other 6.
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            // Without this, a write that takes nothing would loop forever.
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int write_and_close(int fd, std::string_view text)
{
    const int error = write_whole(fd, text);
    // The descriptor is closed even after a failed write, whose error takes precedence over one
    // from close.
    if (::close(fd) != 0 && error == 0) {
        return errno;
    }
    return error;
}
