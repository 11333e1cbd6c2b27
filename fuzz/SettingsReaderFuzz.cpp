/*
 * Applies the input to default settings, then checks that their written form is accepted without
 * complaint and gives equal settings. The shared log is emptied after each input.
 */
#include "engine/core/Log.hpp"
#include "engine/services/Settings.hpp"
#include "fuzz/FuzzTargets.hpp"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace fuzz {
namespace {

Fault round_trip(std::string_view bytes) {
    engine::Settings first;
    std::vector<std::string> problems;
    first.apply(bytes, "settings.json", &problems);
    // Problems in the input are no fault in themselves, as long as each message names the file.
    for (const auto& problem : problems) {
        if (problem.find("settings.json") == std::string::npos) {
            return fmt::format("a message that names no file: {}", problem);
        }
    }
    // Starts from defaults, so a changed setting missing from the JSON shows up as a difference.
    engine::Settings second;
    std::vector<std::string> again;
    second.apply(first.to_json(), "settings.json", &again);
    if (!again.empty()) {
        return fmt::format("its own file is refused: {}", again.front());
    }
    if (!(second == first)) {
        return "the settings written out read back different";
    }
    return std::nullopt;
}

} // namespace

Fault settings_reader(std::string_view bytes) {
    Fault fault = round_trip(bytes);
    engine::Log::instance().clear();
    return fault;
}

} // namespace fuzz
