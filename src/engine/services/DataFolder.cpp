#include "engine/services/DataFolder.hpp"

#include "engine/core/Log.hpp"

#include <cstdlib>
#include <pwd.h>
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
        if (path.is_absolute()) {
            return path / DataFolder::game_dir;
        }
        log_warning("Ignoring ${} = \"{}\": it is not an absolute path", variable, *value);
    }
    return home_folder(environment) / fallback_below_home / DataFolder::game_dir;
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
        log_error("Cannot create the folder {}: {}", dir.string(),
                  error ? error.message() : "a file of that name is in the way");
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
