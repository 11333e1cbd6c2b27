#pragma once

#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Plays a scenario file of tests/scenarios against the game and returns the
// lines it printed. Its options end with its world.
inline std::vector<nlohmann::json> play_scenario_file(const std::string& name) {
    std::vector<nlohmann::json> lines;
    {
        platform::HeadlessPlatform headless;
        const auto hooks = game::hooks();
        hooks.register_scenes(headless.world());
        std::ostringstream out;
        std::ostringstream err;
        platform::ScenarioRunner runner(headless, out, err, hooks);
        EXPECT_EQ(runner.run_file(std::string(LANERUSH_SOURCE_DIR "/tests/scenarios/") + name), 0)
            << err.str();
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(nlohmann::json::parse(line));
        }
    }
    return lines;
}

// The printed lines of one kind, in order.
inline std::vector<nlohmann::json> lines_of_kind(const std::vector<nlohmann::json>& lines,
                                                 const char* kind) {
    std::vector<nlohmann::json> found;
    for (const auto& line : lines) {
        if (line["kind"] == kind) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace testing_support
