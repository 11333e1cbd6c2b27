/*
 * Gathers what enters a run from outside, along with periodic state digests, and writes it to a
 * file on request. Callbacks placed in the input, pointers and device add events to a pending list
 * or append network answers; begin_frame() then stores the pending events with the frame's rounded
 * time. Each begin_frame() must be followed by end_frame(), which counts the frame and takes a
 * digest when one is due. recording() returns a completed copy without ending the run.
 */
#include "engine/record/RunRecorder.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/record/RecordingAdService.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/PointerRouter.hpp"

#include <fstream>
#include <system_error>

namespace engine {

RunRecorder::RunRecorder(World& world, Start start, StateDigest::RunState run_state)
    : world_(world), run_state_(std::move(run_state)),
      ad_reports_(std::make_shared<std::vector<RunRecording::AdReport>>()) {
    run_.game_version = std::move(start.game_version);
    run_.seed = start.seed;
    run_.options = std::move(start.options);
    if (const auto* store = world.service<Store>()) {
        run_.store = store->values();
    }
}

RunRecorder::~RunRecorder() {
    // The callbacks capture this, so they are cleared before the object goes. pointers_ is a plain
    // pointer, so the router must still exist here.
    if (input_) {
        input_->set_observer({});
    }
    if (pointers_) {
        pointers_->set_observer({});
    }
    if (device_) {
        device_->set_network_answer_hook({});
    }
}

void RunRecorder::listen(const std::shared_ptr<Input>& input, PointerRouter* pointers,
                         const std::shared_ptr<Device>& device) {
    input_ = input;
    pointers_ = pointers;
    device_ = device;
    if (input_) {
        input_->set_observer([this](const InputEvent& event) { note(event); });
    }
    if (pointers_) {
        pointers_->set_observer([this](const InputEvent& event) { note(event); });
    }
    if (device_) {
        device_->set_network_answer_hook([this](bool answer) {
            run_.network_answers.push_back(answer);
            return answer;
        });
    }
}

std::shared_ptr<AdService> RunRecorder::stand_in_for(std::shared_ptr<MainThreadQueue> queue,
                                                     std::shared_ptr<AdService> ads) {
    // The callback holds its own share of the report list rather than this, so the returned
    // service may outlive the recorder.
    return std::make_shared<RecordingAdService>(
        std::move(queue), std::move(ads), [reports = ad_reports_](RunRecording::AdReport report) {
            reports->push_back(std::move(report));
        });
}

double RunRecorder::begin_frame(double real_frame_time) {
    // A new size, including the first one seen, becomes an event before the frame is stored, so it
    // belongs to the frame about to run.
    if (const auto* screen = world_.service<Screen>(); screen && screen_ != screen->size()) {
        screen_ = screen->size();
        note(InputEvent::screen_event(*screen_));
    }
    const std::uint32_t units = RunRecording::to_time_units(real_frame_time);
    // A frame with no events and the same units as the last only raises its repeat count: 0.01667
    // s gives 1000.2, rounds to 1000 and folds into a frame of 1000 units.
    if (pending_.empty() && !run_.frames.empty() && run_.frames.back().time_units == units) {
        ++run_.frames.back().repeats;
    } else {
        run_.frames.push_back({units, std::move(pending_), 0});
        pending_.clear();
    }
    return RunRecording::to_seconds(units);
}

void RunRecorder::end_frame() {
    ++frames_;
    if (frames_ % RunRecording::check_every == 0) {
        run_.checks.push_back({frames_, StateDigest::take(world_, run_state_)});
    }
}

void RunRecorder::focus_lost() {
    note(InputEvent::of(InputEvent::Kind::FocusLost));
}

RunRecording RunRecorder::recording() const {
    RunRecording whole = run_;
    whole.ad_reports = *ad_reports_;
    // The last frames after the last regular digest are proven too.
    if (frames_ > 0 && (whole.checks.empty() || whole.checks.back().frame != frames_)) {
        // After 150 frames the regular digests are at 60 and 120, and this adds one at 150. It
        // goes into the copy, so recording can carry on.
        whole.checks.push_back({frames_, StateDigest::take(world_, run_state_)});
    }
    return whole;
}

std::optional<std::string> RunRecorder::save(const std::filesystem::path& file) const {
    // Events after the last frame never reached a frame: they are left out.
    const std::string bytes = recording().encode();
    auto temporary = file;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename, and an existing file stays in place
        // until the new bytes are written out.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            return "cannot write " + temporary.string();
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot write " + file.string();
    }
    return std::nullopt;
}

} // namespace engine
