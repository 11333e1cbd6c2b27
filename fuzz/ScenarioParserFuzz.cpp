/*
 * Runs the input as a scenario in a fresh headless game and judges how it ended. A scenario error
 * must come with one well-formed refusal, a success with an empty error stream, and any other
 * status is a fault. Both accepted endings then have their printed lines checked. The pending
 * launch options and the log are shared by the whole process, so they are cleared to keep one
 * input from affecting the next.
 */
#include "engine/core/Log.hpp"
#include "fuzz/FuzzTargets.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/ScenarioRunner.hpp"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fuzz {
namespace {

constexpr std::string_view file_name = "fuzz.scenario";

// A refusal is one line, "fuzz.scenario:LINE: why", naming a line the text has.
Fault check_refusal(const std::string& errors, std::string_view text) {
    const std::string prefix = std::string(file_name) + ":";
    // One newline in all, and that one last, means exactly one line.
    if (errors.rfind(prefix, 0) != 0 || errors.empty() || errors.back() != '\n' ||
        std::count(errors.begin(), errors.end(), '\n') != 1) {
        return fmt::format("a refusal not of the form FILE:LINE: {}", errors);
    }
    long long line = 0;
    const char* start = errors.data() + prefix.size();
    auto [end, error] = std::from_chars(start, errors.data() + errors.size(), line);
    // Text after the last newline counts as a line even when empty: "a\n" has two lines and an
    // empty text has one.
    const long long lines = std::count(text.begin(), text.end(), '\n') + 1;
    // The newline checked above stops the digits at the latest, so end still points inside the
    // string.
    if (error != std::errc() || end == start || *end != ':' || line < 1 || line > lines) {
        return fmt::format("a refusal that names no line of the text: {}", errors);
    }
    return std::nullopt;
}

Fault check_output(const std::string& printed) {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, bad JSON comes back as a discarded value.
        auto value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_discarded() || !value.is_object() || !value.contains("frame")) {
            return fmt::format("a printed line that is not a framed JSON object: {}", line);
        }
    }
    return std::nullopt;
}

Fault run(std::string_view text) {
    game::LaunchOptions::pending().clear();
    platform::HeadlessPlatform headless;
    const auto hooks = game::hooks();
    hooks.register_scenes(headless.world());
    std::ostringstream out;
    std::ostringstream err;
    platform::ScenarioRunner runner(headless, out, err, hooks);
    platform::ScenarioRunner::Limits limits;
    // Enough frames for a scene to start and a routine to fire, few enough
    // that an input full of frames lines still runs in a moment.
    limits.max_run_frames = 30;
    limits.max_run_seconds = 1;
    runner.set_limits(limits);
    const int status = runner.run_text(text, file_name);
    if (status == platform::ScenarioRunner::exit_scenario_error) {
        if (auto fault = check_refusal(err.str(), text)) {
            return fault;
        }
    } else if (status != platform::ScenarioRunner::exit_ok) {
        return fmt::format("the runner returned {}", status);
    } else if (!err.str().empty()) {
        return fmt::format("a run that passed wrote errors: {}", err.str());
    }
    return check_output(out.str());
}

} // namespace

Fault scenario_parser(std::string_view bytes) {
    Fault fault = run(bytes);
    // The platform inside run() is destroyed by now, so anything logged while it closed is cleared
    // too.
    engine::Log::instance().clear();
    game::LaunchOptions::pending().clear();
    return fault;
}

} // namespace fuzz
