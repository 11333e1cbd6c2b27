/*
 * Runs the replay of a drive: it counts ticks while the run is recorded and, once a watch opens,
 * keeps the camera and time settings, holds the world and has the recorders play their snapshots.
 * Buttons and keys request a change by setting the shared Game mode. on_update then acts on that
 * mode in a fixed order: keys, one pass over the recorders, then the moves from REPLAY to PLAY and
 * from Exit to RECORD. begin_watch and end_watch bracket the whole, with the optional watch
 * telling whether one is open. Recorders join and leave the list through Ekle and Remove.
 */
#include "game/replay/ReplayPlayer.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "game/replay/Game.hpp"
#include "game/replay/ReplayRecord.hpp"

#include <algorithm>
#include <cmath>

namespace game {

using Mode = Game::Game_Modes;
using engine::Key;

// A scene load leaves the mode at PLAY; without this, on_update would play the recorders instead
// of counting recording ticks.
void ReplayPlayer::on_create() {
    Game::Game_Mode(Mode::RECORD);
}

void ReplayPlayer::on_update() {
    if (Game::Game_Mode() == Mode::RECORD) {
        ++recording_ticks_;
        retire_stand_ins();
    }
    // Keys come before the playback pass, so a replay opened or closed by Escape already takes
    // effect in this update.
    handle_keys();
    if (Game::Game_Mode() != Mode::RECORD) {
        play_recorders();
    }
    // REPLAY lasts for a single pass, the one that rewinds; left standing, it would send the
    // recorders back to the start at every update.
    if (Game::Game_Mode() == Mode::REPLAY) {
        Game::Game_Mode(Mode::PLAY);
    }
    // Tested after the pass, so the recorders have had their Exit step before end_watch restores
    // them. The scale of 1 lasts only if no watch is open; otherwise end_watch puts the kept one
    // back.
    if (Game::Game_Mode() == Mode::Exit) {
        Game::Game_Mode(Mode::RECORD);
        world().set_time_scale(1.0f);
        end_watch();
    }
}

// A stand-in whose every snapshot is from after its object left shows
// nothing any more.
void ReplayPlayer::retire_stand_ins() {
    for (auto* record : recorders()) {
        if (record->stand_in() && recording_ticks_ - record->left_at() >= max_lenght) {
            world().destroy(record->game_object());
        }
    }
}

void ReplayPlayer::begin_watch() {
    // Replay, Pause and Play all come through here. Keeping the state again during an open watch
    // would replace the run's own settings with those of the replay.
    if (watch) {
        return;
    }
    Watch kept;
    kept.time_scale = world().time().time_scale;
    kept.camera_index = camera_index;
    for (const auto& lens : kameralar) {
        if (auto* camera = lens.get()) {
            kept.lenses.push_back({lens, camera->enabled(), camera->field_of_view,
                                   camera->game_object().local_rotation()});
        }
    }
    watch = std::move(kept);
    // The replay's controls work while the run they show holds still.
    game_object().set_runs_while_held(true);
    if (auto* canvas = cnvs.get()) {
        canvas->set_runs_while_held(true);
    }
    world().hold();
    for (auto* record : recorders()) {
        record->begin_watch();
    }
}

// Every recorded object goes back to the state the watch found it in, the
// cameras and the time scale too, and the run goes on from there.
void ReplayPlayer::end_watch() {
    if (!watch) {
        return;
    }
    for (auto* record : recorders()) {
        record->end_watch();
    }
    for (const auto& lens : watch->lenses) {
        if (auto* camera = lens.camera.get()) {
            camera->set_enabled(lens.enabled);
            camera->field_of_view = lens.field_of_view;
            camera->game_object().set_local_rotation(lens.rotation);
        }
    }
    camera_index = watch->camera_index;
    world().set_time_scale(watch->time_scale);
    // Cleared only now, since the steps above still read the kept values; from here on the next
    // begin_watch keeps a fresh state.
    watch.reset();
    world().release_hold();
}

void ReplayPlayer::handle_keys() {
    auto* input = world().system<engine::Input>();
    if (!input) {
        return;
    }
    if (input->get_key_down(Key::V)) {
        Camera_Change();
    }
    if (input->get_key_down(Key::Z)) {
        Zoom();
    }
    if (input->get_key_down(Key::X)) {
        UnZoom();
    }
    // The turning keys are read as held, one step of rotation_index per update, while the camera
    // change and zoom keys act once per press.
    if (input->get_key(Key::Q)) {
        Camera_rot_up();
    }
    if (input->get_key(Key::E)) {
        Camera_rot_down();
    }
    if (input->get_key(Key::R)) {
        Camera_rot_left();
    }
    if (input->get_key(Key::T)) {
        Camera_rot_right();
    }
    if (input->get_key_down(Key::Escape)) {
        replayEvent();
    }
}

void ReplayPlayer::play_recorders() {
    // A copy: a recorder's Play may not change the list, but a destroyed
    // one must not be reached.
    for (auto* record : recorders()) {
        // One that holds nothing (its object appeared while the replay was
        // open) has nothing to show and must not end everyone's playback.
        if (record->Lenght() == 0) {
            continue;
        }
        // Read again for each recorder, so a mode changed during one recorder's Play already
        // counts for the next.
        const Mode mode = Game::Game_Mode();
        if (mode == Mode::REPLAY) {
            record->catch_up();
        }
        // Comes before the SetFrame calls below, so on a rewind or an exit their frame wins over a
        // slider being held.
        follow_slider(*record);
        if (mode == Mode::REPLAY) {
            record->SetFrame(-1);
        }
        if (mode == Mode::Exit) {
            // With a length of 300 this sets frame 298 before Play is called.
            record->SetFrame(record->Lenght() - 2);
        }
        record->Play();
    }
}

// The slider works both ways: while held it sets the recorder's frame, otherwise it shows it. Each
// recorder in the pass writes to the same bar, so the last one with snapshots decides what it
// shows.
void ReplayPlayer::follow_slider(ReplayRecord& record) {
    auto* bar = slider.get();
    if (!bar) {
        return;
    }
    if (slider_controlling) {
        // Halves go to the even neighbour.
        record.SetFrame(static_cast<int>(std::nearbyint(bar->value())));
    } else {
        bar->set_max_value(static_cast<float>(record.Lenght()));
        bar->set_value_without_notify(static_cast<float>(record.GetFrame()));
    }
}

// The locks end here, so the plain pointers keep no recorder alive: use the list at once and do
// not store it.
std::vector<ReplayRecord*> ReplayPlayer::recorders() const {
    std::vector<ReplayRecord*> live;
    for (const auto& record : replay_records) {
        if (auto recorder = record.lock()) {
            live.push_back(recorder.get());
        }
    }
    return live;
}

// begin_watch must come before the time scale is set, or the watch would keep this 1 in place of
// the run's own scale.
void ReplayPlayer::Replay() {
    begin_watch();
    Game::Game_Mode(Mode::REPLAY);
    world().set_time_scale(1.0f);
}

// The pass over the recorders goes on while paused, so a held slider still sets their frames.
void ReplayPlayer::Pause() {
    begin_watch();
    Game::Game_Mode(Mode::PAUSE);
    world().set_time_scale(0.0f);
}

void ReplayPlayer::Play() {
    begin_watch();
    Game::Game_Mode(Mode::PLAY);
    world().set_time_scale(1.0f);
}

// Only a request: the watch stays open until on_update has made its Exit pass.
void ReplayPlayer::Exit() {
    Game::Game_Mode(Mode::Exit);
    engine::log_info("exit btn");
}

void ReplayPlayer::Click_Slider() {
    slider_controlling = true;
}

// Letting go of the slider always resumes playback, even if the replay was paused before it was
// grabbed.
void ReplayPlayer::Slider_Break() {
    slider_controlling = false;
    Play();
}

// The list holds weak references and owns no recorder. The record must already be owned by a
// shared pointer, and is not checked for being listed already.
void ReplayPlayer::Ekle(ReplayRecord& record) {
    replay_records.push_back(std::static_pointer_cast<ReplayRecord>(record.shared_from_this()));
}

void ReplayPlayer::Remove(ReplayRecord& record) {
    // Drops entries whose recorder is gone along with the one asked for.
    std::erase_if(replay_records, [&record](const std::weak_ptr<ReplayRecord>& held) {
        auto live = held.lock();
        return !live || live.get() == &record;
    });
}

// The canvas's own active flag serves as the open or closed state, so one key or button does both.
void ReplayPlayer::replayEvent() {
    auto* canvas = cnvs.get();
    if (canvas && canvas->active_self()) {
        show_controls(false);
        Exit();
    } else {
        show_controls(true);
        Replay();
    }
}

void ReplayPlayer::show_controls(bool shown) {
    if (auto* canvas = cnvs.get()) {
        canvas->set_active(shown);
    }
    for (const auto& other : hidden_while_open) {
        if (auto* screen = other.get()) {
            screen->set_enabled(!shown);
        }
    }
}

void ReplayPlayer::Camera_Change() {
    // Also keeps the modulo below from dividing by zero. With three cameras the index runs 0, 1,
    // 2, 0.
    if (kameralar.empty()) {
        return;
    }
    camera_index = (camera_index + 1) % static_cast<int>(kameralar.size());
    for (std::size_t i = 0; i < kameralar.size(); ++i) {
        if (auto* camera = kameralar[i].get()) {
            camera->set_enabled(static_cast<int>(i) == camera_index);
        }
    }
}

// Null for an index outside the list or a camera that is gone; zooming and turning then do
// nothing.
engine::Camera* ReplayPlayer::active_lens() const {
    if (camera_index < 0 || camera_index >= static_cast<int>(kameralar.size())) {
        return nullptr;
    }
    return kameralar[static_cast<std::size_t>(camera_index)].get();
}

void ReplayPlayer::Zoom() {
    // The limit is tested before the step, so the last step can pass it: at 22 with a minimum of
    // 20 and a step of 5, the view ends at 17.
    if (auto* camera = active_lens(); camera && camera->field_of_view > minumum_zoom) {
        camera->field_of_view -= zoom_index;
    }
}

void ReplayPlayer::UnZoom() {
    if (auto* camera = active_lens(); camera && camera->field_of_view < maximum_zoom) {
        camera->field_of_view += zoom_index;
    }
}

// std::fmod keeps the sign of the dividend: 0 - 2 gives -2.
void ReplayPlayer::turn(int axis, float step) {
    auto* camera = active_lens();
    if (!camera) {
        return;
    }
    auto& object = camera->game_object();
    glm::vec3 angles = object.local_euler_angles();
    // Keeps the angle within one turn: 359 + 2 gives 1.
    angles[axis] = std::fmod(angles[axis] + step, 360.0f);
    object.set_local_euler_angles(angles);
}

void ReplayPlayer::Camera_rot_up() {
    turn(0, rotation_index);
}

void ReplayPlayer::Camera_rot_down() {
    turn(0, -rotation_index);
}

void ReplayPlayer::Camera_rot_left() {
    turn(1, -rotation_index);
}

void ReplayPlayer::Camera_rot_right() {
    turn(1, rotation_index);
}

// The mode belongs to Game and not to this object, so it is exposed through a getter, as its name.
void ReplayPlayer::describe(engine::TypeBuilder<ReplayPlayer>& type) {
    type.method("Replay", &ReplayPlayer::Replay)
        .method("Pause", &ReplayPlayer::Pause)
        .method("Play", &ReplayPlayer::Play)
        .method("Exit", &ReplayPlayer::Exit)
        .method("Click_Slider", &ReplayPlayer::Click_Slider)
        .method("Slider_Break", &ReplayPlayer::Slider_Break)
        .method("replayEvent", &ReplayPlayer::replayEvent)
        .method("Camera_Change", &ReplayPlayer::Camera_Change)
        .method("Zoom", &ReplayPlayer::Zoom)
        .method("UnZoom", &ReplayPlayer::UnZoom)
        .method("Camera_rot_up", &ReplayPlayer::Camera_rot_up)
        .method("Camera_rot_down", &ReplayPlayer::Camera_rot_down)
        .method("Camera_rot_left", &ReplayPlayer::Camera_rot_left)
        .method("Camera_rot_right", &ReplayPlayer::Camera_rot_right)
        .field("max_lenght", &ReplayPlayer::max_lenght)
        .field("maximum_zoom", &ReplayPlayer::maximum_zoom)
        .field("minumum_zoom", &ReplayPlayer::minumum_zoom)
        .field("zoom_index", &ReplayPlayer::zoom_index)
        .field("rotation_index", &ReplayPlayer::rotation_index)
        .field("slider_controlling", &ReplayPlayer::slider_controlling)
        .field("camera_index", &ReplayPlayer::camera_index)
        .property("Game_Mode", [](const ReplayPlayer&) { return mode_name(Game::Game_Mode()); })
        .wire("slider", &ReplayPlayer::slider)
        .wire("cnvs", &ReplayPlayer::cnvs);
}

} // namespace game
