/*
 * Records an object's pose and animator parameters while the game is in record mode and puts them
 * back on playback. on_start signs the recorder up with its controller and sizes the ring,
 * on_update adds snapshots through fill_missed_ticks and Ekle, and Play takes one from Get_Frame
 * and hands it to apply. The controller's tick count keeps the indices of different recorders in
 * step. begin_watch and end_watch bracket a replay, saving the object's own state and giving it
 * back. When a recorded object is destroyed, its ring moves into a look-alike that goes on
 * replaying it.
 */
#include "game/replay/ReplayRecord.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/replay/Game.hpp"
#include "game/replay/ReplayPlayer.hpp"

#include <algorithm>
#include <utility>

namespace game {

using engine::ParameterType;

void ReplayRecord::on_start() {
    if (stand_in_) {
        return;
    }
    auto* player = oynatici.get();
    if (!player) {
        engine::log_warning("{} has a replay recorder without a replay player; it records nothing",
                            game_object().name());
        return;
    }
    player->Ekle(*this);
    max_lenght = player->max_lenght;
    frames = FrameRing(max_lenght);
    lenght = 0;
}

void ReplayRecord::on_destroy() {
    auto* player = oynatici.get();
    if (!player) {
        return;
    }
    player->Remove(*this);
    // Not when the scene itself goes, nor for a stand-in that has had its day.
    if (!stand_in_ && lenght > 0 && !player->game_object().is_destroyed()) {
        leave_stand_in(*player);
    }
}

namespace {

// The stand-in's looks: the shown parts of the object's tree, box for box.
void copy_looks(const engine::GameObject& from, engine::GameObject& to) {
    if (const auto* looks = from.get_component<engine::MeshRenderer>()) {
        auto& copy = to.add_component<engine::MeshRenderer>(looks->shape, looks->size, looks->color,
                                                            looks->centre);
        copy.emissive = looks->emissive;
        copy.material = looks->material;
    }
    // Goes down the tree part by part. A child that is switched off is left out together with
    // everything below it, while the root's own active state is not looked at. Only renderers and
    // local transforms are carried over, so the parts bring none of the original's behaviour
    // along.
    for (const auto* child : from.children()) {
        if (!child->active_self()) {
            continue;
        }
        auto& part = to.world().create_object(child->name(), &to);
        part.set_local_position(child->local_position());
        part.set_local_rotation(child->local_rotation());
        part.set_local_scale(child->local_scale());
        copy_looks(*child, part);
    }
}

} // namespace

// Built switched off, so the copy is not seen in the run itself. No position or rotation is set
// here, because apply sets both from a snapshot.
void ReplayRecord::leave_stand_in(ReplayPlayer& player) {
    auto& object = player.world().create_object(game_object().name());
    object.set_active(false);
    object.set_tag("Untagged");
    object.set_local_scale(game_object().local_scale());
    copy_looks(game_object(), object);
    object.add_component<ReplayRecord>().adopt(*this, player);
}

void ReplayRecord::adopt(ReplayRecord& original, ReplayPlayer& player) {
    stand_in_ = true;
    left_at_ = player.recording_ticks();
    oynatici = original.oynatici;
    frames = std::move(original.frames);
    max_lenght = original.max_lenght;
    lenght = original.lenght;
    recorded_tick = original.recorded_tick;
    original.lenght = 0;
    player.Ekle(*this);
}

std::vector<AnimationRecord> ReplayRecord::read_parameters() const {
    std::vector<AnimationRecord> records;
    const auto* animator = animasyon.get();
    if (!animator) {
        return records;
    }
    for (const auto& parameter : animator->parameters()) {
        switch (parameter.type) {
        case ParameterType::Bool:
            records.emplace_back(parameter.name, parameter.bool_value, ParameterType::Bool);
            break;
        case ParameterType::Float:
            records.emplace_back(parameter.name, parameter.float_value, ParameterType::Float);
            break;
        case ParameterType::Int:
            records.emplace_back(parameter.name, static_cast<std::int32_t>(parameter.int_value),
                                 ParameterType::Int);
            break;
        // Triggers are not recorded, so playback does not fire one.
        case ParameterType::Trigger:
            break;
        }
    }
    return records;
}

Frame ReplayRecord::live_frame() const {
    auto& object = game_object();
    return Frame(object.handle(), object.position(), object.rotation(), object.local_scale(),
                 read_parameters());
}

void ReplayRecord::on_update() {
    if (Game::Game_Mode() != Game::Game_Modes::RECORD || !oynatici) {
        return;
    }
    animasyon_records = read_parameters();
    auto& object = game_object();
    Frame now(object.handle(), object.position(), object.rotation(), object.local_scale(),
              animasyon_records);
    // The gap is filled before the present pose goes in, since the ring is ordered oldest to
    // newest. The move comes last because the fill still reads now.
    fill_missed_ticks(now);
    Ekle(std::move(now));
}

// Every recorder of a controller keeps one snapshot per recording tick, so
// that the same index means the same moment on all of them: one that starts
// late (a car spawned mid-run) or misses ticks (its object was inactive)
// holds its nearest pose for the ticks it missed.
void ReplayRecord::fill_missed_ticks(const Frame& now) {
    const long long tick = oynatici->recording_ticks();
    // The current tick is not counted as missed, as the caller adds that snapshot itself. A first
    // snapshot at tick 5 misses 4; a newest snapshot from tick 10 followed by one at tick 15 also
    // misses 4, the ticks 11 to 14.
    const long long missed = lenght == 0 ? tick - 1 : tick - recorded_tick - 1;
    recorded_tick = tick;
    // With room for 100, a recorder starting at tick 250 misses 249 but makes 99 copies, and the
    // caller's snapshot fills the last place. More copies would just push each other out.
    const long long copies = std::min<long long>(missed, max_lenght - 1);
    for (long long i = 0; i < copies; ++i) {
        const Frame& last = lenght == 0 ? now : frames.at(lenght - 1);
        Ekle(stand_in_ ? last.hidden() : last);
    }
}

void ReplayRecord::catch_up() {
    if (lenght == 0 || !oynatici) {
        return;
    }
    // The argument is read only while nothing is held, which the check above rules out, so it does
    // not matter that the ring changes underneath it.
    fill_missed_ticks(frames.at(lenght - 1));
}

void ReplayRecord::begin_watch() {
    // A second call while a watch is open must not replace the saved state with a replayed pose.
    if (lenght == 0 || kept) {
        return;
    }
    auto& object = game_object();
    kept = Kept{object.local_position(), object.local_rotation(), object.local_scale(),
                object.active_self(), read_parameters()};
    if (!stand_in_) {
        frames.replace_newest(live_frame());
    }
    // A paused run has switched its car off; the replay shows it all the same.
    object.set_active(true);
}

void ReplayRecord::end_watch() {
    if (!kept) {
        return;
    }
    auto& object = game_object();
    object.set_local_position(kept->position);
    object.set_local_rotation(kept->rotation);
    object.set_local_scale(kept->scale);
    restore_parameters(kept->parameters);
    object.set_active(kept->active);
    kept.reset();
}

void ReplayRecord::Ekle(Frame frame) {
    if (max_lenght < 1) {
        return;
    }
    // A full ring drops its oldest snapshot first, so lenght goes from 100 to 99 and back to 100,
    // and every remaining index moves down by one.
    if (lenght >= max_lenght) {
        frames.pop_front();
        lenght = max_lenght - 1;
    }
    frames.push_back(std::move(frame));
    lenght += 1;
}

// Moves the cursor on and returns the snapshot to show, or null when there is none. The step is
// taken before reading, so SetFrame(4) shows snapshot 5 while playing and 4 while paused. It also
// sets the time scale of the whole world, not just of this object.
const Frame* ReplayRecord::Get_Frame() {
    frame_index += 1;
    float scale = 1.0f;
    if (Game::Game_Mode() == Game::Game_Modes::PAUSE) {
        frame_index -= 1;
        scale = 0.0f;
    }
    world().set_time_scale(scale);
    // With 100 snapshots, a step from 99 to 100 ends the replay: the mode becomes PAUSE and the
    // cursor returns to 99. The mode is shared, so recorders played later in the same pass already
    // hold still.
    if (frame_index >= lenght) {
        Game::Game_Mode(Game::Game_Modes::PAUSE);
        frame_index = lenght - 1;
        return nullptr;
    }
    // The cursor starts at -1, so a replay opened in pause shows the newest snapshot, while one
    // that is playing has stepped to 0 and begins with the oldest.
    if (frame_index == -1) {
        frame_index = lenght - 1;
    }
    // A cursor set from outside below the oldest shows the oldest.
    if (frame_index < -1) {
        frame_index = 0;
    }
    if (lenght == 0) {
        return nullptr;
    }
    return &frames.at(frame_index);
}

void ReplayRecord::Play() {
    const Frame* frame = Get_Frame();
    if (!frame) {
        engine::log_info("REplay bitti");
        Game::Game_Mode(Game::Game_Modes::PAUSE);
        // Running out leaves the object on its newest pose, not a step short.
        if (lenght > 0) {
            apply(frames.at(lenght - 1));
        }
        return;
    }
    apply(*frame);
}

void ReplayRecord::apply(const Frame& frame) {
    auto& object = game_object();
    if (stand_in_) {
        object.set_active(frame.Shown());
    }
    object.set_position(frame.Position());
    object.set_rotation(frame.Rotation());
    object.set_local_scale(frame.Scale_());
    restore_parameters(frame.Animation_Records());
}

void ReplayRecord::restore_parameters(const std::vector<AnimationRecord>& records) {
    auto* animator = animasyon.get();
    if (!animator) {
        return;
    }
    for (const auto& record : records) {
        // A recorded name the animator does not have is skipped, and parameters absent from the
        // snapshot keep their current values.
        if (!animator->has_parameter(record.Name())) {
            continue;
        }
        switch (record.Type()) {
        case ParameterType::Float:
            animator->set_float(record.Name(), record.Float_());
            break;
        case ParameterType::Int:
            animator->set_integer(record.Name(), record.Int_());
            break;
        case ParameterType::Bool:
            animator->set_bool(record.Name(), record.Bool_());
            break;
        case ParameterType::Trigger:
            break;
        }
    }
}

// frame_index is open as a field as well as through SetFrame, so Get_Frame has to cope with
// whatever cursor it finds.
void ReplayRecord::describe(engine::TypeBuilder<ReplayRecord>& type) {
    type.method("Play", &ReplayRecord::Play)
        .method("SetFrame", &ReplayRecord::SetFrame)
        .field("max_lenght", &ReplayRecord::max_lenght)
        .field("lenght", &ReplayRecord::lenght)
        .field("frame_index", &ReplayRecord::frame_index);
}

} // namespace game
