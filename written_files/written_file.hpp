#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>

// A file that a check writes lies at a path that another party may have prepared: the
// contestant's program, which shares a /tmp with the record, or a judge's setup that names a
// report file. It is opened without following a symbolic link or waiting for a FIFO's reader,
// and emptied only once it proves to be a regular file that none of the check's inputs is.

struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const file_identity&, const file_identity&) = default;
};

// The file at `path` (a symbolic link followed), or open at `fd`; nothing when there is none.
std::optional<file_identity> identity_of_path(const char* path);
std::optional<file_identity> identity_of_descriptor(int fd);

struct written_file_rules {
    std::span<const file_identity> inputs{}; // files that it must not be
    bool own_single_link = false;            // only a file of the effective user with no other name
};

struct opened_for_writing {
    int fd = -1;
    // Why the file found at the path is not written, where open(2) itself did not fail.
    const char* refusal = nullptr;
    int error = 0; // errno of a failed open or truncation
};

// Opens `path`, relative to `directory_fd` (or AT_FDCWD), created or emptied.
opened_for_writing open_written_file(int directory_fd, const char* path, const written_file_rules& rules);

// Writes all of `text` to `fd`; returns 0, or the errno of the write that failed (EFBIG for a
// write cut short at a file size limit, EPIPE for a pipe that nobody reads).
int write_whole(int fd, std::string_view text);

// write_whole, then closes `fd`; returns 0, or the errno of the write or the close that failed.
int write_and_close(int fd, std::string_view text);
