/*
 * Turns option names and texts into run choices and writes them into the session. Values enter
 * through set(), which judges each one alone; check() then finds combinations that cannot be
 * played, warnings() finds options the mode ignores, and apply() copies the result into the
 * session. Optional fields stay empty until given, which lets the later steps tell "not given"
 * from zero. The frame-rate switch is kept apart, as a flag of FrameRateToggle.
 */
#include "game/scenes/LaunchOptions.hpp"

#include "engine/core/ClassValues.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/diagnostics/FrameRateToggle.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace game {
namespace {

// Both bounds are included: with 0 and 3, "3" is accepted and "4" is not. from_chars stops at the
// first character it cannot use, so comparing its end with the text's end is what refuses "12x".
// Empty text, a leading space or plus sign, and a number too large for int are refused as well.
std::optional<int> whole(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> number(std::string_view text, float low, float high) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "nan" and "inf" as numbers. NaN compares false with both bounds, so without
    // the isfinite test it would pass the range check.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The match is exact and case-sensitive: "Day" is not "day".
bool one_of(std::string_view value, std::initializer_list<std::string_view> choices) {
    for (auto choice : choices) {
        if (value == choice) {
            return true;
        }
    }
    return false;
}

// For car and "7" this gives: option car takes a car number from 0 to 3, not "7".
std::string refusal(std::string_view name, std::string_view value, std::string_view accepted) {
    return fmt::format("option {} takes {}, not \"{}\"", name, accepted, value);
}

MissionType mission_of(const std::string& name) {
    if (name == "checkpoint") {
        return MissionType::CheckPoint;
    }
    if (name == "overtake") {
        return MissionType::Overtake;
    }
    if (name == "distance") {
        return MissionType::Distance;
    }
    if (name == "combo") {
        return MissionType::Combo;
    }
    // "timer" ends up here, as would an unknown name; set() lets only the five known types
    // through.
    return MissionType::OnlyTimer;
}

} // namespace

LaunchOptions& LaunchOptions::pending() {
    // Built on the first call and shared by later callers; its reset is tied to the making of a
    // world, not to a change of scene.
    static engine::ClassValue<LaunchOptions> options{engine::ResetAt::world_made};
    return options;
}

// names() is drawn from this table, but set() does not read it. A new option needs a row here and
// a branch there, and a changed range must be changed in both. An empty value column marks an
// option that takes no value.
std::vector<engine::OptionHelp> LaunchOptions::help() {
    return {
        {"mode", "one-way|two-way|time-attack|free-ride|mission", "what kind of run (one-way)"},
        {"car", "0..3", "which car, in garage order (0)"},
        {"map", "1..4", "highway, desert, forest or snow (1)"},
        {"weather", "day|night|rain", "night and rain score more (day)"},
        {"control", "buttons|tilt", "how to steer; on a computer, the keys (buttons)"},
        {"mission-type", "checkpoint|overtake|distance|combo|timer",
         "the goal of a mission; needs --mode mission"},
        {"timer", "SECONDS", "time on the clock, 0..3600, in time-attack and missions (60)"},
        {"target-km", "KM", "distance to drive, 0..1000, in checkpoint and distance missions"},
        {"checkpoints", "M,M,...", "ascending checkpoint distances in metres"},
        {"time-increment", "SECONDS", "seconds won at each checkpoint, 0..600"},
        {"overtakes", "N", "close calls needed in an overtake mission, 1..10000"},
        {"combo", "N", "combo length needed in a combo mission, 1..10000"},
        {"level", "1..20", "which story mission this run counts as"},
        {"show-fps", "", "shows the frame-rate readouts from the start (F3 switches them)"},
    };
}

std::vector<std::string> LaunchOptions::names() {
    std::vector<std::string> list;
    for (const auto& option : help()) {
        list.push_back(option.name);
    }
    return list;
}

// Returns nothing on success and a message on refusal. A value is stored only after it has passed
// its test, so a refusal leaves the earlier choice and run_chosen as they were. Giving an option
// twice keeps the last accepted value.
std::optional<std::string> LaunchOptions::set(std::string_view name, std::string_view value) {
    if (name == "show-fps") {
        if (!value.empty()) {
            return fmt::format("--show-fps takes no value, not \"{}\"", value);
        }
        // A preference for every scene, not a choice of run.
        FrameRateToggle::shown = true;
        // Returning here skips run_chosen below, so asking for the readouts alone does not start a
        // run.
        return std::nullopt;
    }
    if (name == "mode") {
        if (!one_of(value, {"one-way", "two-way", "time-attack", "free-ride", "mission"})) {
            return refusal(name, value, "one-way, two-way, time-attack, free-ride or mission");
        }
        mode = value;
    } else if (name == "car") {
        auto v = whole(value, 0, 3);
        if (!v) {
            return refusal(name, value, "a car number from 0 to 3");
        }
        car = *v;
    } else if (name == "map") {
        auto v = whole(value, 1, 4);
        if (!v) {
            return refusal(name, value, "a map number from 1 to 4");
        }
        map = *v;
    } else if (name == "weather") {
        if (!one_of(value, {"day", "night", "rain"})) {
            return refusal(name, value, "day, night or rain");
        }
        weather = value;
    } else if (name == "control") {
        if (!one_of(value, {"buttons", "tilt"})) {
            return refusal(name, value, "buttons or tilt");
        }
        control = std::string(value);
    } else if (name == "mission-type") {
        if (!one_of(value, {"checkpoint", "overtake", "distance", "combo", "timer"})) {
            return refusal(name, value, "checkpoint, overtake, distance, combo or timer");
        }
        mission_type = std::string(value);
    } else if (name == "timer") {
        auto v = number(value, 0, 3600);
        if (!v) {
            return refusal(name, value, "seconds from 0 to 3600");
        }
        timer = *v;
    } else if (name == "target-km") {
        auto v = number(value, 0, 1000);
        if (!v) {
            return refusal(name, value, "kilometres from 0 to 1000");
        }
        target_km = *v;
    } else if (name == "checkpoints") {
        // Collected in a local list, so a bad item further on leaves the stored checkpoints
        // untouched.
        std::vector<float> list;
        std::string_view rest = value;
        // Every comma is followed by a distance: "1000," is a list cut short.
        bool more = !rest.empty();
        while (more) {
            auto comma = rest.find(',');
            // With "1000,2500" the first pass takes "1000" and leaves "2500"; the second finds no
            // comma, takes all that is left and ends the loop. With "1000," the second pass gets
            // an empty item, which number() refuses.
            auto item = rest.substr(0, comma);
            auto v = number(item, 1, 1000000);
            // Strictly ascending: "500,500" is refused. check() relies on this order when it takes
            // the last entry as the farthest.
            if (!v || (!list.empty() && *v <= list.back())) {
                return refusal(name, value, "ascending distances in metres, comma separated");
            }
            list.push_back(*v);
            more = comma != std::string_view::npos;
            rest = more ? rest.substr(comma + 1) : std::string_view();
        }
        // An empty value never enters the loop and is refused here.
        if (list.empty()) {
            return refusal(name, value, "ascending distances in metres, comma separated");
        }
        checkpoints = std::move(list);
    } else if (name == "time-increment") {
        auto v = whole(value, 0, 600);
        if (!v) {
            return refusal(name, value, "whole seconds from 0 to 600");
        }
        time_increment = *v;
    } else if (name == "overtakes" || name == "combo") {
        // Both goals share one range; the name picks the field once the number has passed.
        auto v = whole(value, 1, 10000);
        if (!v) {
            return refusal(name, value, "a whole number from 1 to 10000");
        }
        (name == "overtakes" ? overtakes : combo) = *v;
    } else if (name == "level") {
        auto v = whole(value, 1, 20);
        if (!v) {
            return refusal(name, value, "a mission number from 1 to 20");
        }
        level = *v;
    } else {
        return fmt::format("there is no option {}", name);
    }
    // The steering alone is a preference, not a choice of run.
    run_chosen = run_chosen || name != "control";
    return std::nullopt;
}

// These rules span several options, which may be given in any order, so they can be judged only
// after the last set(). The first problem found is the one returned.
std::optional<std::string> LaunchOptions::check() const {
    if (mode == "mission") {
        if (!mission_type) {
            return "a mission needs mission-type";
        }
        if (*mission_type == "checkpoint") {
            if (checkpoints.empty() || !target_km) {
                return "a checkpoint mission needs checkpoints and target-km";
            }
            // Kilometres against metres: with a last checkpoint at 2000, a target of 2 km is
            // refused and 2.5 km passes. The test above guarantees that the list is not empty.
            if (*target_km * 1000.0f <= checkpoints.back()) {
                return "the finish (target-km) must lie beyond the last checkpoint";
            }
        }
        if (*mission_type == "distance" && !target_km) {
            return "a distance mission needs target-km";
        }
        if (*mission_type == "overtake" && !overtakes) {
            return "an overtake mission needs overtakes";
        }
        if (*mission_type == "combo" && !combo) {
            return "a combo mission needs combo";
        }
    } else if (mission_type) {
        // Only the type is refused outside a mission; a stray goal such as combo merely gets a
        // warning.
        return "mission-type needs mode mission";
    }
    return std::nullopt;
}

std::vector<std::string> LaunchOptions::warnings() const {
    std::vector<std::string> found;
    // The text is copied into the list, so a caller may pass c_str() of a temporary string, which
    // lives until the call ends.
    auto no_effect = [&](const char* name, const char* why) {
        found.push_back(fmt::format("--{} has no effect {}; it is ignored", name, why));
    };
    if (timer && mode != "time-attack" && mode != "mission") {
        const char* run = mode == "free-ride" ? "a free ride"
                          : mode == "two-way" ? "two-way traffic"
                                              : "one-way traffic";
        no_effect("timer",
                  fmt::format("in {} (only time-attack and missions have a clock)", run).c_str());
    }
    const bool mission = mode == "mission";
    const std::string type = mission_type.value_or("timer");
    struct Goal {
        const char* name;
        bool given;
        std::string_view used_in;
        // Left empty for a goal with a single use; it then matches nothing, since the type is
        // never empty.
        std::string_view also_in;
    };
    const Goal goals[] = {
        {"target-km", target_km.has_value(), "checkpoint", "distance"},
        {"checkpoints", !checkpoints.empty(), "checkpoint", {}},
        {"time-increment", time_increment.has_value(), "checkpoint", {}},
        {"overtakes", overtakes.has_value(), "overtake", {}},
        {"combo", combo.has_value(), "combo", {}},
    };
    for (const auto& goal : goals) {
        if (!goal.given) {
            continue;
        }
        if (!mission) {
            no_effect(goal.name, "without --mode mission");
        } else if (type != goal.used_in && type != goal.also_in) {
            // Reads, for example: --combo has no effect in an overtake mission; it is ignored.
            no_effect(
                goal.name,
                fmt::format("in {} {} mission", type == "overtake" ? "an" : "a", type).c_str());
        }
    }
    if (level && !mission) {
        no_effect("level", "without --mode mission");
    }
    return found;
}

void LaunchOptions::clear() {
    *this = LaunchOptions();
    // This flag lives outside the object, so assigning a fresh LaunchOptions does not reset it.
    FrameRateToggle::shown = false;
}

void LaunchOptions::apply(OverAllGameManager& session, bool run_scene) const {
    // Without a steering option the session keeps the steering it has.
    if (control) {
        session.ControlType_obj = *control == "tilt" ? ControlType::Tilt : ControlType::Buttons;
    }
    // Without a run to choose, the session keeps its constructor values, as
    // it does when the menus start.
    if (run_chosen || run_scene) {
        apply_run(session);
    }
}

void LaunchOptions::apply_run(OverAllGameManager& session) const {
    // As the mode screen does.
    if (mode == "one-way" || mode == "two-way") {
        session.GameMode = mode == "one-way" ? 1 : 2;
        session._MissionType = MissionType::None;
        session.TimerInSec = 1;
    } else if (mode == "free-ride") {
        session.GameMode = 1;
        session._MissionType = MissionType::None;
    } else if (mode == "time-attack") {
        session.GameMode = 3;
        session._MissionType = MissionType::OnlyTimer;
        session.TimerInSec = 60;
    } else {
        // Goals that were not given are written as 0 or an empty list, so nothing from an earlier
        // mission lingers in the session. The other modes leave these fields alone.
        session.GameMode = 3;
        session._MissionType = mission_of(mission_type.value_or("timer"));
        session.TimerInSec = timer.value_or(60);
        session.TargetDistanceInKM = target_km.value_or(0);
        session.CheckPointsAt = checkpoints;
        session.TimeIncrementOnCheckPoint = time_increment.value_or(0);
        session.OvertakesRequired = overtakes.value_or(0);
        session.MaxCombo = combo.value_or(0);
        session.CurrentLevelNo = level.value_or(0);
    }
    // Replaces the 60 seconds of a time attack; the mission branch has already taken the timer.
    if (timer && mode != "mission") {
        session.TimerInSec = *timer;
    }
    // As the garage does.
    session.CarIndex = car;
    // As the map and weather screen does.
    static constexpr float map_bonus[] = {0.0f, 0.2f, 0.4f, 0.8f};
    session.MapIndex = map;
    // The index stays inside the table because set() admits only maps 1 to 4 and the default is 1.
    // Weather adds to this sum rather than multiplying it: map 3 gives 1.4 by day, 1.9 in rain and
    // 2.4 at night.
    session.ScoreMultiplier = 1.0f + map_bonus[map - 1];
    if (weather == "day") {
        // Map 2 gets index 1, map 4 gets 3, and maps 1 and 3 get 0.
        session.WeatherIndex = map == 2 ? 1 : (map == 4 ? 3 : 0);
        session.NightMode = false;
    } else if (weather == "night") {
        // Only map 4 sets an index at night; elsewhere the session's index stays and NightMode
        // alone marks the night.
        if (map == 4) {
            session.WeatherIndex = 3;
        }
        session.NightMode = true;
        session.ScoreMultiplier += 1.0f;
    } else {
        session.WeatherIndex = 2;
        session.NightMode = false;
        session.ScoreMultiplier += 0.5f;
    }
}

} // namespace game
