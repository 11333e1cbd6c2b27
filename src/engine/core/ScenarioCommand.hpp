#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

// What a scenario command acts on while it runs.
struct ScenarioContext {
    World& world;
    // The words after the command's name.
    const std::vector<std::string>& words;
    // Prints one JSON line; "frame" and "time" come first, then the given keys.
    std::function<void(nlohmann::ordered_json)> emit;
};

// One command of the plain-text scenarios. The runner checks the word count
// itself, then `check` on every use in the file before the first command runs,
// so a misspelt file stops before it has changed anything.
struct ScenarioCommand {
    using Problem = std::optional<std::string>;

    std::string name;
    std::size_t min_words = 0;
    std::size_t max_words = 0;
    // What is wrong with the words, knowable without running; may be empty.
    std::function<Problem(const std::vector<std::string>& words)> check;
    // Why it could not be carried out, which stops the run.
    std::function<Problem(ScenarioContext& context)> run;
};

} // namespace engine
