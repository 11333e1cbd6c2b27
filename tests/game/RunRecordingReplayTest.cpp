// Whole runs recorded and played back headless: a run with the player's
// input replays to the same state at every digest, and a single changed bit
// of its input shows at the first digest after it.
#include "engine/input/Input.hpp"
#include "engine/record/RunPlayer.hpp"
#include "engine/record/RunRecorder.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using engine::InputEvent;
using engine::Key;
using engine::RunPlayer;
using engine::RunRecorder;
using engine::RunRecording;
using platform::HeadlessPlatform;

namespace {

// 15 s at 60 frames a second. As a multiple of 60 it puts the last digest on the last frame, so no
// frame at the end goes unchecked.
constexpr int run_frames = 900;

// Drives a one-way run: gas, a lane change each way, the boost; the ad
// service's reports come as the frames go.
void drive(HeadlessPlatform& headless, int frame) {
    auto& input = headless.input();
    // Frames count from 0. The up arrow and the space bar are not released again, so the gas stays
    // down from frame 10 to the end.
    switch (frame) {
    case 10:
        input.press(Key::UpArrow);
        break;
    case 200:
        input.press(Key::LeftArrow);
        break;
    case 230:
        input.release(Key::LeftArrow);
        break;
    case 400:
        input.press(Key::RightArrow);
        break;
    case 420:
        input.release(Key::RightArrow);
        break;
    case 500:
        input.press(Key::Space);
        break;
    case 700:
        input.set_acceleration({0.3f, 0.0f, -1.0f});
        break;
    default:
        break;
    }
    // Frames 25, 75, 125 and so on up to 875, none of which is a frame with input above.
    if (frame % 50 == 25) {
        headless.ads().deliver_all();
    }
}

RunRecording record_run(std::uint32_t seed) {
    // The pending options outlive a single run, so those of an earlier test have to go before this
    // run sets its own.
    game::LaunchOptions::pending().clear();
    auto game = game::hooks();
    std::vector<std::pair<std::string, std::string>> options = {{"mode", "one-way"},
                                                                {"control", "buttons"}};
    for (const auto& [name, value] : options) {
        // A returned value is a complaint about the option, so an empty one means it was accepted.
        EXPECT_FALSE(game.set_option(name, value));
    }
    HeadlessPlatform headless({.frame_time = 1.0 / 60.0, .seed = seed});
    game.register_scenes(headless.world());
    // The seed and the options go into the recording, since a replay has nothing else to set
    // itself up from.
    RunRecorder recorder(headless.world(), {"test", seed, options}, game.run_state);
    recorder.scene_opened("Level_1");
    // The recorder is attached before the scene opens, so that it is in place from the first frame
    // on.
    headless.record(&recorder);
    headless.world().open_scene("Level_1");
    for (int frame = 0; frame < run_frames; ++frame) {
        // Input goes in before its frame runs, so a key pressed at frame 200 belongs to frame 200
        // of the recording.
        drive(headless, frame);
        headless.run_frames(1);
    }
    return recorder.recording();
}

// What a playback came to. An empty mismatch means every digest checked agreed; otherwise
// checks_passed holds the number that agreed before the first that did not.
struct Replay {
    std::optional<RunPlayer::Mismatch> mismatch;
    std::size_t checks_passed = 0;
    std::uint64_t frames = 0;
};

Replay play(RunRecording recording) {
    game::LaunchOptions::pending().clear();
    auto game = game::hooks();
    // Made without a seed or frame time of its own. prepare_playback has to come before the scene
    // opens, so that the run starts under the recorded conditions.
    HeadlessPlatform headless;
    game.register_scenes(headless.world());
    RunPlayer player(headless.world(), std::move(recording), game);
    const auto problem = headless.prepare_playback(player);
    // The message is built only when the check fails, so the empty optional is not dereferenced on
    // success.
    EXPECT_FALSE(problem) << *problem;
    headless.world().open_scene(player.scene());
    headless.play_back(player, true);
    return {player.first_mismatch(), player.checks_passed(), player.frames_played()};
}

// The frame (from 0) whose events hold the first event of this kind and key.
std::pair<std::size_t, std::uint64_t> find_event(RunRecording& run, InputEvent::Kind kind,
                                                 Key key) {
    std::uint64_t frame = 0;
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        for (auto& event : run.frames[i].events) {
            if (event.kind == kind && event.key == static_cast<int>(key)) {
                return {i, frame};
            }
        }
        // One entry can stand for several equal frames, so its index is not its frame number. An
        // entry with 9 repeats at the start covers frames 0 to 9, and the next entry is frame 10.
        frame += 1 + run.frames[i].repeats;
    }
    ADD_FAILURE() << "no such event";
    return {0, 0};
}

