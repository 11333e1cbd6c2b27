#include "platform/headless/ScenarioRunner.hpp"

#include "engine/core/Log.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace platform {
namespace {

using ordered_json = nlohmann::ordered_json;

struct Arity {
    std::size_t min;
    std::size_t max;
};

const std::map<std::string, Arity, std::less<>>& verbs() {
    static const std::map<std::string, Arity, std::less<>> table = {
        {"seed", {1, 1}},          {"frame-time", {1, 1}},   {"store", {3, 3}},
        {"scene", {1, 99}},        {"frames", {1, 1}},       {"seconds", {1, 1}},
        {"call", {1, 2}},          {"set", {2, 2}},          {"tilt", {3, 3}},
        {"press", {1, 1}},         {"release", {1, 1}},      {"print", {1, 99}},
        {"print-object", {1, 99}}, {"print-store", {0, 99}}, {"print-events", {0, 0}},
        {"print-log", {0, 0}},     {"option", {2, 2}},       {"ads", {1, 3}},
        {"network", {1, 1}},       {"print-ads", {0, 0}},
    };
    return table;
}

std::optional<long long> parse_integer(std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> parse_bool(std::string_view text) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return std::nullopt;
}

// Splits a line into words; "double quotes" keep spaces, # starts a comment.
std::vector<std::string> split_words(std::string_view line, std::string& problem) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                problem = "a quoted text is not closed";
                return {};
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string join(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

struct Target {
    std::string type;
    std::string object; // empty: any object
    std::string member;
};

// "Class.member" or "Class@Object.member".
std::optional<Target> parse_target(std::string_view text, bool with_member) {
    Target target;
    std::string_view head = text;
    if (with_member) {
        auto dot = text.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
            return std::nullopt;
        }
        target.member = std::string(text.substr(dot + 1));
        head = text.substr(0, dot);
    }
    auto at = head.find('@');
    if (at != std::string_view::npos) {
        target.object = std::string(head.substr(at + 1));
        head = head.substr(0, at);
        if (target.object.empty()) {
            return std::nullopt;
        }
    }
    if (head.empty()) {
        return std::nullopt;
    }
    target.type = std::string(head);
    return target;
}

std::string list_names(const std::vector<std::string>& names) {
    return names.empty() ? "none" : join(names);
}

} // namespace

ScenarioRunner::ScenarioRunner(HeadlessPlatform& platform, std::ostream& out, std::ostream& err,
                               engine::GameHooks game)
    : platform_(platform), out_(out), err_(err), game_(std::move(game)) {}

int ScenarioRunner::run_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        err_ << file.string() << ": cannot be read\n";
        return exit_scenario_error;
    }
    std::stringstream text;
    text << in.rdbuf();
    return run_text(text.str(), file.string());
}

int ScenarioRunner::run_text(std::string_view text, std::string_view file_name) {
    commands_.clear();
    int line = 0;
    try {
        parse(text);
        for (const auto& command : commands_) {
            line = command.line;
            check(command);
        }
        for (const auto& command : commands_) {
            line = command.line;
            execute(command);
        }
    } catch (const Failure& failure) {
        out_.flush();
        err_ << file_name << ":" << (failure.line ? failure.line : line) << ": " << failure.reason
             << "\n";
        return exit_scenario_error;
    }
    out_.flush();
    return exit_ok;
}

void ScenarioRunner::parse(std::string_view text) {
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++number;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string problem;
        auto words = split_words(line, problem);
        if (!problem.empty()) {
            throw Failure{problem, number};
        }
        if (!words.empty()) {
            Command command{number, words.front(), {words.begin() + 1, words.end()}};
            commands_.push_back(std::move(command));
        }
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
}

