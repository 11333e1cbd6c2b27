#pragma once

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Slider.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace game {

class ReplayRecord;

// The replay's controller: owns the recorders, sets the replay mode and,
// while a replay is open, steps every recorder through its snapshots once
// per tick. Its canvas, keys and replay cameras are the replay's controls.
class ReplayPlayer : public engine::Component {
    ENGINE_COMPONENT(ReplayPlayer)
public:
    int max_lenght = 100;
    engine::Handle<engine::Slider> slider;
    float maximum_zoom = 90;
    float minumum_zoom = 10;
    float zoom_index = 5;
    float rotation_index = 2;
    std::vector<engine::Handle<engine::Camera>> kameralar;
    // The replay's controls (the canvas's object), shown while a replay is
    // open.
    engine::Handle<engine::GameObject> cnvs;
    // Screens that step aside while a replay is open, so that the replay is
    // seen and its controls alone take touches: the run's own panels.
    std::vector<engine::Handle<engine::Canvas>> hidden_while_open;

    void on_create() override;
    void on_update() override;

    void Replay();
    void Pause();
    void Play();
    void Exit();
    void Click_Slider();
    void Slider_Break();
    void Ekle(ReplayRecord& record);
    // A recorder whose object goes away leaves the list.
    void Remove(ReplayRecord& record);
    void replayEvent();
    void Camera_Change();
    void Zoom();
    void UnZoom();
    void Camera_rot_up();
    void Camera_rot_down();
    void Camera_rot_left();
    void Camera_rot_right();

    // Ticks so far in which the replay recorded; the recorders' common clock.
    long long recording_ticks() const { return recording_ticks_; }
    std::vector<ReplayRecord*> recorders() const;
    int active_camera() const { return camera_index; }
    bool slider_held() const { return slider_controlling; }
    // From the moment a replay opens until it closes the run holds still.
    bool watching() const { return watch.has_value(); }

    static void describe(engine::TypeBuilder<ReplayPlayer>& type);

private:
    void handle_keys();
    void play_recorders();
    void follow_slider(ReplayRecord& record);
    engine::Camera* active_lens() const;
    void turn(int axis, float step);
    void show_controls(bool shown);
    void begin_watch();
    void end_watch();
    void retire_stand_ins();

    // Weak, as handles are; a copied controller keeps pointing at the
    // originals' recorders, which is all a copy could mean.
    std::vector<std::weak_ptr<ReplayRecord>> replay_records;
    bool slider_controlling = false;
    int camera_index = 0;
    long long recording_ticks_ = 0;
    // What the run had when the replay opened, given back when it closes.
    struct LensState {
        engine::Handle<engine::Camera> camera;
        bool enabled = false;
        float field_of_view = 60;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Watch {
        float time_scale = 1;
        int camera_index = 0;
        std::vector<LensState> lenses;
    };
    std::optional<Watch> watch;
};

} // namespace game