// Rounds the number of frames run up to the next multiple of check_every. With a digest every 60
// frames, an event in frame 200 means 201 frames run and gives 240; frame 59 gives 60, not 120.
std::uint64_t first_digest_after(std::uint64_t frame_index) {
    const std::uint64_t frames_run = frame_index + 1;
    return (frames_run + RunRecording::check_every - 1) / RunRecording::check_every *
           RunRecording::check_every;
}

TEST(RunRecordingReplay, ARecordedRunReplaysToTheSameStateAtEveryDigest) {
    const RunRecording recording = record_run(17);
    EXPECT_EQ(recording.frame_count(), static_cast<std::uint64_t>(run_frames));
    EXPECT_EQ(recording.checks.size(), static_cast<std::size_t>(run_frames / 60));
    EXPECT_FALSE(recording.ad_reports.empty()) << "the ad service's reports are recorded";
    EXPECT_FALSE(recording.network_answers.empty()) << "so is the network's answer";

    // Through the file, as a player's would go.
    auto [read, refusal] = RunRecording::decode(recording.encode());
    ASSERT_TRUE(read) << refusal.reason;
    const Replay replay = play(std::move(*read));
    // As in play, the mismatch is read only if there is one, because a passing check skips the
    // message.
    EXPECT_FALSE(replay.mismatch) << "frame " << replay.mismatch->frame << ": "
                                  << replay.mismatch->parts;
    EXPECT_EQ(replay.checks_passed, recording.checks.size());
    EXPECT_EQ(replay.frames, static_cast<std::uint64_t>(run_frames));
}

TEST(RunRecordingReplay, TheSameRunRecordedTwiceGivesTheSameDigests) {
    EXPECT_EQ(record_run(17).checks, record_run(17).checks);
    // Only the seed differs here. Without this check, digests that ignored the state would pass
    // the one above.
    EXPECT_NE(record_run(17).checks, record_run(18).checks) << "the digests see the seed";
}

TEST(RunRecordingReplay, OneChangedBitOfInputShowsAtTheFirstDigestAfterIt) {
    struct Change {
        const char* what;
        InputEvent::Kind kind;
        Key key;
        std::function<void(InputEvent&)> flip;
    };
    const Change changes[] = {
        // LeftArrow and RightArrow differ in their lowest bit.
        {"the lane change to the left goes right", InputEvent::Kind::Press, Key::LeftArrow,
         [](InputEvent& event) { event.key ^= 1; }},
        {"the gas is released, not pressed", InputEvent::Kind::Press, Key::UpArrow,
         [](InputEvent& event) { event.kind = InputEvent::Kind::Release; }},
    };
    const RunRecording recorded = record_run(17);
    for (const auto& change : changes) {
        // Each change works on a fresh copy, so the second replay does not carry the first one's
        // altered key.
        RunRecording run = recorded;
        auto [index, frame] = find_event(run, change.kind, change.key);
        for (auto& event : run.frames[index].events) {
            if (event.kind == change.kind && event.key == static_cast<int>(change.key)) {
                change.flip(event);
                // Stops after the first match, so that exactly one event differs from the
                // recording.
                break;
            }
        }
        const Replay replay = play(run);
        ASSERT_TRUE(replay.mismatch) << change.what;
        // The left arrow goes down in frame 200, so the digests at 60, 120 and 180 still pass and
        // 240 fails. The gas at frame 10 fails the first digest, at 60, with none passed.
        EXPECT_EQ(replay.mismatch->frame, first_digest_after(frame)) << change.what;
        EXPECT_EQ(replay.checks_passed, frame / RunRecording::check_every) << change.what;
        EXPECT_NE(replay.mismatch->parts.find("object poses"), std::string::npos)
            << change.what << ": " << replay.mismatch->parts;
    }
}

} // namespace
