#pragma once

#include "engine/core/OptionTable.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class OverAllGameManager;

// Session choices given on the command line or in a scenario, for a run
// started without the menus. Each is checked when given; apply() writes them
// into the session as the menu screens would. Only an option that chooses a
// run writes the run's choices (with the defaults below for those not
// given, as the menus would have set them); otherwise the session keeps its
// constructor values and only the steering is taken.
//
//   mode           one-way | two-way | time-attack | free-ride | mission
//   car            0..3                 map        1..4 (highway, desert, forest, snow)
//   weather        day | night | rain   control    buttons | tilt
//   mission-type   checkpoint | overtake | distance | combo | timer
//   timer          seconds (0..3600)    target-km  kilometres (0..1000)
//   checkpoints    ascending metres, comma separated (1..1000000)
//   time-increment seconds per checkpoint (0..600)
//   overtakes      close calls needed   combo      combo length needed
//   level          story mission number 1..20
class LaunchOptions {
public:
    // The options of this world; an empty set plays a one-way run on the
    // highway. Given before the first scene (a front end reads them before it
    // makes its world, which then starts from them), they last as long as
    // the world, so only a new world resets them.
    static LaunchOptions& pending();

    // An error message naming the option and what it accepts, or nothing.
    std::optional<std::string> set(std::string_view name, std::string_view value);
    // Every option set() accepts, with its values and meaning.
    static std::vector<engine::OptionHelp> help();
    static std::vector<std::string> names();
    // Combinations that no menu could produce (a checkpoint mission without
    // checkpoints); checked before the run starts.
    std::optional<std::string> check() const;
    // Options that were accepted but change nothing in the chosen mode
    // (a level outside a mission, a timer in one-way traffic). Warned about
    // rather than refused: the run the player asked for still makes sense.
    std::vector<std::string> warnings() const;
    // `run_scene`: the run itself is the first scene, so the run's choices
    // are written even when no option chose a run.
    void apply(OverAllGameManager& session, bool run_scene = false) const;
    // An option that chooses a run (any but the steering) was given: the
    // game then starts in the run instead of on its main menu.
    bool chooses_a_run() const { return run_chosen; }
    void clear();

private:
    void apply_run(OverAllGameManager& session) const;

    std::string mode = "one-way";
    int car = 0;
    int map = 1;
    std::string weather = "day";
    std::optional<std::string> control;
    std::optional<std::string> mission_type;
    std::optional<float> timer;
    std::optional<float> target_km;
    std::vector<float> checkpoints;
    std::optional<int> time_increment;
    std::optional<int> overtakes;
    std::optional<int> combo;
    std::optional<int> level;
    bool run_chosen = false;
};

} // namespace game
