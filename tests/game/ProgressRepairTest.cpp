/*
 * Checks that progress is made good before it is used, and that each listed way of starting the
 * game begins from the same progress. The repair tests load a store with damaged values, run the
 * seeding over it and compare the values, the flush count and the notice it leaves. The start
 * tests drive a headless platform through launch options and scenes, then read the store and the
 * session. Launch options are pending in one shared place, so they are cleared around every start.
 */
#include "engine/record/RunPlayer.hpp"
#include "engine/record/RunRecorder.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::ProgressKeys;
using Value = engine::Store::Value;
using Values = std::map<std::string, Value, std::less<>>;

// A store with a backup copy of its own, as the progress file has.
class StoreWithBackup : public engine::MemoryStore {
public:
    // Empty unless a test fills it, and an empty map answers nullopt for every key. It is separate
    // from the store's own values, so damage done to those doesn't reach it.
    Values backup;
    std::optional<Value> backup_value(std::string_view key) const override {
        // The map's std::less<> comparator lets find take the string_view as it is, without
        // building a std::string for the lookup.
        auto found = backup.find(key);
        return found == backup.end() ? std::nullopt : std::optional<Value>(found->second);
    }
};

// Rewraps the alternative the key holds as a store value of the same type, so an int stays an int
// and a float stays a float in comparisons.
Value first_run(const ProgressKeys::Key& key) {
    return std::visit([](auto v) { return Value(v); }, key.first_run);
}

// The expected values come from the seeding itself, so a key added to the table needs no second
// list here.
Values first_run_progress() {
    engine::MemoryStore fresh;
    ProgressKeys::seed_first_run(fresh);
    return fresh.values();
}

// Progress well past a first start, every key a value of its own.
Values played_progress() {
    // Starting from the complete first-run set means no key is missing, so whatever the seeding
    // changes later is a repair. Keys not named below, such as "Car1" and "sound", keep their
    // first-run values.
    Values played = first_run_progress();
    played["Rank"] = 4;
    played["XP"] = 120;
    played["NextRankPoints"] = 650;
    played["Cash"] = 9200;
    played["OW_HS"] = 5100;
    played["music"] = 0.25f;
    played["Car2"] = 1;
    played["Map_Desert"] = 1;
    played["Map_Forrest"] = 1;
    played["Map_Snow"] = 1;
    played["Map_Weather_3"] = 1;
    played["fb_cash"] = 1;
    played["yt_cash"] = 1;
    played["LevelsUnlocked"] = 7;
    return played;
}

// The other type than the key's own.
Value wrong_type_for(const ProgressKeys::Key& key) {
    // An int key gets a float and any other key gets text. Both 1.5 and "5" resemble numbers, so
    // the repair has to go by the stored type.
    if (std::holds_alternative<int>(key.first_run)) {
        return Value(1.5f);
    }
    return Value(std::string("5"));
}

// Every key of the progress, damaged in turn, with and without a good value in
// the backup: that key alone is repaired, every other keeps its value.
TEST(ProgressRepair, AKeyOfTheWrongTypeIsRepairedAloneFromTheBackupOrItsFirstRunValue) {
    const Values played = played_progress();
    for (const auto& key : ProgressKeys::all()) {
        for (const bool with_backup : {false, true}) {
            SCOPED_TRACE(std::string(key.name) + (with_backup ? " with a backup" : " alone"));
            StoreWithBackup store;
            // Loads the damaged set in one go and adds no flush, which is why the count of 1 below
            // belongs to the repair alone.
            store.replace_all([&] {
                Values damaged = played;
                damaged[std::string(key.name)] = wrong_type_for(key);
                return damaged;
            }());
            if (with_backup) {
                store.backup = played;
            }
            ProgressKeys::seed_first_run(store);
            // The backup wins when it holds a good value: a damaged "Cash" comes back as 9200 with
            // the backup and as 200 without it.
            const Value expected = with_backup ? played.at(std::string(key.name)) : first_run(key);
            for (const auto& [name, value] : played) {
                EXPECT_EQ(store.values().at(name), name == key.name ? expected : value) << name;
            }
            EXPECT_EQ(store.flush_count(), 1) << "the repair is on disk at once";
            // Taking the notice also empties it. It has to be taken before the second seeding, or
            // the check for an empty notice would see the first one again.
            const std::string notice = store.take_notice();
            EXPECT_NE(notice.find(std::string(key.name)), std::string::npos) << notice;
            ProgressKeys::seed_first_run(store);
            EXPECT_EQ(store.take_notice(), "") << "said once";
            EXPECT_EQ(store.flush_count(), 1);
        }
    }
}

