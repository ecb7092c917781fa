#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The writing end of a FIFO that a checker reads as one of its inputs. Writes that meet a
// checker which has already ended fail with EPIPE instead of killing the test.
class fifo_writer {
public:
    explicit fifo_writer(std::string path) : path_(std::move(path)), old_handler_(std::signal(SIGPIPE, SIG_IGN))
    {
        ::mkfifo(path_.c_str(), 0600);
    }
    ~fifo_writer()
    {
        close();
        std::signal(SIGPIPE, old_handler_);
    }
    fifo_writer(const fifo_writer&) = delete;
    fifo_writer& operator=(const fifo_writer&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    // Waits until the checker opens its end for reading.
    void open() { fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC); }

    // Sends the pieces one by one with a pause after each, the way a slow program writes.
    bool send_slowly(const std::vector<std::string>& pieces) const
    {
        for (const std::string& piece : pieces) {
            if (!send(piece)) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool send(const std::string& bytes) const
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t count = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
            if (count <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(count);
        }
        return true;
    }

    void close()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    std::string path_;
    void (*old_handler_)(int);
    int fd_ = -1;
};

// Polls for the child's end without reaping it; a guard against a hang, not a measure of speed.
inline bool ended_within(pid_t child, std::chrono::milliseconds limit)
{
    for (auto waited = std::chrono::milliseconds(0); waited <= limit; waited += std::chrono::milliseconds(10)) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
