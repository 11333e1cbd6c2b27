/*
 * Turns a JSON settings file into a Settings object and back, driven by one table that ties each
 * field's name to its kind, its help text and its member. Loading starts from the defaults and
 * overwrites a member only when its value passes the check for its kind, so one bad field does not
 * cost the others. Problems are logged and, if the caller wants them, collected as text. The same
 * table produces the JSON output and the commented example, so a new row reaches reading, writing
 * and help together.
 */
#include "engine/services/Settings.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace engine {

namespace {

using nlohmann::json;

// A settings file is a screenful of text; anything this large is a mistake.
constexpr std::size_t max_file_bytes = 1u << 20;
constexpr float max_interval_seconds = 3600;
// The example file explains its fields under this name; the reader skips it.
constexpr std::string_view help_field = "_help";

// Selects the check a value must pass, which is finer than its C++ type: four of these kinds are
// all stored as strings.
enum class Kind { WebAddress, Text, Identifier, Seconds, Switch, NetworkMode, ProbeAddress };

// One row of the table. The member pointer's type must agree with what parse_field returns for the
// kind, for instance a float member for Seconds, because apply() fetches the value by the member's
// type and a mismatch would throw.
struct Field {
    const char* name;
    Kind kind;
    const char* meaning;
    std::variant<std::string Settings::*, float Settings::*, bool Settings::*,
                 Device::Network Settings::*>
        member;
};

// Names must be unique, since they are the keys in the file. The order of the rows is the order of
// the fields in the example file, and renaming one makes existing files report it as unknown.
const Field fields[] = {
    {"rating_page", Kind::WebAddress, "page the Rate button opens", &Settings::rating_page},
    {"privacy_policy", Kind::WebAddress, "page the Privacy button opens",
     &Settings::privacy_policy},
    {"more_games_page", Kind::WebAddress, "page the More Games button opens",
     &Settings::more_games_page},
    {"run_sponsor_game_one", Kind::WebAddress,
     "first game offered on the results and pause screens", &Settings::run_sponsor_game_one},
    {"run_sponsor_game_two", Kind::WebAddress,
     "second game offered on the results and pause screens", &Settings::run_sponsor_game_two},
    {"social_page", Kind::WebAddress, "page the social button opens", &Settings::social_page},
    {"video_channel", Kind::WebAddress, "page the video channel button opens",
     &Settings::video_channel},
    {"sponsor_tile_game_one", Kind::WebAddress, "first game the menu's sponsor tile shows",
     &Settings::sponsor_tile_game_one},
    {"sponsor_tile_game_two", Kind::WebAddress, "second game the menu's sponsor tile shows",
     &Settings::sponsor_tile_game_two},
    {"sponsor_tile_interval", Kind::Seconds,
     "seconds before the sponsor tile switches game, above 0 up to 3600",
     &Settings::sponsor_tile_interval},
    {"share_subject", Kind::Text, "subject of the text the Share button sends",
     &Settings::share_subject},
    {"share_text", Kind::Text, "text the Share button sends", &Settings::share_text},
    {"rewarded_unit_id", Kind::Identifier, "which rewarded video the ad service plays; no spaces",
     &Settings::rewarded_unit_id},
    {"rewarded_test_mode", Kind::Switch, "true asks the ad service for its test videos",
     &Settings::rewarded_test_mode},
    {"analytics", Kind::Switch, "false keeps the game from writing analytics.jsonl",
     &Settings::analytics_enabled},
    {"network", Kind::NetworkMode,
     "\"auto\" detects the connection, \"online\" or \"offline\" force it", &Settings::network},
    {"network_probe", Kind::ProbeAddress,
     "empty: check the routing table; \"ip:port\": try to connect there", &Settings::network_probe},
};

// The new value for a field, or why `value` cannot be it.
using Parsed = std::variant<std::string, float, bool, Device::Network>;
// A type of its own, so that a reason for refusal cannot be confused with an accepted string
// value.
struct Rejection {
    std::string why;
};

// Checks the JSON type first and the content second, because reading a value as the wrong type
// would throw. It changes no settings; the caller stores the result.
std::variant<Parsed, Rejection> parse_field(Kind kind, const json& value) {
    auto wrong_type = [&](const char* wanted) {
        return Rejection{fmt::format("expected {}, found {}", wanted, value.type_name())};
    };
    switch (kind) {
    case Kind::WebAddress: {
        if (!value.is_string()) {
            return wrong_type("an http or https address");
        }
        const auto& text = value.get_ref<const std::string&>();
        // The check gives a reason when it refuses the address and nothing when it accepts it.
        if (auto why = Device::check_web_address(text)) {
            return Rejection{*why};
        }
        return Parsed(text);
    }
    case Kind::Text:
        if (!value.is_string()) {
            return wrong_type("a string");
        }
        return Parsed(value.get<std::string>());
    case Kind::Identifier:
    case Kind::ProbeAddress: {
        if (!value.is_string()) {
            return wrong_type("a string");
        }
        const auto& text = value.get_ref<const std::string&>();
        // Only an identifier must have text; an empty probe address is a valid choice and passes.
        if (kind == Kind::Identifier && text.empty()) {
            return Rejection{"the identifier is empty"};
        }
        if (text.find_first_of(" \t\r\n") != std::string::npos) {
            return Rejection{"it contains white space"};
        }
        return Parsed(text);
    }
    case Kind::Seconds: {
        if (!value.is_number()) {
            return wrong_type("a number of seconds");
        }
        // Checked as the float it is kept in: 1e-50 is above 0 only as a double.
        const float seconds = static_cast<float>(
            std::clamp(value.get<double>(), -1.0, double{max_interval_seconds} + 1));
        // The clamp above keeps the conversion to float in range yet leaves bad values bad: 5000
        // becomes 3601 and -7 becomes -1, and both are refused here. The message prints the value
        // as it stood in the file, not the clamped one.
        if (!(seconds > 0) || seconds > max_interval_seconds) {
            return Rejection{fmt::format("{} is not between 0 and {} seconds", value.dump(),
                                         max_interval_seconds)};
        }
        return Parsed(seconds);
    }
    case Kind::Switch:
        if (!value.is_boolean()) {
            return wrong_type("true or false");
        }
        return Parsed(value.get<bool>());
    case Kind::NetworkMode: {
        if (!value.is_string()) {
            return wrong_type("\"auto\", \"online\" or \"offline\"");
        }
        if (auto mode = Device::parse_network(value.get_ref<const std::string&>())) {
            return Parsed(*mode);
        }
        return Rejection{
            fmt::format("{} is not \"auto\", \"online\" or \"offline\"", value.dump())};
    }
    }
    // Reached only if a kind has no case above.
    return Rejection{"unknown kind"};
}

// The log gets the message even when the caller passes no list; the log call comes first because
// the message is moved into the list afterwards.
void report(std::vector<std::string>* problems, std::string message) {
    log_warning("{}", message);
    if (problems) {
        problems->push_back(std::move(message));
    }
}

} // namespace

