#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Where the time from start to the first frame goes, stage by stage, with
// the heap each stage left in use; the graphics driver's stages are marked so
// that its memory can be told from the game's.
class StartupStages {
public:
    struct Stage {
        std::string name;
        double ms = 0;
        long long heap_growth = 0; // bytes; negative when a stage freed more than it kept
        bool driver = false;       // the stage's work is mostly the graphics driver's
    };

    StartupStages();
    // Ends the stage running since the last mark (or the start).
    void mark(std::string name, bool driver = false);
    // Stages with a fixed length, for tests.
    void add(Stage stage);

    const std::vector<Stage>& stages() const { return stages_; }
    double total_ms() const;
    // The heap in use at the start, before the first stage.
    std::size_t heap_at_start() const { return heap_at_start_; }
    // Heap grown in the game's stages (the start's own heap included) and in the driver's.
    long long game_heap() const;
    long long driver_heap() const;

    // "start-up 212 ms: data folder 1.2, window 80.0, ..." for the log.
    std::string summary() const;
    // One JSON object: the stages in order with their milliseconds, the total
    // and the heap split.
    std::string json() const;

private:
    std::chrono::steady_clock::time_point last_;
    std::size_t heap_at_start_ = 0;
    std::size_t last_heap_ = 0;
    std::vector<Stage> stages_;
};

} // namespace platform
