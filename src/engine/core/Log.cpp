#include "engine/core/Log.hpp"

#include <cstdio>

namespace engine {

namespace {
// Keeps a long session from growing the in-memory record without bound.
constexpr std::size_t max_recorded_lines = 10000;
} // namespace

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
    if (file_.is_open()) {
        file_ << '[' << level_name(level) << "] " << text << '\n';
        file_.flush();
    }
    if (lines_.size() >= max_recorded_lines) {
        lines_.erase(lines_.begin(), lines_.begin() + max_recorded_lines / 2);
    }
    lines_.push_back({level, std::move(text)});
}

void Log::set_file(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    file_.close();
    if (!path.empty()) {
        file_.open(path, std::ios::app);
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
