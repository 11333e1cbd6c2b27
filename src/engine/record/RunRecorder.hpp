#pragma once

#include "engine/record/RunRecording.hpp"
#include "engine/record/StateDigest.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AdService;
class Device;
class Input;
class MainThreadQueue;
class PointerRouter;
class World;

// Records a run as it is played: listens to the input, the pointers, the
// network answers and (standing in for it) the ad service; the front end
// hands it each frame's real time before the world runs the frame and calls
// end_frame() after. The game never knows.
class RunRecorder {
public:
    struct Start {
        std::string game_version;
        std::uint32_t seed = 1;
        std::vector<std::pair<std::string, std::string>> options;
    };

    // Notes the store's values now: make it before the first scene opens.
    RunRecorder(World& world, Start start, StateDigest::RunState run_state);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Listens to these; the returned service goes to the world in place of `ads`.
    void listen(const std::shared_ptr<Input>& input, PointerRouter* pointers,
                const std::shared_ptr<Device>& device);
    std::shared_ptr<AdService> stand_in_for(std::shared_ptr<MainThreadQueue> queue,
                                            std::shared_ptr<AdService> ads);
    void scene_opened(const std::string& name) { run_.scene = name; }

    // The time the world must run this frame for its replay to match:
    // the real time, to the file's unit.
    double begin_frame(double real_frame_time);
    void end_frame();
    void focus_lost();

    // The run so far, whole.
    RunRecording recording() const;
    // Writes the file whole (a temporary file renamed over it); the reason
    // when it cannot.
    std::optional<std::string> save(const std::filesystem::path& file) const;

private:
    void note(const InputEvent& event) { pending_.push_back(event); }

    World& world_;
    StateDigest::RunState run_state_;
    RunRecording run_;
    std::vector<InputEvent> pending_;
    std::optional<glm::vec2> screen_;
    std::uint64_t frames_ = 0;
    std::shared_ptr<Input> input_;
    PointerRouter* pointers_ = nullptr;
    std::shared_ptr<Device> device_;
    std::shared_ptr<std::vector<RunRecording::AdReport>> ad_reports_;
};

} // namespace engine
