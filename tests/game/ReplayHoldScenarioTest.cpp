/*
 * Checks that watching a replay leaves the run under it as it was. Scenarios, from files or built
 * as text, are played into JSON lines, which the tests sort by kind and compare. The first three
 * tests look at a paused run, the cameras, and the traffic and store behind the results. The last
 * plays one fixed run unwatched, then again with a replay opened at different moments, and
 * compares digests tick by tick.
 */
#include "support/ScenarioFile.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<json> play_text(const std::string& text) {
    return testing_support::play_scenario_text(text, "weave.scenario");
}

// Leaves out the line's time, which the callers compare separately where it matters.
json run_numbers(const json& line) {
    return line["fields"];
}

TEST(ReplayHoldScenario, AReplayLeftOpenAMinuteAtItsEndChangesNothingInTheRun) {
    const auto lines = testing_support::play_scenario_file("replay_left_open.scenario");
    const auto runs = testing_support::lines_of_kind(lines, "component");
    // The lines are used by position: 0 and 1 belong to the first opening, 2 and 3 to the second,
    // 4 and 5 to the two ways of closing.
    ASSERT_EQ(runs.size(), 6u);
    struct Case {
        const char* what;
        std::size_t opened;
        std::size_t a_minute_later;
    };
    const Case cases[] = {{"opened by Escape in the run", 0, 1},
                          {"opened from the pause panel", 2, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(run_numbers(runs[c.a_minute_later]), run_numbers(runs[c.opened])) << c.what;
        EXPECT_EQ(runs[c.a_minute_later]["time"], runs[c.opened]["time"]) << c.what;
    }
    const auto replays = testing_support::lines_of_kind(lines, "replay");
    EXPECT_EQ(replays.at(0)["mode"], "PAUSE") << "the replay stood at its end";

    // Closed by Escape, then by EXIT: back on the pause panel, still paused.
    const auto panels = testing_support::lines_of_kind(lines, "widget");
    for (const std::size_t closed : {4u, 5u}) {
        EXPECT_TRUE(runs[closed]["fields"]["isPaused"].get<bool>());
        EXPECT_EQ(run_numbers(runs[closed]), run_numbers(runs[3])) << "a paused run stays put";
    }
    for (const auto& panel : panels) {
        EXPECT_TRUE(panel["active"].get<bool>()) << panel.dump();
    }
    EXPECT_FALSE(replays.at(1)["open"].get<bool>());
    EXPECT_EQ(replays.at(1)["camera"]["index"], 0);
}

TEST(ReplayHoldScenario, ClosingGivesBackTheRunsCameraAndCamCyclesItAsBefore) {
    const auto replays = testing_support::lines_of_kind(
        testing_support::play_scenario_file("replay_camera_given_back.scenario"), "replay");
    // Has to stop the test on failure, because the loop below uses the same index for the four
    // cases.
    ASSERT_EQ(replays.size(), 4u);
    struct Case {
        const char* when;
        const char* drawing;
        double field_of_view;
    };
    const Case cases[] = {{"in the run", "Main Camera", 60},
                          {"watched from above, zoomed", "Replay Above Camera", 50},
                          {"closed", "Main Camera", 60},
                          {"after CAM", "Hood Camera", 60}};
    for (std::size_t i = 0; i < replays.size(); ++i) {
        EXPECT_EQ(replays[i]["drawing"], cases[i].drawing) << cases[i].when;
        EXPECT_EQ(replays[i]["camera"]["field_of_view"], cases[i].field_of_view) << cases[i].when;
    }
    EXPECT_EQ(replays[2]["camera"]["index"], 0) << "V starts again from the chase camera";
}

int shown_traffic(const json& replay) {
    int shown = 0;
    for (const auto& recorder : replay["recorders"]) {
        const std::string name = recorder["object"];
        // The sum takes the whole conditional: 1 when the name begins with "Traffic" and the
        // object is shown, otherwise 0.
        shown += name.starts_with("Traffic") && recorder["shown"].get<bool>() ? 1 : 0;
    }
    return shown;
}

TEST(ReplayHoldScenario, TheResultsReplayShowsTheTrafficThatWasThereAndStoresNothing) {
    const auto lines = testing_support::play_scenario_file("results_replay.scenario");
    ASSERT_TRUE(lines.front()["fields"]["IsGameOver"].get<bool>());
    const auto replays = testing_support::lines_of_kind(lines, "replay");
    ASSERT_EQ(replays.size(), 3u);
    struct Case {
        const char* when;
        bool traffic_shown;
    };
    const Case cases[] = {{"ten seconds back, before the crash", true},
                          {"after the results cleared the road", false},
                          {"closed", false}};
    for (std::size_t i = 0; i < replays.size(); ++i) {
        EXPECT_EQ(shown_traffic(replays[i]) > 0, cases[i].traffic_shown) << cases[i].when;
    }
    EXPECT_GE(shown_traffic(replays[0]), 5);
    const auto stores = testing_support::lines_of_kind(lines, "store");
    ASSERT_EQ(stores.size(), 2u);
    // The whole set of stored values is compared, so a replay that paid the run a second time
    // would show up here.
    EXPECT_EQ(stores[1]["values"], stores[0]["values"]);
}

// The weave of one minute of one-way traffic: steering presses of 37 ticks
// every four seconds from 14 s on, past close calls and new traffic.
std::map<long long, std::vector<std::string>> weave(long long end) {
    // Keyed by tick and kept in order by the map, which weave_text relies on when it walks from
    // one command to the next.
    std::map<long long, std::vector<std::string>> at;
    at[0] = {"call GameManager.ToggleAcceleration true", "call GameManager.ToggleLeft true"};
    at[45] = {"call GameManager.ToggleLeft false"};
    // The bound leaves room for the release before the end. With an end of 2400 the last press is
    // i = 6, from tick 2325 to 2362.
    for (int i = 0; 886 + 240 * i + 37 < end; ++i) {
        // After the first press to the left the side changes every two presses: left, right,
        // right, left, left, right, right. The car so swings across the road rather than drifting
        // to one edge.
        const bool right = i > 0 && ((i + 1) / 2) % 2 == 1;
        const std::string toggle = right ? "ToggleRight" : "ToggleLeft";
        at[885 + 240 * i].push_back("call GameManager." + toggle + " true");
        at[885 + 240 * i + 37].push_back("call GameManager." + toggle + " false");
    }
    return at;
}

struct Opening {
    const char* moment;
    long long tick; // ticks of the run before the one that opens it
    long long open; // ticks it stays open
    bool by_button; // closed by EXIT rather than Escape
};

// The run as a scenario, with a digest after every tick from `from` on;
// with a replay opened after `opening.tick` ticks (none when `opening` is 0).
std::string weave_text(long long end, const Opening* opening) {
    // The seed, car and controls are fixed, so two texts differ just by the replay and by where
    // their digests begin.
    std::string text = "seed 8\noption mode one-way\noption control buttons\noption car 0\n"
                       "scene Level_1\nframes 1\n";
    long long done = 0;
    // Advances to an absolute tick and does nothing when that tick is already reached. Ticks up to
    // the opening pass silently as "frames"; later ones print a digest each.
    auto run_to = [&](long long tick) {
        if (tick <= done) {
            return;
        }
        const bool printing = !opening || done > opening->tick;
        text += fmt::format("{} {}\n", printing ? "print-digest" : "frames", tick - done);
        done = tick;
    };
    for (const auto& [tick, commands] : weave(end)) {
        // True once, at the first command after the opening tick. Commands on that very tick are
        // issued first. The opening must lie before the last command, tick 2362 for an end of
        // 2400, or no replay is put in.
        if (opening && done <= opening->tick && tick > opening->tick) {
            run_to(opening->tick);
            text += fmt::format("press Escape\nframes 1\nrelease Escape\nframes {}\n{}\n",
                                opening->open,
                                opening->by_button ? "click Replay Exit\nframes 1"
                                                   : "press Escape\nframes 1\nrelease Escape");
            // The frame that handles Escape still moves the run by one tick, so an opening at 20
            // goes on from 21. Without this the later commands would come a tick late.
            ++done;
        }
        run_to(tick);
        for (const auto& command : commands) {
            text += command + "\n";
        }
    }
    run_to(end);
    return text;
}

std::vector<json> digests(const std::vector<json>& lines) {
    std::vector<json> found;
    for (const auto& line : testing_support::lines_of_kind(lines, "digest")) {
        json parts = line["parts"];
        // The tick count is the one thing a watch adds to.
        parts.erase("clock");
        // The run's own time is kept in the comparison, since it must stand still during a watch.
        parts["time"] = line["time"];
        found.push_back(parts);
    }
    return found;
}

TEST(ReplayHoldScenario, ARunWatchedGoesOnAsTheSameRunUnwatchedShiftedByTheWatch) {
    constexpr long long end = 2400;
    const auto plain = digests(play_text(weave_text(end, nullptr)));
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(end));
    // The ticks fall on different sides of the steering: 900, 1130 and 1860 lie inside a press, so
    // a held button must survive the watch, while 300, 1250, 1500 and 2300 lie between presses.
    const Opening openings[] = {
        {"at the start", 20, 5, false},  {"beside a spawn", 300, 700, false},
        {"mid-steer", 900, 45, true},    {"leaving a lane", 1130, 3600, false},
        {"in a combo", 1250, 1, false},  {"after a close call", 1500, 600, true},
        {"mid-weave", 1860, 120, false}, {"near the end", 2300, 30, true},
    };
    for (const auto& opening : openings) {
        // An opening at 20 gives digests for ticks 22 to 2400, which is 2379 of them. They line up
        // with plain[21] onwards, as index 0 is tick 1.
        const auto watched = digests(play_text(weave_text(end, &opening)));
        // The digests from the tick after the one the watch split in two.
        const std::size_t from = static_cast<std::size_t>(opening.tick) + 1;
        ASSERT_EQ(watched.size(), plain.size() - from) << opening.moment;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // Stops at the first difference, since the ticks after it would probably differ too
            // and hide where the runs parted.
            ASSERT_EQ(watched[i], plain[from + i])
                << opening.moment << ": first differs at tick " << from + i + 1;
        }
    }
}

} // namespace
