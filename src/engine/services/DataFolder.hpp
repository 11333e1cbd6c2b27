#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where the game keeps its files, after the XDG base-directory rules: the data
// folder (progress, analytics, log) and the config folder (settings.json). A
// front end can point either elsewhere (--data-dir) so that tests and bots never
// touch the player's own files. Folders are created only when a file is asked for.
class DataFolder {
public:
    static constexpr std::string_view game_dir = "lanerush";

    // Looks up an environment variable; replaceable so tests need not touch the process.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static std::optional<std::string> process_environment(const char* name);

    // $XDG_DATA_HOME/lanerush and $XDG_CONFIG_HOME/lanerush, falling back to
    // ~/.local/share/lanerush and ~/.config/lanerush. Relative XDG values are
    // ignored, as the XDG rules ask.
    static DataFolder from_environment(const Environment& environment = process_environment);

    DataFolder(std::filesystem::path data_dir, std::filesystem::path config_dir);

    const std::filesystem::path& data_dir() const { return data_; }
    const std::filesystem::path& config_dir() const { return config_; }
    void set_data_dir(std::filesystem::path dir) { data_ = std::move(dir); }
    void set_config_dir(std::filesystem::path dir) { config_ = std::move(dir); }

    // The path of a file in the folder, creating the folder first. A folder that
    // cannot be created is logged; opening the file then fails on its own.
    std::filesystem::path data_file(std::string_view name) const;
    std::filesystem::path config_file(std::string_view name) const;

    // Creates the folder (and its parents); false with a log line when impossible.
    static bool ensure_folder(const std::filesystem::path& dir);

private:
    std::filesystem::path data_;
    std::filesystem::path config_;
};

} // namespace engine
