/*
 * Checks the path of a start option from its text to the session. set() takes one name and value
 * and returns a message only when it refuses them, check() judges the options together, warnings()
 * lists those without effect, and apply() writes the result into the session. Most tests use an
 * object of their own, but pending() is shared by the whole process and read by the first-scene
 * hook, so tests that touch it clear it again.
 */
#include "game/scenes/LaunchOptions.hpp"

#include "game/core/OverAllGameManager.hpp"
#include "game/scenes/Scenes.hpp"

#include <gtest/gtest.h>

using game::LaunchOptions;

TEST(LaunchOptions, RefusesValuesOutOfRangeWithAClearMessage) {
    struct Case {
        const char* name;
        const char* value;
        const char* message;
    };
    // The distances must rise, so 2000 before 1000 is refused, and so is a missing number before,
    // between or after the commas.
    const Case cases[] = {
        {"car", "4", "option car takes a car number from 0 to 3, not \"4\""},
        {"map", "0", "option map takes a map number from 1 to 4, not \"0\""},
        {"map", "two", "option map takes a map number from 1 to 4, not \"two\""},
        {"weather", "fog", "option weather takes day, night or rain, not \"fog\""},
        {"checkpoints", "2000,1000", "option checkpoints takes ascending distances"},
        {"checkpoints", "1000,", "option checkpoints takes ascending distances"},
        {"checkpoints", ",1000", "option checkpoints takes ascending distances"},
        {"checkpoints", "1000,,2000", "option checkpoints takes ascending distances"},
        {"checkpoints", ",", "option checkpoints takes ascending distances"},
        {"checkpoints", "", "option checkpoints takes ascending distances"},
        {"level", "21", "option level takes a mission number from 1 to 20, not \"21\""},
        {"speed", "9", "there is no option speed"},
    };
    for (const auto& c : cases) {
        LaunchOptions options;
        auto problem = options.set(c.name, c.value);
        ASSERT_TRUE(problem) << c.name;
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the message begins with the expected text and lets it go on after that.
        EXPECT_EQ(problem->rfind(c.message, 0), 0u) << *problem;
    }
    LaunchOptions mission;
    ASSERT_FALSE(mission.set("mode", "mission"));
    ASSERT_FALSE(mission.set("mission-type", "checkpoint"));
    // Each of the two options is valid by itself, so set() accepts both; only check() can see that
    // the checkpoints are missing.
    EXPECT_TRUE(mission.check()) << "a checkpoint mission without checkpoints";
}

TEST(LaunchOptions, WriteTheSessionAsTheMenusWould) {
    struct Case {
        const char* map;
        const char* weather;
        float multiplier;
        int weather_index;
        bool night;
    };
    // The index follows the map and not the weather: map 4 gives 3 both by day and by night. Night
    // sets NightMode and raises the multiplier, here from 1.8 to 2.8.
    const Case cases[] = {{"4", "night", 2.8f, 3, true},
                          {"4", "day", 1.8f, 3, false},
                          {"2", "day", 1.2f, 1, false},
                          {"3", "rain", 1.9f, 2, false},
                          {"1", "night", 2.0f, 0, true}};
    for (const auto& c : cases) {
        LaunchOptions options;
        ASSERT_FALSE(options.set("map", c.map));
        ASSERT_FALSE(options.set("weather", c.weather));
        game::OverAllGameManager session;
        options.apply(session);
        EXPECT_NEAR(session.ScoreMultiplier, c.multiplier, 1e-5f) << c.map << " " << c.weather;
        EXPECT_EQ(session.WeatherIndex, c.weather_index) << c.map << " " << c.weather;
        EXPECT_EQ(session.NightMode, c.night);
        // No mode was given, so these two values are what a run gets by default.
        EXPECT_EQ(session.GameMode, 1);
        EXPECT_FLOAT_EQ(session.TimerInSec, 1.0f);
    }
    LaunchOptions free_ride;
    ASSERT_FALSE(free_ride.set("mode", "free-ride"));
    game::OverAllGameManager fresh;
    free_ride.apply(fresh);
    EXPECT_FLOAT_EQ(fresh.TimerInSec, 0.0f) << "free ride keeps the timer it found";
    LaunchOptions timed;
    ASSERT_FALSE(timed.set("mode", "time-attack"));
    // The same session is used again, so the 60 seconds below replace the 0 that the free ride
    // left.
    timed.apply(fresh);
    EXPECT_EQ(fresh._MissionType, game::MissionType::OnlyTimer);
    EXPECT_FLOAT_EQ(fresh.TimerInSec, 60.0f);
}

