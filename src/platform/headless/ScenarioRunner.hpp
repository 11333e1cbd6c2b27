#pragma once

#include "engine/core/GameHooks.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Plays a plain-text scenario against the headless platform and prints what
// it is asked to print, one JSON object a line. See README.md for the format.
class ScenarioRunner {
public:
    static constexpr int exit_ok = 0;
    static constexpr int exit_scenario_error = 2;

    // What one scenario may ask of the runner. A fuzzer narrows the frame
    // limit so that every input runs in a moment.
    struct Limits {
        std::uintmax_t max_file_bytes = 4u << 20;
        // One frames or seconds line runs at most this much game time: a day.
        double max_run_seconds = 24 * 60 * 60;
        // And at most a day's frames at the fastest display the runner takes
        // (1000 a second), whatever tiny frame-time makes a day of.
        long long max_run_frames = 24LL * 60 * 60 * 1000;
    };

    ScenarioRunner(HeadlessPlatform& platform, std::ostream& out, std::ostream& err,
                   engine::GameHooks game = {});
    // Its commands act on this runner.
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    void set_limits(Limits limits) { limits_ = limits; }

    // A regular file of UTF-8 text up to the size limit.
    int run_file(const std::filesystem::path& file);
    int run_text(std::string_view text, std::string_view file_name);

    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> words;
    };

private:
    struct Failure {
        std::string reason;
        int line = 0; // 0: the line of the command being run
    };

    using Words = std::vector<std::string>;

    // The built-in commands, then the game's.
    void build_table();
    const engine::ScenarioCommand* find_command(std::string_view name) const;
    void parse(std::string_view text);
    void check(const Command& command);
    engine::ScenarioCommand::Problem check_run_length(const std::string& verb, double frames) const;
    void execute(const Command& command);
    std::vector<engine::Component*> find_targets(const std::string& type,
                                                 const std::string& object) const;
    void set_store(const Words& words);
    void set_option(const Words& words);
    void open_scene(const Words& words);
    void call(const Words& words);
    void set_field(const Words& words);
    void print_components(const Words& words);
    void print_object(const Words& words);
    void print_store(const Words& words);
    void print_events();
    void print_log();
    void print_digests(const Words& words);
    void print_digest();
    void ads(const Words& words);
    void print_ads();
    void emit(nlohmann::ordered_json line);

    HeadlessPlatform& platform_;
    std::ostream& out_;
    std::ostream& err_;
    engine::GameHooks game_;
    std::vector<Command> commands_;
    std::vector<engine::ScenarioCommand> table_;
    // Why the game's commands cannot join the table; refuses every run.
    std::string table_problem_;
    bool scene_opened_ = false;
    Limits limits_;
    // The frame time that the lines checked so far leave in force.
    double planned_frame_time_ = 0;
    // What "ads script" changed so far; the rest keeps the provider's defaults.
    engine::ScriptedAdProvider::Script ad_script_;
};

} // namespace platform
