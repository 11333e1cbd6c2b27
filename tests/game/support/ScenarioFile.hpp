#pragma once

#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Plays a scenario through `run(runner)` against the game and returns the
// lines it printed. Its options end with its world.
template <class Run> std::vector<nlohmann::json> play_scenario(Run run) {
    std::vector<nlohmann::json> lines;
    {
        platform::HeadlessPlatform headless;
        const auto hooks = game::hooks();
        hooks.register_scenes(headless.world());
        std::ostringstream out;
        std::ostringstream err;
        platform::ScenarioRunner runner(headless, out, err, hooks);
        EXPECT_EQ(run(runner), 0) << err.str();
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(nlohmann::json::parse(line));
        }
    }
    return lines;
}

// A scenario file of tests/scenarios.
inline std::vector<nlohmann::json> play_scenario_file(const std::string& name) {
    return play_scenario([&name](platform::ScenarioRunner& runner) {
        return runner.run_file(std::string(LANERUSH_SOURCE_DIR "/tests/scenarios/") + name);
    });
}

// A scenario's text; `name` stands for its file in errors.
inline std::vector<nlohmann::json> play_scenario_text(const std::string& text,
                                                      const std::string& name) {
    return play_scenario(
        [&](platform::ScenarioRunner& runner) { return runner.run_text(text, name); });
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
