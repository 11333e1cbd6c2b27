/*
 * Works out the game's data and config folders from the environment and creates them on demand.
 * from_environment runs xdg_folder for each, which tries the XDG variable and then home_folder,
 * whose last resort is the current folder. Nothing is created until data_file or config_file calls
 * ensure_folder. On failure that asks first_report whether to log and folder_failure for a
 * readable reason.
 */
#include "engine/services/DataFolder.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <set>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

std::filesystem::path home_folder(const DataFolder::Environment& environment) {
    if (auto home = environment("HOME"); home && !home->empty()) {
        return *home;
    }
    // A service started without HOME still has a password entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means the user has no entry, so both are tested. The
    // strings in entry point into buffer, so the path is built while buffer is alive.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    log_warning("No home folder found; keeping game files under the current folder");
    return std::filesystem::current_path();
}

std::filesystem::path xdg_folder(const DataFolder::Environment& environment, const char* variable,
                                 const std::filesystem::path& fallback_below_home) {
    if (auto value = environment(variable); value && !value->empty()) {
        std::filesystem::path path(*value);
        // An absolute /srv/data gives /srv/data/lanerush; a relative value is logged and falls
        // through to the home folder.
        if (path.is_absolute()) {
            return path / DataFolder::game_dir;
        }
        log_warning("Ignoring ${} = \"{}\": it is not an absolute path", variable, *value);
    }
    return home_folder(environment) / fallback_below_home / DataFolder::game_dir;
}

// Why `dir` is not a folder: the part of its path that is a file, when one
// is in the way (the system says only "Not a directory"), else the system's word.
std::string folder_failure(const std::filesystem::path& dir, const std::error_code& error) {
    // Walks up to the nearest part that exists. With /a/b/c where /a/b is a file, c does not
    // exist, then b does and is no directory, so b is named.
    for (std::filesystem::path part = dir; !part.empty(); part = part.parent_path()) {
        std::error_code ignored;
        auto status = std::filesystem::status(part, ignored);
        if (std::filesystem::is_directory(status)) {
            break;
        }
        if (std::filesystem::exists(status)) {
            return fmt::format("{} is a file, not a folder", part.string());
        }
        // The root is its own parent, so without this the walk would not end.
        if (part == part.parent_path()) {
            break;
        }
    }
    return error ? error.message() : std::strerror(ENOTDIR);
}

// Every file asked for in a folder that cannot be made would say it again.
bool first_report(const std::filesystem::path& dir) {
    // Both live as long as the process. Normalising makes a/./b and a/b one entry, and insert
    // yields true only the first time.
    static std::mutex mutex;
    static std::set<std::filesystem::path> reported;
    std::lock_guard lock(mutex);
    return reported.insert(dir.lexically_normal()).second;
}

} // namespace

std::optional<std::string> DataFolder::process_environment(const char* name) {
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}

DataFolder DataFolder::from_environment(const Environment& environment) {
    return DataFolder(xdg_folder(environment, "XDG_DATA_HOME", ".local/share"),
                      xdg_folder(environment, "XDG_CONFIG_HOME", ".config"));
}

DataFolder::DataFolder(std::filesystem::path data_dir, std::filesystem::path config_dir)
    : data_(std::move(data_dir)), config_(std::move(config_dir)) {}

bool DataFolder::ensure_folder(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir, error)) {
        if (first_report(dir)) {
            log_error("Cannot create the folder {}: {}", dir.string(), folder_failure(dir, error));
        }
        return false;
    }
    return true;
}

std::filesystem::path DataFolder::data_file(std::string_view name) const {
    ensure_folder(data_);
    return data_ / name;
}

std::filesystem::path DataFolder::config_file(std::string_view name) const {
    ensure_folder(config_);
    return config_ / name;
}

} // namespace engine
