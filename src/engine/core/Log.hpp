#pragma once

#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The platform log: standard error, a log file in the data folder, and an
// in-memory record that tests and scenarios read. Any thread may write.
// The file and the record keep every line; the terminal shows only what the
// player should see (warnings and errors) unless asked for more (--verbose).
class Log {
public:
    enum class Level { Info, Warning, Error };

    struct Line {
        Level level;
        std::string text;
    };

    static Log& instance();
    ~Log();

    void write(Level level, std::string text);
    void set_file(const std::filesystem::path& path);
    void set_echo(bool echo_to_stderr);
    // The least level shown on standard error; Warning unless verbose.
    void set_terminal_level(Level level);
    Level terminal_level() const;
    std::vector<Line> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int fd_ = -1;
    bool echo_ = true;
    Level terminal_level_ = Level::Warning;
};

const char* level_name(Log::Level level);

template <class... A> void log_info(fmt::format_string<A...> format, A&&... args) {
    Log::instance().write(Log::Level::Info, fmt::format(format, std::forward<A>(args)...));
}
template <class... A> void log_warning(fmt::format_string<A...> format, A&&... args) {
    Log::instance().write(Log::Level::Warning, fmt::format(format, std::forward<A>(args)...));
}
template <class... A> void log_error(fmt::format_string<A...> format, A&&... args) {
    Log::instance().write(Log::Level::Error, fmt::format(format, std::forward<A>(args)...));
}

} // namespace engine
