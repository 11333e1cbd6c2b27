#include "engine/core/ClassValues.hpp"
#include "game/core/CloseCallBonusScript.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/menus/MissionSelectorScript.hpp"
#include "game/replay/Game.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/world/TrafficSpawner.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

using engine::ClassValues;

// A new world, the newest, so the launch options given here are its own.
std::unique_ptr<platform::HeadlessPlatform> game_on(const char* scene, const char* mode = nullptr) {
    auto headless = std::make_unique<platform::HeadlessPlatform>();
    game::register_scenes(headless->world());
    if (mode) {
        EXPECT_FALSE(game::LaunchOptions::pending().set("mode", mode));
    }
    EXPECT_TRUE(headless->world().open_scene(scene)) << scene;
    return headless;
}

// The mission screen picks an overtake mission (denser traffic) and the run
// is played through the garage, in one world, while a one-way run goes on in
// another.
TEST(ClassWideValues, TwoGamesInOneProcessNeverSeeEachOthers) {
    auto mission = game_on("Mission Selector");
    mission->run_frames(30);
    auto* screen = mission->world().find_component<game::MissionSelectorScript>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->call("Level_1"));
    ASSERT_TRUE(screen->call("LoadGamePlay"));
    mission->run_frames(2);
    ASSERT_EQ(mission->world().active_scene(), "Garage");

    auto open_run = game_on("Level_1", "two-way");
    open_run->run_frames(30);
    EXPECT_EQ(game::TrafficSpawner::TrafficDensity, 70);
    EXPECT_EQ(game::OverAllGameManager::OA_GM->GameMode, 2);
    game::GameManager* open_runs_run = game::GameManager::GM.get();
    ASSERT_NE(open_runs_run, nullptr);

    mission->world().load_scene("Level_1");
    mission->run_frames(30);
    open_run->run_frames(30);
    game::CloseCallBonusScript::combos = 3; // the open run's, the newest world
    {
        ClassValues::Scope in_mission(mission->world().class_values());
        EXPECT_EQ(game::TrafficSpawner::TrafficDensity, 50) << "the mission's pick reached its run";
        EXPECT_EQ(game::OverAllGameManager::OA_GM->GameMode, 3);
        EXPECT_EQ(game::CloseCallBonusScript::combos, 0);
        EXPECT_EQ(game::Game::Game_Mode(), game::Game::Game_Modes::RECORD);
        ASSERT_NE(game::GameManager::GM.get(), nullptr);
        EXPECT_NE(game::GameManager::GM.get(), open_runs_run);
    }
    EXPECT_EQ(game::CloseCallBonusScript::combos, 3);
    EXPECT_EQ(game::GameManager::GM.get(), open_runs_run);

    // A world made after both have ended starts from nothing of theirs.
    mission.reset();
    open_run.reset();
    platform::HeadlessPlatform later;
    EXPECT_EQ(game::TrafficSpawner::TrafficDensity, 70);
    EXPECT_EQ(game::CloseCallBonusScript::combos, 0);
    EXPECT_FALSE(game::LaunchOptions::pending().chooses_a_run());
    EXPECT_EQ(game::GameManager::GM.get(), nullptr);
    EXPECT_EQ(game::OverAllGameManager::OA_GM.get(), nullptr);
}

} // namespace
