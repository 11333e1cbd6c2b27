#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/core/World.hpp"
#include "game/replay/FrameRing.hpp"
#include "game/replay/ReplayPlayer.hpp"

#include <optional>
#include <vector>

namespace game {

// Keeps the newest `max_lenght` snapshots of its object, one per tick while
// the replay records, and puts the object back into them on playback.
class ReplayRecord : public engine::Component {
    ENGINE_COMPONENT(ReplayRecord)
public:
    engine::Handle<ReplayPlayer> oynatici;
    // May be empty: then only the pose is recorded.
    engine::Handle<engine::Animator> animasyon;

    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    void Play();
    void SetFrame(int index) { frame_index = index; }
    int GetFrame() const { return frame_index; }
    int Lenght() const { return lenght; }

    // Holds the newest pose for the recording ticks missed since the newest
    // snapshot (the object was switched off), so a replay starting now finds
    // this recorder on the common timeline.
    void catch_up();

    // While a replay is watched the run holds still: its opening keeps the
    // object's state exactly (and makes it the newest snapshot), and its
    // closing puts the object back into it, shown or hidden as it was.
    void begin_watch();
    void end_watch();

    // A recorder whose object left the run leaves in its place a stand-in
    // that looks the same and keeps its snapshots, hidden but for replays,
    // so a replay still shows every car and pickup that was there.
    bool stand_in() const { return stand_in_; }
    // The controller's recording tick when the object left the run.
    long long left_at() const { return left_at_; }

    // The snapshot at an index, oldest first; for readouts and tests.
    const Frame& held(int index) const { return frames.at(index); }

    static void describe(engine::TypeBuilder<ReplayRecord>& type);

private:
    void Ekle(Frame frame);
    const Frame* Get_Frame();
    std::vector<AnimationRecord> read_parameters() const;
    void apply(const Frame& frame);
    void restore_parameters(const std::vector<AnimationRecord>& records);
    void fill_missed_ticks(const Frame& now);

    FrameRing frames;
    std::vector<AnimationRecord> animasyon_records;
    int max_lenght = 0;
    int lenght = 0;
    int frame_index = -1;
    Frame live_frame() const;
    void leave_stand_in(ReplayPlayer& player);
    void adopt(ReplayRecord& original, ReplayPlayer& player);

    // The controller's recording tick of the newest snapshot.
    long long recorded_tick = 0;
    // The object as the watch found it.
    struct Kept {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool active = true;
        std::vector<AnimationRecord> parameters;
    };
    std::optional<Kept> kept;
    bool stand_in_ = false;
    long long left_at_ = 0;
};

} // namespace game
