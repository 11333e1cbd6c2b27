#include "engine/services/DataFolderLock.hpp"

#include "engine/services/FileSystem.hpp"

#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

namespace {

// The process id the holder wrote, for the message; empty when unknown.
std::string holder_of(int fd) {
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return {};
    }
    std::string pid(text, static_cast<std::size_t>(got));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) {
        pid.pop_back();
    }
    return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

void write_holder(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        // Only a courtesy for the message of a second copy: a failure changes nothing.
        [[maybe_unused]] ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
}

} // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / file_name;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        problem_ =
            fmt::format("cannot open the lock file {}: {}", file.string(), error_text(errno));
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        write_holder(fd_);
        return;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        state_ = State::Busy;
        const std::string pid = holder_of(fd_);
        problem_ = fmt::format("The game is already running with the data folder {}{}.",
                               folder.string(), pid.empty() ? "" : " (process " + pid + ")");
    } else {
        problem_ =
            fmt::format("cannot lock the data folder {}: {}", folder.string(), error_text(error));
    }
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        // Closing drops the lock; the file stays, as removing it would race a newcomer.
        ::close(fd_);
    }
}

} // namespace engine