void Settings::apply(std::string_view json_text, const std::string& source,
                     std::vector<std::string>* problems) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    json root = json::parse(json_text, nullptr, false);
    if (root.is_discarded()) {
        report(problems, fmt::format("Settings file {}: not valid JSON; using the built-in "
                                     "defaults for every field",
                                     source));
        return;
    }
    if (!root.is_object()) {
        report(problems, fmt::format("Settings file {}: expected a JSON object of fields, found "
                                     "{}; using the built-in defaults for every field",
                                     source, root.type_name()));
        return;
    }
    for (const auto& [name, value] : root.items()) {
        if (name == help_field) {
            continue;
        }
        const Field* field = nullptr;
        // An unknown name leaves the pointer null and is reported below, so a misspelt field does
        // not go unnoticed.
        for (const auto& candidate : fields) {
            if (name == candidate.name) {
                field = &candidate;
            }
        }
        if (!field) {
            report(problems,
                   fmt::format("Settings file {}: unknown field \"{}\" ignored", source, name));
            continue;
        }
        auto parsed = parse_field(field->kind, value);
        if (auto* rejected = std::get_if<Rejection>(&parsed)) {
            report(problems, fmt::format("Settings file {}: field \"{}\": {}; keeping the "
                                         "default",
                                         source, name, rejected->why));
            continue;
        }
        auto& good = std::get<Parsed>(parsed);
        // Visiting the member pointer yields the exact member type, which then picks the matching
        // alternative from the parsed value: a float member takes the float. This assignment is
        // the only place where a file's value enters the settings.
        std::visit(
            [&](auto member) {
                using Member = std::remove_reference_t<decltype(this->*member)>;
                this->*member = std::get<Member>(good);
            },
            field->member);
    }
}