TEST(ProgressRepair, ABackupValueThatIsBadTooGivesTheFirstRunValue) {
    StoreWithBackup store;
    store.replace_all(played_progress());
    store.set_float("Cash", 1.5f);
    // The type is right here but -40 is out of range. The result is 200 and not 0, so a bad backup
    // value is dropped rather than brought to its nearest good one.
    store.backup = {{"Cash", Value(-40)}};
    ProgressKeys::seed_first_run(store);
    EXPECT_EQ(store.get_int("Cash"), 200);
    EXPECT_EQ(store.get_int("Rank"), 4);
}

TEST(ProgressRepair, ANumberOutOfItsRangeIsBroughtToItsNearestGoodValue) {
    constexpr int most = std::numeric_limits<int>::max();
    // The good value for "NextRankPoints" depends on the rank: played_progress has rank 4, which
    // calls for 500 + 3 * 50 = 650. NaN has no nearest value, so "sound" falls back to its
    // first-run 0.5.
    const struct {
        const char* key;
        Value stored;
        Value repaired;
    } cases[] = {
        {"LevelsUnlocked", 0, 1},
        {"LevelsUnlocked", -3, 1},
        {"LevelsUnlocked", most, 21},
        {"Rank", 0, 1},
        {"Cash", -5, 0},
        {"XP", -1, 0},
        {"NextRankPoints", -250, 650},
        {"Car3", 7, 1},
        {"music", 2.5f, 1.0f},
        {"sound", -0.5f, 0.0f},
        {"sound", std::numeric_limits<float>::quiet_NaN(), 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine::MemoryStore store;
        store.replace_all([&] {
            Values damaged = played_progress();
            damaged[c.key] = c.stored;
            return damaged;
        }());
        ProgressKeys::seed_first_run(store);
        EXPECT_EQ(store.values().at(c.key), c.repaired);
        // Cash stands for the untouched keys and must keep its 9200, except in the case that
        // damages Cash itself, where -5 becomes 0.
        EXPECT_EQ(store.get_int("Cash"), std::string(c.key) == "Cash" ? 0 : 9200);
        EXPECT_NE(store.take_notice(), "");
    }
}

TEST(ProgressRepair, CashSaturatesAtBothEnds) {
    constexpr int most = std::numeric_limits<int>::max();
    // The sum has to be formed wider than int: most - 100 plus 500 would overflow it. The case of
    // most - 500 plus 500 lands exactly on the limit, and 100 - 500 = -400 stops at 0.
    const struct {
        int stored;
        long long added;
        int after;
    } cases[] = {
        {most - 100, 500, most}, {most - 100, 1000, most}, {most, 1, most},
        {most - 500, 500, most}, {100, -500, 0},           {200, 1000, 1200},
    };
    for (const auto& c : cases) {
        engine::MemoryStore store;
        store.set_int("Cash", c.stored);
        EXPECT_EQ(ProgressKeys::add_cash(store, c.added), c.after) << c.stored << " + " << c.added;
        EXPECT_EQ(store.get_int("Cash"), c.after);
    }
}

// What the first frame leaves, however the game was started.
struct Start {
    const char* what;
    // Name and value pairs, handed to the pending launch options in this order before the platform
    // is built.
    std::vector<std::pair<const char*, const char*>> options;
    const char* scene; // null: the game's own first scene
};

class EveryStart : public ::testing::Test {
protected:
    // May be called repeatedly in one test: the old platform goes first, then its options. The new
    // options must be pending before the scene is chosen and opened. A failed ASSERT in here
    // leaves this helper but not the calling test.
    void start(const Start& how) {
        platform.reset();
        game::LaunchOptions::pending().clear();
        for (const auto& [name, value] : how.options) {
            // A true result from set means the option was refused, hence the ASSERT_FALSE.
            ASSERT_FALSE(game::LaunchOptions::pending().set(name, value)) << name;
        }
        platform = std::make_unique<platform::HeadlessPlatform>();
        game::register_scenes(platform->world());
        const auto hooks = game::hooks();
        ASSERT_TRUE(platform->world().open_scene(how.scene ? how.scene : hooks.first_scene()));
        platform->run_frames(2);
    }
    // The pending options outlive the fixture, so without this the next test would start with the
    // ones set here.
    void TearDown() override {
        platform.reset();
        game::LaunchOptions::pending().clear();
    }
    // Needs a started game, because the pointer is followed without a check. The reference belongs
    // to the current start and must be fetched again after another one.
    game::OverAllGameManager& session() { return *game::OverAllGameManager::OA_GM; }

    std::unique_ptr<platform::HeadlessPlatform> platform;
};

TEST_F(EveryStart, LeadsToTheSameFirstRunProgress) {
    const Values expected = first_run_progress();
    for (const Start& how : {
             Start{"the menu", {}, nullptr},
             Start{"--mode one-way", {{"mode", "one-way"}}, nullptr},
             Start{"--mode two-way", {{"mode", "two-way"}}, nullptr},
             Start{"--mode time-attack", {{"mode", "time-attack"}}, nullptr},
             Start{"--mode free-ride", {{"mode", "free-ride"}}, nullptr},
             Start{"--mode mission",
                   {{"mode", "mission"}, {"mission-type", "timer"}, {"level", "1"}},
                   nullptr},
             Start{"--map 4", {{"map", "4"}}, nullptr},
             Start{"--scene Garage", {}, "Garage"},
             Start{"--scene Mission Selector", {}, "Mission Selector"},
             Start{"--scene FreeCashScene", {}, "FreeCashScene"},
             Start{"--scene Level_1", {}, "Level_1"},
         }) {
        SCOPED_TRACE(how.what);
        start(how);
        // Compares whole maps, so an extra key fails just as a missing or changed one does.
        EXPECT_EQ(platform->store().values(), expected);
        EXPECT_EQ(platform->store().flush_count(), 1);
    }
}

TEST_F(EveryStart, ARecordingsPlaybackStartsFromTheSameProgressAndSession) {
    start({"--mode two-way", {{"mode", "two-way"}}, nullptr});
    // Copies, because the platform they are read from is torn down before the playback is compared
    // with them.
    const Values direct_store = platform->store().values();
    const float direct_timer = session().TimerInSec;

    platform.reset();
    game::LaunchOptions::pending().clear();
    auto game = game::hooks();
    const std::vector<std::pair<std::string, std::string>> options = {{"mode", "two-way"}};
    ASSERT_FALSE(game.set_option("mode", "two-way"));
    engine::RunRecording recording;
    {
        platform::HeadlessPlatform headless;
        game.register_scenes(headless.world());
        // The options travel in the recording's header as well, and the playback is to get its
        // mode from there.
        engine::RunRecorder recorder(headless.world(), {"test", 1, options}, game.run_state);
        recorder.scene_opened("Level_1");
        headless.record(&recorder);
        headless.world().open_scene("Level_1");
        headless.run_frames(120);
        recording = recorder.recording();
    }
    // Without this the playback could pick up two-way from the options left pending by the
    // recorded run, and the check of GameMode would prove nothing.
    game::LaunchOptions::pending().clear();
    platform = std::make_unique<platform::HeadlessPlatform>();
    game.register_scenes(platform->world());
    engine::RunPlayer player(platform->world(), std::move(recording), game);
    // Comes before the scene is opened, so the recorded options and progress are in place when the
    // scene starts.
    ASSERT_FALSE(platform->prepare_playback(player));
    platform->world().open_scene(player.scene());
    platform->play_back(player, true);
    EXPECT_FALSE(player.first_mismatch());
    // The playback keeps the progress in a store of its own.
    EXPECT_EQ(platform->world().service<engine::Store>()->values(), direct_store);
    EXPECT_EQ(session().GameMode, 2);
    EXPECT_FLOAT_EQ(session().TimerInSec, direct_timer);
}

TEST_F(EveryStart, AMenuStartKeepsTheSessionsConstructorValues) {
    for (const Start& how : {
             Start{"the menu", {}, nullptr},
             Start{"--control buttons", {{"control", "buttons"}}, nullptr},
             Start{"--scene GameModeSelection", {}, "GameModeSelection"},
             Start{"--scene Mission Selector", {}, "Mission Selector"},
         }) {
        SCOPED_TRACE(how.what);
        start(how);
        // A newly built manager supplies the expected values, so a changed default needs no edit
        // here.
        const game::OverAllGameManager fresh;
        const auto& s = session();
        EXPECT_EQ(s.GameMode, fresh.GameMode);
        EXPECT_EQ(s._MissionType, fresh._MissionType);
        EXPECT_FLOAT_EQ(s.TimerInSec, 0.0f) << "a free ride chosen next runs with 0";
        EXPECT_FLOAT_EQ(s.ScoreMultiplier, fresh.ScoreMultiplier);
        EXPECT_EQ(s.MapIndex, fresh.MapIndex);
        EXPECT_EQ(s.WeatherIndex, fresh.WeatherIndex);
        EXPECT_EQ(s.CarIndex, fresh.CarIndex);
        // The one case with options is the one that asks for buttons, so an empty list is enough
        // to mean the default steering.
        EXPECT_EQ(s.ControlType_obj,
                  how.options.empty() ? game::ControlType::Tilt : game::ControlType::Buttons);
    }
}

TEST_F(EveryStart, ARunStartSetsOnlyTheRunsChoices) {
    start({"--map 4 --weather night", {{"map", "4"}, {"weather", "night"}}, nullptr});
    const auto& s = session();
    EXPECT_EQ(s.GameMode, 1) << "one-way, the run options' default mode";
    EXPECT_FLOAT_EQ(s.ScoreMultiplier, 2.8f);
    EXPECT_EQ(s.MapIndex, 4);
    EXPECT_EQ(s.CurrentLevelNo, 0) << "no mission was named";
    EXPECT_EQ(s.ControlType_obj, game::ControlType::Tilt) << "no steering was named";
}

} // namespace
