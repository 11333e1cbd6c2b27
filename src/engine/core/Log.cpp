/*
 * Sends each message to standard error, to an optional file and to a list in memory, under one
 * mutex so that lines from several threads do not mix. The echo and level settings filter standard
 * error alone. Setting a file closes the one before it, and a refused file leaves the other two
 * outputs working.
 */
#include "engine/core/Log.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
// Keeps a long session from growing the in-memory record without bound.
constexpr std::size_t max_recorded_lines = 10000;
} // namespace

// Built on first use; when threads race here, the language lets one build it while the others
// wait.
Log& Log::instance() {
    static Log log;
    return log;
}

const char* level_name(Log::Level level) {
    switch (level) {
    case Log::Level::Info:
        return "info";
    case Log::Level::Warning:
        return "warning";
    case Log::Level::Error:
        return "error";
    }
    return "info";
}

void Log::write(Level level, std::string text) {
    std::lock_guard lock(mutex_);
    if (echo_ && level >= terminal_level_) {
        std::fprintf(stderr, "[%s] %s\n", level_name(level), text.c_str());
    }
    if (fd_ >= 0) {
        const std::string line = std::string("[") + level_name(level) + "] " + text + "\n";
        // One append a line, so a crash never leaves two lines run together.
        std::size_t done = 0;
        // A write may take only part of the line, so the loop goes on from where it stopped. An
        // interrupting signal means trying again; any other failure drops the rest of this line
        // from the file.
        while (done < line.size()) {
            ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            done += static_cast<std::size_t>(written);
        }
    }
    // At 10000 lines the oldest 5000 go at once, leaving 5001 after this append, so the list is
    // not shifted on every later call.
    if (lines_.size() >= max_recorded_lines) {
        lines_.erase(lines_.begin(), lines_.begin() + max_recorded_lines / 2);
    }
    lines_.push_back({level, std::move(text)});
}

Log::~Log() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void Log::set_file(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (path.empty()) {
        return;
    }
    // Never through a link, and never a pipe or device that could stall the game.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                 0644);
    // errno is read at once, before another call can change it.
    std::string refusal = fd_ < 0 ? (errno == ELOOP ? "it is a link" : std::strerror(errno)) : "";
    struct stat status {};
    // Asks the open descriptor and not the path, so the answer is about the very file that would
    // be written.
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        refusal = "it is not a regular file";
    }
    if (fd_ < 0) {
        // Printed directly because write() would lock mutex_, which this thread already holds.
        std::fprintf(stderr, "[warning] The log file %s is not kept: %s\n", path.c_str(),
                     refusal.c_str());
    }
}

void Log::set_echo(bool echo_to_stderr) {
    std::lock_guard lock(mutex_);
    echo_ = echo_to_stderr;
}

void Log::set_terminal_level(Level level) {
    std::lock_guard lock(mutex_);
    terminal_level_ = level;
}

Log::Level Log::terminal_level() const {
    std::lock_guard lock(mutex_);
    return terminal_level_;
}

std::vector<Log::Line> Log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