Settings Settings::load(const std::filesystem::path& file, std::vector<std::string>* problems) {
    return load(file, problems, FileSystem::system());
}

// Taking the file calls as a parameter lets a test provoke each read failure.
Settings Settings::load(const std::filesystem::path& file, std::vector<std::string>* problems,
                        FileSystem& files) {
    Settings settings;
    const std::string source = file.string();
    // Used only before apply() runs, so the settings it returns still hold nothing but defaults.
    auto fail = [&](const std::string& why) {
        report(problems,
               fmt::format("Settings file {}: {}; using the built-in defaults for every field",
                           source, why));
        return settings;
    };
    auto got = files.read_file(file, max_file_bytes);
    using Kind = FileSystem::ReadResult::Kind;
    switch (got.kind) {
    // Having no settings file is normal, so the defaults are returned without a warning.
    case Kind::Missing:
        return settings;
    case Kind::NotRegular:
        return fail("not a regular file");
    case Kind::TooLarge:
        return fail(fmt::format("larger than {} bytes, too large", max_file_bytes));
    case Kind::Unreadable:
        return fail(fmt::format("cannot be read ({})", error_text(got.error)));
    case Kind::Read:
        break;
    }
    settings.apply(got.bytes, source, problems);
    return settings;
}

// Writes every field in the table under the name apply() looks up, but without the help texts.
std::string Settings::to_json() const {
    json root = json::object();
    for (const auto& field : fields) {
        std::visit(
            [&](auto member) {
                const auto& value = this->*member;
                // The network mode is an enum, so it is written as its name, the text form that
                // parse_field expects; the other member types convert to JSON directly.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Device::Network>) {
                    root[field.name] = Device::network_name(value);
                } else {
                    root[field.name] = value;
                }
            },
            field.member);
    }
    // Bytes that are not valid UTF-8 are replaced on output; the default handler would throw on
    // them.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace engine

namespace engine {

std::string Settings::example_json() {
    const Settings defaults;
    // An ordered object keeps fields in the order they are added, whereas plain json sorts them by
    // name.
    nlohmann::ordered_json help = nlohmann::ordered_json::object();
    for (const auto& field : fields) {
        help[field.name] = field.meaning;
    }
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root[std::string(help_field)] = std::move(help);
    // The defaults in the table's order, so each value sits below its help.
    const auto values = json::parse(defaults.to_json());
    // Looking values up by name restores the table's order after to_json() sorted them. The lookup
    // cannot miss, as both sides are built from the same rows.
    for (const auto& field : fields) {
        root[field.name] = values.at(field.name);
    }
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Returns nothing on success and otherwise a message fit to show the user.
std::optional<std::string> Settings::write_example(const std::filesystem::path& file) {
    const std::string text = example_json();
    // "x": never replace a file the player may have edited, even one made a moment ago.
    std::FILE* out = std::fopen(file.c_str(), "wx");
    if (!out) {
        if (errno == EEXIST) {
            return fmt::format("{} already exists and was left as it is; move it away first "
                               "to write a fresh example",
                               file.string());
        }
        return fmt::format("cannot write {}: {}", file.string(), std::strerror(errno));
    }
    // The result is kept rather than acted on at once, so the file is closed on either path.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Closing comes first in the test so that it happens even after a short write. It also flushes
    // buffered text, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        // A partial file is removed, since otherwise the next try would stop at "already exists".
        // The error code keeps a failed removal from throwing.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return fmt::format("cannot write {}: the disk may be full", file.string());
    }
    return std::nullopt;
}

} // namespace engine
