#pragma once

#include "engine/core/OptionTable.hpp"
#include "engine/core/ScenarioCommand.hpp"
#include "engine/core/World.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A run played by the game's own driver instead of a player.
struct BotRequest {
    // Game time after which the run is stopped if it has not ended by itself.
    double minutes = 0;
    // A story mission 1..20, set up as its screen does; 0 plays the mode of
    // the launch options.
    int mission = 0;
    // The seed the front end gave the world, for the report.
    std::uint32_t seed = 1;
};

// What a front end needs from the game it runs, without knowing its rules.
struct GameHooks {
    // Registers every scene of the game.
    std::function<void(engine::World&)> register_scenes;
    // A launch option (command line --NAME VALUE, scenario "option NAME VALUE");
    // returns an error message when the option or its value is refused.
    std::function<std::optional<std::string>(std::string_view name, std::string_view value)>
        set_option;
    // Every launch option set_option accepts, for the help and the spelling hint.
    std::vector<OptionHelp> options;
    // Checks the options together before the first scene opens.
    std::function<std::optional<std::string>()> check_options;
    // Options that were accepted but change nothing in the chosen run, in the
    // player's words; shown as warnings, the run still starts.
    std::function<std::vector<std::string>()> option_warnings;
    // The scene to open when the front end is not told one, once the options
    // are in.
    std::function<std::string()> first_scene;
    // The window lost focus (the player switched away): a run in progress
    // should pause. The front end flushes the store itself.
    std::function<void(engine::World&)> on_focus_lost;
    // The state of a run as text, for the digests that prove a replay true
    // (score, lives, speed, ...); empty when no run is on.
    std::function<std::string(engine::World&)> run_state;
    // The game's own scenario commands, after the runner's; a name the runner
    // already has is refused.
    std::vector<ScenarioCommand> scenario_commands;
    // Plays one run with the game's driver at the controls, calling
    // next_frame for every displayed frame, and returns its outcome as one
    // JSON object (without a line break).
    std::function<std::string(engine::World&, const BotRequest&,
                              const std::function<void()>& next_frame)>
        play_bot;
    // Watches what must always hold in the game, after every tick of the
    // world (the headless runner's --check-invariants). The returned call
    // gives the first breach in words, with its frame and values, or nothing.
    std::function<std::function<std::optional<std::string>()>(engine::World&)> watch_invariants;
};

} // namespace engine
