/*
 * Plays a recorded run back in a live world and checks that it still unfolds the same way. load
 * turns a file into a recording or a reason for refusing it, and prepare must then set up the
 * world before the first frame. After that, begin_frame feeds in the recorded events and gives the
 * frame's time, and end_frame compares state digests. The positions in the frames, checks and
 * network answers only move forward, so a player serves for one run.
 */
#include "engine/record/RunPlayer.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/record/PlaybackAdService.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Store.hpp"

#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

std::string kind_of(const std::filesystem::file_status& status) {
    using std::filesystem::file_type;
    switch (status.type()) {
    case file_type::directory:
        return "a folder";
    case file_type::fifo:
        return "a pipe";
    case file_type::character:
    case file_type::block:
        return "a device";
    case file_type::socket:
        return "a socket";
    default:
        return "not a file";
    }
}

} // namespace

// Gives the recording and an empty text, or no recording and the reason.
std::pair<std::optional<RunRecording>, std::string>
RunPlayer::load(const std::filesystem::path& file, std::string_view game_version) {
    std::error_code error;
    // The error_code form reports failure without throwing. It follows symbolic links, so a link
    // to a regular file is accepted.
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        return {std::nullopt, "cannot read " + file.string()};
    }
    // A folder cannot be read as one, and a pipe or a device may never end.
    if (!std::filesystem::is_regular_file(status)) {
        return {std::nullopt,
                file.string() + " is refused: it is not a regular file (" + kind_of(status) + ")"};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {std::nullopt, "cannot read " + file.string()};
    }
    std::string bytes;
    // The iterators read straight from the stream buffer, so an exception from it, or from running
    // out of memory, becomes an ordinary refusal here.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return {std::nullopt, "cannot read " + file.string()};
    }
    if (in.bad()) {
        return {std::nullopt, "cannot read " + file.string()};
    }
    auto [run, refusal] = RunRecording::decode(bytes);
    if (!run) {
        return {std::nullopt, file.string() + " is refused: " + refusal.reason};
    }
    if (run->game_version != game_version) {
        return {std::nullopt, file.string() + " is refused: it was recorded by version " +
                                  run->game_version + " of the game, and this is version " +
                                  std::string(game_version)};
    }
    return {std::move(run), {}};
}

// total_ is counted from run_ because the parameter has been moved from by then; run_ must
// therefore be declared before total_.
RunPlayer::RunPlayer(World& world, RunRecording recording, const GameHooks& game)
    : world_(world), run_(std::move(recording)), game_(game), total_(run_.frame_count()) {}

// The hook set in prepare captures this player, so it must be gone before the player is. The world
// has to outlive the player.
RunPlayer::~RunPlayer() {
    if (auto* device = world_.service<Device>()) {
        device->set_network_answer_hook({});
    }
}

// Gives nothing on success, otherwise the reason. The store, seed, ad service and network hook are
// already in place when a refusal comes, and they are not put back.
std::optional<std::string> RunPlayer::prepare(const std::shared_ptr<MainThreadQueue>& queue) {
    auto store = std::make_shared<MemoryStore>();
    store->replace_all(run_.store);
    world_.set_service<Store>(store);
    world_.random().seed(run_.seed);
    world_.set_service<AdService>(std::make_shared<PlaybackAdService>(queue, run_.ad_reports));
    if (auto* device = world_.service<Device>()) {
        // Recorded answers are used up in the order they are asked for, whatever the device would
        // have said. With two recorded, the third question gets the device's own answer.
        device->set_network_answer_hook([this](bool answer) {
            // Past the recorded answers the run has drifted; the digests say where.
            return next_answer_ < run_.network_answers.size()
                       ? static_cast<bool>(run_.network_answers[next_answer_++])
                       : answer;
        });
    }
    for (const auto& [name, value] : run_.options) {
        if (!game_.set_option) {
            return "this game takes no launch options, and the recording has --" + name;
        }
        if (auto problem = game_.set_option(name, value)) {
            return "its launch option --" + name + " is refused: " + *problem;
        }
    }
    // Runs after every option is set, so that it can judge them together.
    if (game_.check_options) {
        if (auto problem = game_.check_options()) {
            return "its launch options are refused: " + *problem;
        }
    }
    if (!world_.has_scene(run_.scene)) {
        return "it starts in a scene this game does not have (\"" + run_.scene + "\")";
    }
    return std::nullopt;
}

void RunPlayer::apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    // Pointer handling sees each event first; true means it is dealt with and goes no further.
    if (pointers_.apply(world_, event)) {
        return;
    }
    switch (event.kind) {
    case Kind::ScreenSize:
        if (auto* screen = world_.service<Screen>()) {
            screen->set_size(event.at);
        }
        break;
    case Kind::FocusLost:
        if (game_.on_focus_lost) {
            game_.on_focus_lost(world_);
        }
        break;
    default:
        if (auto* input = world_.service<Input>()) {
            input->apply(event);
        }
        break;
    }
}

double RunPlayer::begin_frame() {
    if (done() || frame_ >= run_.frames.size()) {
        return 0;
    }
    const auto& frame = run_.frames[frame_];
    // An entry stands for repeats + 1 frames of equal length, and its events belong to the first
    // of them. With repeats = 2, repeated_ goes 0, 1, 2 over three calls, and the third moves on
    // to the next entry.
    if (repeated_ == 0) {
        for (const auto& event : frame.events) {
            apply(event);
        }
    }
    const double seconds = RunRecording::to_seconds(frame.time_units);
    if (repeated_ < frame.repeats) {
        ++repeated_;
    } else {
        ++frame_;
        repeated_ = 0;
    }
    return seconds;
}

void RunPlayer::end_frame() {
    // Counted before the comparison, so a check for frame 1 is made at the end of the first frame.
    ++played_;
    // With checks for frames 10 and then 4, the second is dropped at frame 11; left in place, it
    // would block all the checks after it.
    while (next_check_ < run_.checks.size() && run_.checks[next_check_].frame < played_) {
        ++next_check_; // a digest of a frame that never ran (a damaged order)
    }
    if (next_check_ >= run_.checks.size() || run_.checks[next_check_].frame != played_) {
        return;
    }
    // The check is used up whether or not it matches, and a digest is taken only on frames that
    // have one.
    const auto& expected = run_.checks[next_check_++].parts;
    const auto actual = StateDigest::take(world_, game_.run_state);
    if (expected == actual) {
        ++checks_passed_;
    } else if (!mismatch_) {
        // Only the first mismatch is kept, since it is the closest to where the run drifted. Later
        // checks still run and can still pass.
        mismatch_ = Mismatch{played_, StateDigest::differing_parts(expected, actual)};
    }
}

} // namespace engine