// Everything that can be known before the run starts.
void ScenarioRunner::check(const Command& command) const {
    auto verb = verbs().find(command.verb);
    if (verb == verbs().end()) {
        throw Failure{fmt::format("unknown command \"{}\"", command.verb)};
    }
    const auto count = command.words.size();
    if (count < verb->second.min || count > verb->second.max) {
        const auto& arity = verb->second;
        throw Failure{
            arity.min == arity.max
                ? fmt::format("{} takes {} argument(s), got {}", command.verb, arity.min, count)
                : fmt::format("{} takes {} to {} arguments, got {}", command.verb, arity.min,
                              arity.max, count)};
    }
    const auto& w = command.words;
    const auto& v = command.verb;
    if (v == "seed") {
        auto seed = parse_integer(w[0]);
        if (!seed || *seed < 0 || *seed > 0xffffffffLL) {
            throw Failure{
                fmt::format("seed must be a whole number from 0 to 4294967295, not \"{}\"", w[0])};
        }
    } else if (v == "frame-time" || v == "seconds") {
        auto value = parse_number(w[0]);
        if (!value || *value <= 0 || (v == "frame-time" && *value > 1)) {
            throw Failure{fmt::format("{} must be a positive number of seconds{}, not \"{}\"", v,
                                      v == "frame-time" ? " up to 1" : "", w[0])};
        }
    } else if (v == "frames") {
        auto frames = parse_integer(w[0]);
        if (!frames || *frames < 0) {
            throw Failure{
                fmt::format("frames must be a whole number of 0 or more, not \"{}\"", w[0])};
        }
    } else if (v == "store") {
        if (w[1] == "int") {
            auto value = parse_integer(w[2]);
            if (!value || *value < INT32_MIN || *value > INT32_MAX) {
                throw Failure{fmt::format("\"{}\" is not a 32-bit integer", w[2])};
            }
        } else if (w[1] == "float") {
            if (!parse_number(w[2])) {
                throw Failure{fmt::format("\"{}\" is not a number", w[2])};
            }
        } else if (w[1] != "string") {
            throw Failure{fmt::format("store type must be int, float or string, not \"{}\"", w[1])};
        }
    } else if (v == "tilt") {
        for (const auto& word : w) {
            if (!parse_number(word)) {
                throw Failure{
                    fmt::format("tilt takes three numbers (x y z in g), not \"{}\"", word)};
            }
        }
    } else if (v == "press" || v == "release") {
        if (!engine::key_from_name(w[0])) {
            throw Failure{fmt::format("unknown key \"{}\"", w[0])};
        }
    } else if (v == "call" || v == "set") {
        if (!parse_target(w[0], true)) {
            throw Failure{
                fmt::format("{} needs Class.member or Class@Object.member, not \"{}\"", v, w[0])};
        }
    } else if (v == "ads") {
        check_ads(w);
    } else if (v == "network") {
        if (!engine::Device::parse_network(w[0])) {
            throw Failure{fmt::format("network takes online, offline or auto, not \"{}\"", w[0])};
        }
    } else if (v == "print") {
        if (!parse_target(w[0], false)) {
            throw Failure{
                fmt::format("print needs a class name or Class@Object, not \"{}\"", w[0])};
        }
    }
}

void ScenarioRunner::execute(const Command& command) {
    const auto& w = command.words;
    const auto& v = command.verb;
    if (v == "seed") {
        platform_.set_seed(static_cast<std::uint32_t>(*parse_integer(w[0])));
    } else if (v == "frame-time") {
        platform_.set_frame_time(*parse_number(w[0]));
    } else if (v == "store") {
        if (scene_opened_) {
            throw Failure{"store keys are set before the first scene"};
        }
        auto& store = platform_.store();
        if (w[1] == "int") {
            store.set_int(w[0], static_cast<int>(*parse_integer(w[2])));
        } else if (w[1] == "float") {
            store.set_float(w[0], static_cast<float>(*parse_number(w[2])));
        } else {
            store.set_string(w[0], w[2]);
        }
    } else if (v == "option") {
        if (scene_opened_) {
            throw Failure{"options are given before the first scene"};
        }
        if (!game_.set_option) {
            throw Failure{"this game takes no options"};
        }
        if (auto problem = game_.set_option(w[0], w[1])) {
            throw Failure{*problem};
        }
    } else if (v == "scene") {
        const std::string name = join(w);
        if (!scene_opened_ && game_.check_options) {
            if (auto problem = game_.check_options()) {
                throw Failure{*problem};
            }
        }
        if (!platform_.world().has_scene(name)) {
            throw Failure{fmt::format("there is no scene named \"{}\"; known scenes: {}", name,
                                      list_names(platform_.world().scene_names()))};
        }
        platform_.world().open_scene(name);
        scene_opened_ = true;
    } else if (v == "frames") {
        platform_.run_frames(*parse_integer(w[0]));
    } else if (v == "seconds") {
        platform_.run_frames(
            static_cast<long long>(std::llround(*parse_number(w[0]) / platform_.frame_time())));
    } else if (v == "call") {
        call(command);
    } else if (v == "set") {
        set_field(command);
    } else if (v == "tilt") {
        platform_.input().set_acceleration(
            {*parse_number(w[0]), *parse_number(w[1]), *parse_number(w[2])});
    } else if (v == "press") {
        platform_.input().press(*engine::key_from_name(w[0]));
    } else if (v == "release") {
        platform_.input().release(*engine::key_from_name(w[0]));
    } else if (v == "print") {
        print_components(command);
    } else if (v == "print-object") {
        print_object(command);
    } else if (v == "print-store") {
        print_store(command);
    } else if (v == "print-events") {
        print_events();
    } else if (v == "print-log") {
        print_log();
    } else if (v == "ads") {
        ads(command);
    } else if (v == "network") {
        platform_.device().set_network_override(*engine::Device::parse_network(w[0]));
    } else if (v == "print-ads") {
        print_ads();
    }
}