TEST(FirstScene, TheMainMenuUnlessAnOptionChoosesARun) {
    auto& options = game::LaunchOptions::pending();
    const auto first_scene = game::hooks().first_scene;
    // Options left by an earlier test in this process would change the first answer.
    options.clear();
    EXPECT_EQ(first_scene(), "MainMenuScene");
    ASSERT_FALSE(options.set("control", "buttons"));
    EXPECT_EQ(first_scene(), "MainMenuScene"); // a preference, not a run
    ASSERT_TRUE(options.set("map", "9"));      // refused: still no run
    EXPECT_EQ(first_scene(), "MainMenuScene");
    ASSERT_FALSE(options.set("map", "4"));
    EXPECT_EQ(first_scene(), "Level_1");
    options.clear();
}

TEST(LaunchOptions, OptionsThatChangeNothingInTheChosenModeAreWarnedAbout) {
    using Options = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        Options given;
        std::vector<std::string> warnings;
    };
    // Whether an option counts depends on the mode: a timer draws a warning in one-way traffic and
    // in a free ride, but none in a mission or in time attack. The whole list is compared, so the
    // order of the warnings matters and an extra one fails.
    const Case cases[] = {
        {{{"level", "3"}}, {"--level has no effect without --mode mission; it is ignored"}},
        {{{"timer", "30"}},
         {"--timer has no effect in one-way traffic (only time-attack and missions have a clock); "
          "it is ignored"}},
        {{{"mode", "free-ride"}, {"timer", "30"}, {"combo", "4"}},
         {"--timer has no effect in a free ride (only time-attack and missions have a clock); it "
          "is ignored",
          "--combo has no effect without --mode mission; it is ignored"}},
        {{{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}, {"combo", "4"}},
         {"--combo has no effect in an overtake mission; it is ignored"}},
        {{{"mode", "mission"},
          {"mission-type", "checkpoint"},
          {"checkpoints", "500,900"},
          {"target-km", "1"},
          {"time-increment", "5"},
          {"timer", "40"},
          {"level", "2"}},
         {}},
        {{{"mode", "time-attack"}, {"timer", "90"}}, {}},
    };
    for (const auto& c : cases) {
        LaunchOptions options;
        for (const auto& [name, value] : c.given) {
            ASSERT_FALSE(options.set(name, value)) << name;
        }
        // An option without effect is no error, so check() must still pass.
        ASSERT_FALSE(options.check());
        EXPECT_EQ(options.warnings(), c.warnings) << c.given.front().first;
    }
}

TEST(LaunchOptions, EveryOptionInTheHelpIsOneThatSetKnows) {
    const auto help = LaunchOptions::help();
    ASSERT_FALSE(help.empty());
    for (const auto& option : help) {
        LaunchOptions options;
        // No option accepts a question mark, so each known name is refused for its value. The
        // wording tells that refusal from the one for an unknown name.
        const auto problem = options.set(option.name, "?");
        ASSERT_TRUE(problem) << option.name;
        EXPECT_EQ(problem->find("there is no option"), std::string::npos) << *problem;
        // A switch (no values in the help) is given without a value.
        EXPECT_EQ(!options.set(option.name, ""), option.values.empty()) << option.name;
    }
    LaunchOptions::pending().clear(); // the switch is a process-wide choice
    EXPECT_EQ(LaunchOptions::names().size(), help.size());
}
