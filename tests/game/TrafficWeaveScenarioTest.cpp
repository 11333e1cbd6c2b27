/*
 * Plays one recorded minute of weaving through traffic and checks the lines it leaves behind.
 * SetUpTestSuite() runs the scenario once and keeps its output in a static that the tests only
 * read, so they can run in any order. Each test picks the component lines of one type with of()
 * and judges them as samples over time: the run and its traffic, the lane changes, and the close
 * calls with their bonuses.
 */
#include "support/ScenarioFile.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Lines {
    std::vector<json> all;
    // Returns copies in the order in which they were written, so back() of a result is the last
    // sample.
    std::vector<json> of(const std::string& type) const {
        std::vector<json> found;
        for (const auto& line : all) {
            if (line["kind"] == "component" && line["type"] == type) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// The minute is played once for all the checks.
class TrafficWeaveScenario : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lines.all = testing_support::play_scenario_file("traffic_weave.scenario");
    }
    static void TearDownTestSuite() { lines.all.clear(); }
    static Lines lines;
};

Lines TrafficWeaveScenario::lines;

TEST_F(TrafficWeaveScenario, TrafficAppearsAheadAndTheWeaveSurvivesTheMinute) {
    const auto runs = lines.of("GameManager");
    ASSERT_FALSE(runs.empty());
    EXPECT_GE(runs.back()["time"].get<double>(), 60.0);
    for (const auto& run : runs) {
        EXPECT_EQ(run["fields"]["LevelFailed"], 0) << run.dump();
    }
    const auto players = lines.of("PlayerMovement");
    // Keyed by frame, so that each car is measured against the player's position in that same
    // frame. The scenario has to sample both components together.
    std::map<long long, double> player_z;
    std::set<double> player_x;
    for (const auto& player : players) {
        player_z[player["frame"].get<long long>()] = player["fields"]["position"][2].get<double>();
        player_x.insert(player["fields"]["position"][0].get<double>());
    }
    // The set is sorted: its first entry is the leftmost position and its last the rightmost.
    EXPECT_LT(*player_x.begin(), -3.0) << "the weave goes left";
    EXPECT_GT(*player_x.rbegin(), 3.0) << "and right";
    std::map<long long, double> farthest;
    for (const auto& car : lines.of("TrafficMovement")) {
        const auto frame = car["frame"].get<long long>();
        ASSERT_TRUE(player_z.count(frame));
        const double ahead = car["fields"]["position"][2].get<double>() - player_z[frame];
        // Cars are removed at more than 15 m from the player, and the extra metre leaves room for
        // the step in which that happens.
        EXPECT_GT(ahead, -16.0) << "left-behind cars are gone";
        // A new entry starts at 0, so a frame with cars only behind the player stays at 0 and
        // fails the 200 m check.
        farthest[frame] = std::max(farthest[frame], ahead);
    }
    ASSERT_GE(farthest.size(), 10u);
    for (const auto& [frame, ahead] : farthest) {
        EXPECT_GT(ahead, 200.0) << "new traffic far ahead at frame " << frame;
    }
}

TEST_F(TrafficWeaveScenario, LaneChangesHappenOneAtATime) {
    int samples_changing = 0;
    std::set<std::string> changes;
    for (const auto& traffic : lines.of("TrafficSpawner")) {
        const auto changing = traffic["fields"]["LaneChanges"].get<std::vector<std::string>>();
        // The list names the cars changing lane at that moment. One change spans several samples,
        // so samples and distinct names are counted apart.
        EXPECT_LE(changing.size(), 1u) << traffic.dump();
        samples_changing += changing.empty() ? 0 : 1;
        changes.insert(changing.begin(), changing.end());
    }
    EXPECT_GE(samples_changing, 6) << "changes seen under way";
    EXPECT_GE(changes.size(), 3u) << "several cars changed lane in the minute";
}

TEST_F(TrafficWeaveScenario, CloseCallsAreCountedAndACombosPays100Then200Then300) {
    const auto runs = lines.of("GameManager");
    ASSERT_FALSE(runs.empty());
    EXPECT_GE(runs.back()["fields"]["CloseOvertakes"].get<int>(), 10);
    bool paid_in_order = false;
    int longest = 0;
    for (const auto& bonus : lines.of("CloseCallBonusScript")) {
        const auto shown = bonus["fields"]["PopUps"].get<std::vector<std::string>>();
        longest = std::max(longest, bonus["fields"]["combos"].get<int>());
        // Written as i + 2 < size because the size is unsigned, and size - 2 would wrap round for
        // lists shorter than two. The three amounts must follow each other directly within one
        // sample.
        for (std::size_t i = 0; i + 2 < shown.size(); ++i) {
            if (shown[i] == "+100" && shown[i + 1] == "+200" && shown[i + 2] == "+300") {
                paid_in_order = true;
            }
        }
    }
    EXPECT_TRUE(paid_in_order);
    EXPECT_GE(longest, 3);
}

} // namespace
