#pragma once

#include "engine/services/Analytics.hpp"

#include <chrono>
#include <filesystem>
#include <functional>

namespace engine {

// Custom events appended to a local file, one JSON object a line:
//
//   {"time":"2024-05-01T12:00:00.125Z","event":"Quit"}
//
// Nothing leaves the machine. Each line goes out in a single append, so a crash
// loses at most the event being written and never garbles earlier ones; a
// line a crash cut short is ended before the next session's first event. When
// switched off (the "analytics" setting) no file is created or written.
class FileAnalytics : public Analytics {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // A file that has grown past this at start-up is moved to <file>.1 first.
    static constexpr std::uintmax_t rotate_bytes = 4u << 20;

    explicit FileAnalytics(std::filesystem::path file, bool enabled = true, WallClock clock = {});
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    void custom_event(const std::string& name) override;

    void set_enabled(bool enabled);
    bool enabled() const;
    const std::filesystem::path& file() const { return file_; }

    // One line as written, without the newline.
    static std::string format_line(std::chrono::system_clock::time_point time,
                                   const std::string& name);

private:
    bool open_locked();
    void end_partial_line();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    WallClock clock_;
    bool enabled_;
    int fd_ = -1;
    bool failure_logged_ = false;
};

} // namespace engine
