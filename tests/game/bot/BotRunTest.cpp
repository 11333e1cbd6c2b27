/*
 * Plays whole runs through the bot driver in a headless game and checks the report that comes
 * back. Every test goes through play(), which rebuilds the platform, sets the launch options,
 * registers the scenes and lets BotRun::play step the game through a callback. The platform
 * outlives the call, so a test can go on to read the session and the store as the run left them.
 */
#include "game/bot/BotRun.hpp"

#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using game::bot::BotReport;

// A whole run with the driver at the wheel, in a fresh headless game.
class BotRunTest : public ::testing::Test {
protected:
    // The options are given before the world is made, as on the command line.
    BotReport play(engine::BotRequest request,
                   std::initializer_list<std::pair<const char*, const char*>> options = {}) {
        // The old platform has to go before the new one is built. Assigning over it would
        // construct the second while the first still lived.
        platform.reset();
        for (const auto& [name, value] : options) {
            // A false result from set() means the option was accepted, so a misspelt name or value
            // fails here under its own name.
            EXPECT_FALSE(game::LaunchOptions::pending().set(name, value)) << name;
        }
        platform::HeadlessOptions headless;
        headless.seed = request.seed;
        platform = std::make_unique<platform::HeadlessPlatform>(headless);
        game::register_scenes(platform->world());
        // The callback advances exactly one frame, so the bot decides how many frames are played
        // and no real time passes.
        return game::bot::BotRun::play(platform->world(), request,
                                       [this] { platform->run_frames(1); });
    }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

TEST_F(BotRunTest, WinsTheFirstMissionSetUpByItsScreen) {
    const BotReport report = play({.minutes = 2, .mission = 1, .seed = 7});
    EXPECT_EQ(report.result, "won") << report.to_json();
    EXPECT_EQ(report.mode, "mission");
    EXPECT_GE(report.close_calls, 5) << "the goal of the first mission";
    EXPECT_LT(report.seconds, 40.0) << "within its clock";
    const auto& session = *game::OverAllGameManager::OA_GM;
    EXPECT_EQ(session.CurrentLevelNo, 1);
    EXPECT_EQ(session.OvertakesRequired, 5) << "as the mission screen wrote it";
    EXPECT_EQ(platform->store().get_int("LevelsUnlocked"), 2) << "the win unlocked the next";
}

TEST_F(BotRunTest, ReportsOneJsonObjectWithTheOutcome) {
    const BotReport report = play({.minutes = 0.25, .mission = 0, .seed = 3});
    const auto line = nlohmann::json::parse(report.to_json());
    EXPECT_EQ(line["mode"], "one-way");
    EXPECT_EQ(line["seed"], 3);
    EXPECT_EQ(line["result"], "stopped") << "a quarter minute of one-way traffic survived";
    // A quarter minute is 15 s, and the tolerance of 0.05 s is three frames of a sixtieth.
    EXPECT_NEAR(line["seconds"].get<double>(), 15.0, 0.05);
    EXPECT_GT(line["distance_km"].get<double>(), 0.5) << "at speed, not crawling";
    for (const char* key : {"score", "close_calls", "combos", "best_combo", "crashes", "cash"}) {
        EXPECT_TRUE(line.contains(key)) << key;
    }
    // Mission 0 means no mission, and the key is then left out rather than written as 0.
    EXPECT_FALSE(line.contains("mission"));
}

TEST_F(BotRunTest, TimeAttackEndsWhenItsClockRunsOut) {
    // Five minutes is only a cap. The run has to end by its own clock well before that, or the
    // result would be "stopped".
    const BotReport report =
        play({.minutes = 5, .mission = 0, .seed = 5}, {{"mode", "time-attack"}});
    EXPECT_EQ(report.mode, "time-attack");
    EXPECT_EQ(report.result, "over");
    EXPECT_EQ(report.reason, "time out");
    EXPECT_EQ(report.crashes, 0) << "the clock taking the lives is no crash";
    EXPECT_GT(report.seconds, 60.0) << "close calls add time to the minute";
    EXPECT_LT(report.seconds, 120.0);
}

TEST_F(BotRunTest, KeepsItsSpeedInTwoWayTrafficWithoutACrash) {
    // On this road two cars side by side soon fill the player's half; only
    // passing on the oncoming side keeps the car near its top speed.
    const BotReport report = play({.minutes = 1, .mission = 0, .seed = 6}, {{"mode", "two-way"}});
    EXPECT_EQ(report.mode, "two-way");
    EXPECT_EQ(report.result, "stopped") << report.to_json();
    // A full minute at 62 m/s would be 3.72 km, so 3.3 leaves about 0.4 km for gathering speed and
    // for little else.
    EXPECT_EQ(report.crashes, 0);
    // Top speed is 62 m/s, reached after some seconds from 25.
    EXPECT_GT(report.distance_km, 3.3f) << report.to_json();
}

} // namespace
