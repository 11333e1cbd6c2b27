#pragma once

#include "engine/services/Device.hpp"
#include "engine/services/FileSystem.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a build or a player may change without touching code: the pages the
// game links to, the sharing text, the rewarded-video unit and the local
// switches. The defaults below are built in; settings.json in the config
// folder overrides any of them by field name, for example
//
//   {"rating_page": "https://lanerush.example.com/rate", "network": "offline"}
//
// A missing file is normal. A file that cannot be read or parsed keeps every
// default; a field of the wrong type or value keeps its own default; an
// unknown field is ignored. Each case is logged naming the file and the field.
// A "_help" object, as in the example file, is skipped without a word.
class Settings {
public:
    static constexpr std::string_view file_name = "settings.json";

    std::string rating_page = "https://lanerush.example.com/rate";
    std::string privacy_policy = "https://lanerush.example.com/privacy";
    std::string more_games_page = "https://games.example.com/";
    // The two sponsored games offered on the results and pause screens.
    std::string run_sponsor_game_one = "https://games.example.com/harbour-hop";
    std::string run_sponsor_game_two = "https://games.example.com/sky-courier";
    std::string social_page = "https://social.example.org/lanerush";
    std::string video_channel = "https://video.example.org/lanerush";
    // The cross-promotion tile alternates between these every interval.
    std::string sponsor_tile_game_one = "https://games.example.com/harbour-hop";
    std::string sponsor_tile_game_two = "https://games.example.com/sky-courier";
    float sponsor_tile_interval = 5.0f; // seconds
    std::string share_subject = "Lane Rush";
    std::string share_text = "Weave through traffic with me: https://lanerush.example.com/get";
    std::string rewarded_unit_id = "lanerush-rewarded-01";
    // Asks the ad service for its test videos instead of real ones.
    bool rewarded_test_mode = false;
    bool analytics_enabled = true;
    Device::Network network = Device::Network::Auto;
    // "" checks the routing table; "ip:port" tries a TCP connect (see DesktopDevice).
    std::string network_probe;

    // The defaults with the good fields of `file` applied. Problems are logged
    // and, when `problems` is given, also appended to it.
    static Settings load(const std::filesystem::path& file,
                         std::vector<std::string>* problems = nullptr);
    // The same, reading through `files`.
    static Settings load(const std::filesystem::path& file, std::vector<std::string>* problems,
                         FileSystem& files);
    // Applies the fields of a JSON text; `source` names it in messages.
    void apply(std::string_view json_text, const std::string& source,
               std::vector<std::string>* problems = nullptr);
    // Every field, as a settings file would hold it.
    std::string to_json() const;
    // Every field at its default, after a "_help" object saying what each does.
    static std::string example_json();
    // Writes example_json() to `file`; refuses, with a message, to replace a
    // file that is already there.
    static std::optional<std::string> write_example(const std::filesystem::path& file);

    bool operator==(const Settings&) const = default;
};

} // namespace engine
