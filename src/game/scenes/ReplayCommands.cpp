/*
 * Supplies three scenario commands: one emits the state of the replay as a single JSON object, and
 * two work the slider as a finger would. Printing finds the ReplayPlayer, gathers the camera,
 * slider and recorder details through the describe helpers, and writes null for a camera or slider
 * that is absent. The two slider commands share one lookup. A handler returns a text when it
 * cannot run and nullopt when it has.
 */
#include "game/scenes/ReplayCommands.hpp"

#include "engine/core/World.hpp"
#include "game/replay/Game.hpp"
#include "game/replay/ReplayPlayer.hpp"
#include "game/replay/ReplayRecord.hpp"

#include <cmath>
#include <exception>
#include <glm/geometric.hpp>
#include <string>

namespace game {
namespace {

using nlohmann::ordered_json;

// Compares positions only, not rotation, and counts anything nearer than 0.001 as the same place.
// An index outside the record gives false.
bool stands_at(const ReplayRecord& record, int index) {
    if (index < 0 || index >= record.Lenght()) {
        return false;
    }
    const auto& object = record.game_object();
    return glm::distance(object.position(), record.held(index).Position()) < 1e-3f;
}

ordered_json describe_recorder(const ReplayRecord& record) {
    ordered_json line;
    line["object"] = record.game_object().name();
    line["lenght"] = record.Lenght();
    line["frame_index"] = record.GetFrame();
    line["at_oldest"] = stands_at(record, 0);
    // With 600 snapshots this looks at index 599; an empty record asks for index -1 and gets
    // false. An object that has not moved can be at its oldest and its newest at once.
    line["at_newest"] = stands_at(record, record.Lenght() - 1);
    line["shown"] = record.game_object().active_in_hierarchy();
    line["stand_in"] = record.stand_in();
    return line;
}

ordered_json describe_camera(const ReplayPlayer& player) {
    const int index = player.active_camera();
    if (index < 0 || index >= static_cast<int>(player.kameralar.size())) {
        return nullptr;
    }
    const auto* camera = player.kameralar[static_cast<std::size_t>(index)].get();
    if (!camera) {
        return nullptr;
    }
    const auto angles = camera->game_object().local_euler_angles();
    return {{"index", index},
            {"object", camera->game_object().name()},
            {"enabled", camera->enabled()},
            {"field_of_view", camera->field_of_view},
            {"angles", {angles.x, angles.y, angles.z}}};
}

// The camera whose picture is on the screen: the deepest switched on.
ordered_json drawing_camera(engine::World& world) {
    const engine::Camera* shown = nullptr;
    for (const auto* camera : world.find_components<engine::Camera>()) {
        // The strict comparison keeps the first camera found when two enabled ones share the
        // greatest depth.
        if (camera->enabled() && (!shown || camera->depth > shown->depth)) {
            shown = camera;
        }
    }
    if (!shown) {
        return nullptr;
    }
    return shown->game_object().name();
}

engine::ScenarioCommand::Problem print_replay(engine::ScenarioContext& context) {
    auto* player = context.world.find_component<ReplayPlayer>(true);
    if (!player) {
        return "this scene has no ReplayPlayer";
    }
    ordered_json line;
    // ordered_json keeps keys in the order they are added, so these assignments set the order of
    // the output.
    line["kind"] = "replay";
    line["mode"] = mode_name(Game::Game_Mode());
    line["time_scale"] = context.world.time().time_scale;
    const auto* canvas = player->cnvs.get();
    line["open"] = canvas && canvas->active_self();
    line["camera"] = describe_camera(*player);
    line["drawing"] = drawing_camera(context.world);
    if (const auto* slider = player->slider.get()) {
        line["slider"] = {{"value", slider->value()},
                          {"max", slider->max_value()},
                          {"held", player->slider_held()}};
    } else {
        line["slider"] = nullptr;
    }
    ordered_json recorders = ordered_json::array();
    for (const auto* record : player->recorders()) {
        recorders.push_back(describe_recorder(*record));
    }
    line["recorders"] = std::move(recorders);
    context.emit(std::move(line));
    return std::nullopt;
}

// stof stops at the first character it cannot read, so the count of characters used must match the
// whole word: "12abc" uses 2 of 5 and is refused, while "12.5" passes. A word with no number at
// all, or one out of range, throws and falls through to the same message. No upper limit is tested
// here.
engine::ScenarioCommand::Problem check_slider_value(const std::vector<std::string>& words) {
    try {
        std::size_t used = 0;
        const float value = std::stof(words[0], &used);
        if (used == words[0].size() && std::isfinite(value) && value >= 0) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
    }
    return "hold-replay-slider takes a snapshot index of 0 or more, not \"" + words[0] + "\"";
}

// On failure returns null and fills in the problem, which the caller passes on as its own result.
ReplayPlayer* slider_owner(engine::ScenarioContext& context, std::string& problem) {
    auto* player = context.world.find_component<ReplayPlayer>();
    if (!player || !player->slider) {
        problem = "this scene has no ReplayPlayer with a slider";
        return nullptr;
    }
    return player;
}

// A finger that grabs the slider and stays down, so the replay follows it
// from the next tick on; a click or a drag would let go at once.
engine::ScenarioCommand::Problem hold_slider(engine::ScenarioContext& context) {
    std::string problem;
    auto* player = slider_owner(context, problem);
    if (!player) {
        return problem;
    }
    player->Click_Slider();
    // This conversion has no catch of its own; it relies on check_slider_value having accepted the
    // word.
    player->slider->set_value(std::stof(context.words[0]));
    return std::nullopt;
}

engine::ScenarioCommand::Problem release_slider(engine::ScenarioContext& context) {
    std::string problem;
    auto* player = slider_owner(context, problem);
    if (!player) {
        return problem;
    }
    player->Slider_Break();
    return std::nullopt;
}

} // namespace

std::vector<engine::ScenarioCommand> replay_scenario_commands() {
    // Only hold-replay-slider takes a word, so it alone has a check; the empty braces leave the
    // others without one.
    return {{"print-replay", 0, 0, {}, print_replay},
            {"hold-replay-slider", 1, 1, check_slider_value, hold_slider},
            {"release-replay-slider", 0, 0, {}, release_slider}};
}

} // namespace game