// "ads deliver", or "ads script load ok|fail", "ads script show ok|fail",
// "ads script reward yes|no".
void ScenarioRunner::check_ads(const std::vector<std::string>& w) {
    if (w[0] == "deliver" && w.size() == 1) {
        return;
    }
    if (w[0] == "script" && w.size() == 3) {
        const bool yes_no = w[1] == "reward";
        if ((w[1] == "load" || w[1] == "show") && (w[2] == "ok" || w[2] == "fail")) {
            return;
        }
        if (yes_no && (w[2] == "yes" || w[2] == "no")) {
            return;
        }
        throw Failure{fmt::format("ads script {} takes {}, not \"{}\"", w[1],
                                  yes_no ? "yes or no" : "ok or fail", w[2])};
    }
    throw Failure{fmt::format("ads takes \"deliver\" or \"script load|show ok|fail\" or "
                              "\"script reward yes|no\", not \"{}\"",
                              join(w))};
}

void ScenarioRunner::ads(const Command& command) {
    const auto& w = command.words;
    auto& provider = platform_.ads();
    if (w[0] == "deliver") {
        provider.deliver_all();
        return;
    }
    if (w[1] == "load") {
        ad_script_.load_succeeds = w[2] == "ok";
    } else if (w[1] == "show") {
        ad_script_.show_fails = w[2] == "fail";
    } else {
        ad_script_.reward_earned = w[2] == "yes";
    }
    provider.set_script(ad_script_);
}

void ScenarioRunner::print_ads() {
    const auto& provider = platform_.ads();
    ordered_json line;
    line["kind"] = "ads";
    line["pending"] = provider.undelivered();
    line["initialize_calls"] = provider.initialize_calls();
    line["created_units"] = provider.created_units();
    line["loads"] = provider.load_requests().size();
    line["shows"] = provider.show_calls();
    line["network"] = engine::Device::network_name(platform_.device().network_override());
    emit(std::move(line));
}

std::vector<engine::Component*> ScenarioRunner::find_targets(const std::string& type,
                                                             const std::string& object) const {
    // Components on active objects when there are any, else the inactive ones.
    std::vector<engine::Component*> active;
    std::vector<engine::Component*> inactive;
    for (auto* component : platform_.world().find_components_by_type(type)) {
        if (object.empty() || component->game_object().name() == object) {
            (component->game_object().active_in_hierarchy() ? active : inactive)
                .push_back(component);
        }
    }
    auto found = active.empty() ? inactive : active;
    if (found.empty()) {
        throw Failure{object.empty()
                          ? fmt::format("there is no live {} component", type)
                          : fmt::format("there is no live {} component on an object named \"{}\"",
                                        type, object)};
    }
    return found;
}

void ScenarioRunner::call(const Command& command) {
    auto target = *parse_target(command.words[0], true);
    engine::Component* component = find_targets(target.type, target.object).front();
    const engine::MethodInfo* method = component->type().find_method(target.member);
    if (!method) {
        std::vector<std::string> names;
        for (const auto& m : component->type().methods()) {
            names.push_back(m.name);
        }
        throw Failure{fmt::format("{} has no operation named {}; it has: {}", target.type,
                                  target.member, list_names(names))};
    }
    const bool has_word = command.words.size() > 1;
    if (method->parameter.empty() != !has_word) {
        throw Failure{method->parameter.empty()
                          ? fmt::format("{}.{} takes no argument", target.type, target.member)
                          : fmt::format("{}.{} takes a {} argument", target.type, target.member,
                                        method->parameter)};
    }
    engine::Argument argument;
    if (has_word) {
        const std::string& word = command.words[1];
        std::optional<engine::Argument> parsed;
        if (method->parameter == "bool") {
            if (auto b = parse_bool(word)) {
                parsed = *b;
            }
        } else if (method->parameter == "int") {
            if (auto i = parse_integer(word); i && *i >= INT32_MIN && *i <= INT32_MAX) {
                parsed = static_cast<int>(*i);
            }
        } else if (method->parameter == "float") {
            if (auto f = parse_number(word)) {
                parsed = static_cast<float>(*f);
            }
        } else {
            parsed = word;
        }
        if (!parsed) {
            throw Failure{fmt::format("{}.{} takes a {} argument, not \"{}\"", target.type,
                                      target.member, method->parameter, word)};
        }
        argument = *parsed;
    }
    method->call(*component, argument);
}

