/*
 * Turns each named event into one JSON line and appends it to a local file that is opened on the
 * first event recorded while enabled. The descriptor then stays open until destruction, even when
 * recording is switched off, so rotation is considered only before the file is open. One mutex
 * guards the switch, the descriptor and the failure flag. Open and write failures share that flag,
 * so an object logs one such warning at most.
 */
#include "engine/services/FileAnalytics.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

FileAnalytics::FileAnalytics(std::filesystem::path file, bool enabled, WallClock clock)
    : file_(std::move(file)), clock_(std::move(clock)), enabled_(enabled) {
    if (!clock_) {
        clock_ = [] { return std::chrono::system_clock::now(); };
    }
}

FileAnalytics::~FileAnalytics() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FileAnalytics::set_enabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool FileAnalytics::enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

std::string FileAnalytics::format_line(std::chrono::system_clock::time_point time,
                                       const std::string& name) {
    using namespace std::chrono;
    auto since_epoch = time.time_since_epoch();
    // Flooring keeps the milliseconds within 0 to 999 before 1970 too: -0.5 s gives second -1 and
    // 500 ms.
    auto whole = floor<seconds>(since_epoch);
    auto millis = duration_cast<milliseconds>(since_epoch - whole).count();
    std::time_t stamp = static_cast<std::time_t>(whole.count());
    std::tm parts{};
    gmtime_r(&stamp, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    nlohmann::json line = {{"time", fmt::format("{}.{:03}Z", text, millis)}, {"event", name}};
    // A name that is not valid UTF-8 gets replacement characters; the default handler would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The caller holds mutex_.
bool FileAnalytics::open_locked() {
    if (fd_ >= 0) {
        return true;
    }
    std::error_code error;
    // On failure file_size() returns the largest possible value, which passes the comparison, so
    // the error test is what stops a rename when no file exists yet.
    if (std::filesystem::file_size(file_, error) > rotate_bytes && !error) {
        std::filesystem::path old = file_;
        old += ".1";
        std::filesystem::rename(file_, old, error);
    }
    // Never through a link: the events stay in the data folder.
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (!failure_logged_) {
            failure_logged_ = true;
            log_warning("Analytics events are not recorded: cannot open {}: {}", file_.string(),
                        std::strerror(errno));
        }
        return false;
    }
    end_partial_line();
    return true;
}

// A session killed in the middle of a write leaves a line without its end;
// the next event must start a line of its own.
void FileAnalytics::end_partial_line() {
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || status.st_size == 0) {
        return;
    }
    char last = '\n';
    // This read needs the file open for reading as well as appending.
    if (::pread(fd_, &last, 1, status.st_size - 1) == 1 && last != '\n') {
        const char newline = '\n';
        [[maybe_unused]] ssize_t written = ::write(fd_, &newline, 1);
    }
}

void FileAnalytics::custom_event(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!enabled_ || !open_locked()) {
        return;
    }
    // The newline joins the text beforehand so that one write carries both.
    std::string line = format_line(clock_(), name) + "\n";
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(line.size()) && !failure_logged_) {
        failure_logged_ = true;
        log_warning("Analytics event \"{}\" not fully written to {}", name, file_.string());
    }
}

} // namespace engine
