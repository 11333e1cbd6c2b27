#pragma once

#include "engine/core/GameHooks.hpp"
#include "engine/record/RunRecording.hpp"
#include "engine/record/StateDigest.hpp"
#include "engine/ui/PointerRouter.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class MainThreadQueue;
class World;

// Plays a recorded run into a world: the recorded store, seed, options and
// scene, then frame by frame the recorded input, each frame's time, the ad
// service's reports and the network's answers, comparing the state with the
// recorded digests as it goes.
class RunPlayer {
public:
    // The file read whole, or why it is refused (unreadable, another format
    // or game version, damaged, cut off).
    static std::pair<std::optional<RunRecording>, std::string>
    load(const std::filesystem::path& file, std::string_view game_version);

    RunPlayer(World& world, RunRecording recording, const GameHooks& game);
    ~RunPlayer();
    RunPlayer(const RunPlayer&) = delete;
    RunPlayer& operator=(const RunPlayer&) = delete;

    // Before the scene opens: the recorded store (in memory: the player's own
    // progress is never touched), seed, ad reports and network answers, and
    // the launch options. The reason when the game refuses the options.
    std::optional<std::string> prepare(const std::shared_ptr<MainThreadQueue>& queue);
    const std::string& scene() const { return run_.scene; }

    bool done() const { return played_ >= total_; }
    // Hands the world the next frame's input; returns the time to run it.
    double begin_frame();
    // After the world ran the frame: compares a digest that falls due.
    void end_frame();

    struct Mismatch {
        std::uint64_t frame = 0;
        std::string parts;
    };
    const std::optional<Mismatch>& first_mismatch() const { return mismatch_; }
    std::uint64_t frames_played() const { return played_; }
    std::uint64_t frame_count() const { return total_; }
    std::size_t checks_passed() const { return checks_passed_; }

private:
    void apply(const InputEvent& event);

    World& world_;
    RunRecording run_;
    GameHooks game_;
    PointerRouter pointers_;
    std::uint64_t total_ = 0;
    std::uint64_t played_ = 0;
    std::size_t frame_ = 0;      // index into run_.frames
    std::uint64_t repeated_ = 0; // repeats of it already played
    std::size_t next_check_ = 0;
    std::size_t checks_passed_ = 0;
    std::size_t next_answer_ = 0;
    std::optional<Mismatch> mismatch_;
};

} // namespace engine