void ScenarioRunner::set_field(const Command& command) {
    auto target = *parse_target(command.words[0], true);
    const std::string& word = command.words[1];
    nlohmann::json value = nlohmann::json::parse(word, nullptr, false);
    if (value.is_discarded()) {
        value = word;
    }
    for (auto* component : find_targets(target.type, target.object)) {
        const engine::FieldInfo* field = component->type().find_field(target.member);
        if (!field) {
            throw Failure{
                fmt::format("{} has no inspectable field {}", target.type, target.member)};
        }
        if (!field->write) {
            throw Failure{
                fmt::format("{}.{} cannot be set from a scenario", target.type, target.member)};
        }
        if (!field->write(*component, value)) {
            throw Failure{
                fmt::format("{}.{} cannot take the value {}", target.type, target.member, word)};
        }
    }
}

void ScenarioRunner::emit(nlohmann::ordered_json line) {
    ordered_json framed;
    framed["frame"] = platform_.world().time().frame_count;
    framed["time"] = platform_.world().time().time;
    for (auto& [key, value] : line.items()) {
        framed[key] = value;
    }
    out_ << framed.dump() << '\n';
}

void ScenarioRunner::print_components(const Command& command) {
    auto target = *parse_target(command.words[0], false);
    const std::vector<std::string> wanted(command.words.begin() + 1, command.words.end());
    for (auto* component : find_targets(target.type, target.object)) {
        const auto& type = component->type();
        ordered_json fields = ordered_json::object();
        if (wanted.empty()) {
            for (const auto& field : type.fields()) {
                fields[field.name] = ordered_json(field.read(*component));
            }
        }
        for (const auto& name : wanted) {
            const engine::FieldInfo* field = type.find_field(name);
            if (!field) {
                std::vector<std::string> names;
                for (const auto& f : type.fields()) {
                    names.push_back(f.name);
                }
                throw Failure{fmt::format("{} has no inspectable field {}; it has: {}", type.name(),
                                          name, list_names(names))};
            }
            fields[name] = ordered_json(field->read(*component));
        }
        ordered_json line;
        line["kind"] = "component";
        line["type"] = type.name();
        line["object"] = component->game_object().name();
        line["fields"] = std::move(fields);
        emit(std::move(line));
    }
}

void ScenarioRunner::print_object(const Command& command) {
    const std::string name = join(command.words);
    for (auto* object : platform_.world().objects()) {
        if (object->name() != name) {
            continue;
        }
        const auto position = object->position();
        const auto euler = object->euler_angles();
        ordered_json line;
        line["kind"] = "object";
        line["name"] = name;
        line["active"] = object->active_in_hierarchy();
        line["tag"] = object->tag();
        line["position"] = {position.x, position.y, position.z};
        line["rotation"] = {euler.x, euler.y, euler.z};
        emit(std::move(line));
        return;
    }
    throw Failure{fmt::format("there is no live object named \"{}\"", name)};
}

void ScenarioRunner::print_store(const Command& command) {
    const auto& store = platform_.store();
    auto as_json = [](const engine::Store::Value& value) {
        return std::visit([](const auto& v) { return ordered_json(v); }, value);
    };
    ordered_json values = ordered_json::object();
    if (command.words.empty()) {
        for (const auto& [key, value] : store.values()) {
            values[key] = as_json(value);
        }
    }
    for (const auto& key : command.words) {
        auto found = store.values().find(key);
        values[key] = found == store.values().end() ? ordered_json() : as_json(found->second);
    }
    ordered_json line;
    line["kind"] = "store";
    line["values"] = std::move(values);
    emit(std::move(line));
}

void ScenarioRunner::print_events() {
    ordered_json events = ordered_json::array();
    for (const auto& event : platform_.analytics().events()) {
        events.push_back({{"name", event.name}, {"time", event.time}});
    }
    ordered_json line;
    line["kind"] = "events";
    line["events"] = std::move(events);
    emit(std::move(line));
}

void ScenarioRunner::print_log() {
    ordered_json lines = ordered_json::array();
    for (const auto& entry : engine::Log::instance().lines()) {
        lines.push_back({{"level", engine::level_name(entry.level)}, {"text", entry.text}});
    }
    ordered_json line;
    line["kind"] = "log";
    line["lines"] = std::move(lines);
    emit(std::move(line));
}

} // namespace platform
