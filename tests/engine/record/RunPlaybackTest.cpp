// Playback at the engine's seams, with a small scene whose object wanders by
// the random source and the keys: the ad service's reports reach the game at
// the same drain, the network answers as it did, and the headless runner's
// --verify answers 0, 1 or 2 as a recording matches, differs or is refused.
#include "../services/TempFolder.hpp"
#include "engine/ads/MainThreadQueue.hpp"
#include "engine/input/Input.hpp"
#include "engine/record/RunPlayer.hpp"
#include "engine/record/RunRecorder.hpp"
#include "engine/services/Device.hpp"
#include "platform/headless/HeadlessCli.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <vector>

using engine::RunPlayer;
using engine::RunRecorder;
using engine::RunRecording;
using platform::HeadlessPlatform;

namespace {

// Moves by a random step each update, plus one forward while Up is held. The steps add up, so its
// position depends on the whole row of random numbers and keys so far, and one draw too many or
// too few shows in the digests. A world without an input service counts as no key held.
class Wanderer : public engine::Component {
    ENGINE_COMPONENT(Wanderer)
public:
    void on_update() override {
        auto& object = game_object();
        const float step = world().random().range(-1.0f, 1.0f);
        const auto* input = world().service<engine::Input>();
        const float push = input && input->get_key(engine::Key::UpArrow) ? 1.0f : 0.0f;
        object.translate({step, 0.0f, push});
    }
    static void describe(engine::TypeBuilder<Wanderer>&) {}
};

engine::GameHooks wandering_game() {
    engine::GameHooks game;
    game.register_scenes = [](engine::World& world) {
        world.register_scene("Field", [](engine::World& w) {
            w.create_object("Wanderer").add_component<Wanderer>();
        });
    };
    return game;
}

// What the game heard from its video, with the drain it heard it in.
struct Heard {
    std::vector<std::pair<std::uint64_t, std::string>> reports;
    std::vector<bool> answers;
};

// Sets the four callbacks before load(), so the first report can't come too early to be heard. The
// callbacks refer to the queue and to heard, which must both outlive the video; the caller owns
// the video and keeps it for as long as it wants reports.
void listen(engine::World& world, engine::MainThreadQueue& queue,
            std::unique_ptr<engine::RewardedVideo>& video, Heard& heard) {
    auto* ads = world.service<engine::AdService>();
    video = ads->create_rewarded_video("unit");
    auto note = [&heard, &queue](const char* what) {
        // The open-ended parameter list takes whatever else a callback passes, so one lambda
        // serves all four.
        return [&heard, &queue, what](engine::RewardedVideo&, const auto&...) {
            heard.reports.emplace_back(queue.drains(), what);
        };
    };
    video->on_loaded(note("loaded"));
    video->on_opening(note("opening"));
    video->on_user_earned_reward(note("reward"));
    video->on_closed(note("closed"));
    video->load({});
}

struct Session {
    HeadlessPlatform headless;
    std::shared_ptr<engine::MainThreadQueue> queue;
};

TEST(RunPlayback, TheGameHearsTheAdServiceAndTheNetworkAsItDidWhenRecorded) {
    const auto game = wandering_game();
    Heard live;
    RunRecording recording;
    {
        HeadlessPlatform headless({.frame_time = 1.0 / 60.0, .seed = 3});
        game.register_scenes(headless.world());
        RunRecorder recorder(headless.world(), {"test", 3, {}}, {});
        // The scene's name is given and the recorder attached before the scene opens, so the
        // recording covers the run from its start. The playback below asks the player for that
        // name.
        recorder.scene_opened("Field");
        headless.record(&recorder);
        headless.world().open_scene("Field");
        auto* queue = headless.world().system<engine::MainThreadQueue>();
        std::unique_ptr<engine::RewardedVideo> video;
        listen(headless.world(), *queue, video, live);
        for (int frame = 0; frame < 120; ++frame) {
            // Reports wait until they are delivered, so these frames decide the drain each one is
            // heard in. Loading is answered at frame 10; what show() starts at frame 40 is not
            // heard before 50 and 51.
            if (frame == 10 || frame == 50 || frame == 51) {
                headless.ads().deliver_all();
            }
            if (frame == 40) {
                video->show();
            }
            // Asked at frames 0, 30, 60 and 90, with the answers yes, no, yes, no.
            if (frame % 30 == 0) {
                headless.device().set_reachable(frame % 60 == 0);
                live.answers.push_back(
                    headless.world().service<engine::Device>()->network_reachable());
            }
            headless.run_frames(1);
        }
        // Taken out while the recorder is still alive: it and its world end with this block.
        recording = recorder.recording();
    }
    ASSERT_EQ(live.reports.size(), 4u) << "loaded, opening, reward, closed";
    EXPECT_EQ(recording.network_answers, live.answers);

    Heard replayed;
    // Built without a frame time or a seed, since both have to come from the recording. The scenes
    // must be registered and the playback prepared before the scene opens.
    HeadlessPlatform headless;
    game.register_scenes(headless.world());
    RunPlayer player(headless.world(), recording, game);
    ASSERT_FALSE(headless.prepare_playback(player));
    headless.world().open_scene(player.scene());
    auto* queue = headless.world().system<engine::MainThreadQueue>();
    std::unique_ptr<engine::RewardedVideo> video;
    // The same listening at the same point as in the live run. Here the test neither shows the
    // video nor delivers a report, so whatever is heard comes from the player.
    listen(headless.world(), *queue, video, replayed);
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 30 == 0) {
            // The platform's own answer is the other one: the recorded one wins.
            headless.device().set_reachable(frame % 60 != 0);
            replayed.answers.push_back(
                headless.world().service<engine::Device>()->network_reachable());
        }
        // begin_frame() gives the length of the frame to run, and end_frame() follows once the
        // world has run it, so that a digest is compared with the state after the frame.
        headless.world().run_frame(player.begin_frame());
        player.end_frame();
    }
    EXPECT_EQ(replayed.reports, live.reports);
    EXPECT_EQ(replayed.answers, live.answers);
    EXPECT_FALSE(player.first_mismatch());
    // 120 frames with a digest every 60 make 2.
    EXPECT_EQ(player.checks_passed(), 2u);
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Answer {
    int code;
    std::string out;
    std::string err;
};

// Runs the headless command line inside this process and gathers its exit code and both output
// streams. The program name goes in before the pointers are taken: argv points into the strings of
// args, and a later insert could move them.
Answer cli(std::vector<std::string> args) {
    args.insert(args.begin(), "lanerush-headless");
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code =
        platform::run_headless_cli(static_cast<int>(argv.size()), argv.data(), wandering_game());
    std::string err = ::testing::internal::GetCapturedStderr();
    return {code, ::testing::internal::GetCapturedStdout(), std::move(err)};
}

TEST(RunPlayback, VerifyAnswersWhetherARecordingMatchesAndRefusesWhatItCannotPlay) {
    const testing_support::TempFolder folder;
    const auto good = folder.path() / "good.lrun";
    ASSERT_EQ(
        cli({"--scene", "Field", "--frames", "330", "--seed", "9", "--record", good.string()}).code,
        0);
    const std::string bytes = read_file(good);
    auto recorded = RunRecording::decode(bytes).first;
    ASSERT_TRUE(recorded);
    // 330 frames give digests at 60, 120, 180, 240 and 300, and a sixth at 330 because the last
    // frame is not a multiple of 60.
    EXPECT_EQ(recorded->checks.size(), 6u) << "one every 60 frames and one of the last";
    EXPECT_EQ(recorded->checks.back().frame, 330u);

    // Changes a copy of the good recording and encodes it anew. The file stays well formed, so it
    // is refused or found to differ for the change itself and not for damaged bytes.
    auto variant = [&](const char* name, auto change) {
        RunRecording run = *recorded;
        change(run);
        const auto file = folder.path() / name;
        write_file(file, run.encode());
        return file.string();
    };
    const auto reseeded = variant("reseeded.lrun", [](RunRecording& run) { run.seed = 10; });
    const auto late_drift = variant("late-drift.lrun", [](RunRecording& run) {
        // Index 3 is the fourth digest, that of frame 240, so three match before it. Flipping a
        // single bit of one part must name that part and no other.
        run.checks[3].parts[RunRecording::Clock] ^= 1;
    });
    const auto other_game =
        variant("other-game.lrun", [](RunRecording& run) { run.game_version = "0.0.1"; });
    const auto no_scene = variant("no-scene.lrun", [](RunRecording& run) { run.scene = "Moon"; });
    const auto changed_tail = variant("changed-tail.lrun", [](RunRecording& run) {
        run.checks.back().parts[RunRecording::Objects] ^= 1;
    });
    const auto camera_drift = variant("camera-drift.lrun", [](RunRecording& run) {
        run.checks.back().parts[RunRecording::Cameras] ^= 1;
    });
    // Without digests there would be nothing to compare, and a playback could pass without proof.
    // The number needed is worked out from the frame count, so one missing digest is refused as
    // well.
    const auto no_digests =
        variant("no-digests.lrun", [](RunRecording& run) { run.checks.clear(); });
    const auto no_last_digest =
        variant("no-last-digest.lrun", [](RunRecording& run) { run.checks.pop_back(); });
    const auto cut = folder.path() / "cut.lrun";
    write_file(cut, bytes.substr(0, bytes.size() / 2));
    // The end record is the frame count and a checksum after its tag.
    const auto cut_after_digests = folder.path() / "cut-after-digests.lrun";
    // Seven bytes off the end break the end record and leave the digests before it whole, so only
    // the missing end tells that the file was cut.
    write_file(cut_after_digests, bytes.substr(0, bytes.size() - 7));
    const auto pipe = folder.path() / "pipe.lrun";
    // Opening a pipe for reading waits for a writer, and there is none. The kind of file has to be
    // checked before it is opened, or this test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto other_format = folder.path() / "other-format.lrun";
    std::string newer = bytes;
    // The byte at index 4 holds the format version. Raising it by one turns format 2 into the
    // format 3 named in the expected message.
    newer[4] = static_cast<char>(RunRecording::format_version + 1);
    write_file(other_format, newer);

    struct Case {
        std::string file;
        int code;
        const char* says;
    };
    // The wording for the file cut in half is left short, because what is found broken depends on
    // where the half falls.
    const Case cases[] = {
        {good.string(), 0, "verified: 330 frames, 6 digests of the state match"},
        {reseeded, 1, "differs at frame 60: object poses, random source (0 digests matched"},
        {late_drift, 1, "differs at frame 240: clock (3 digests matched"},
        {changed_tail, 1, "differs at frame 330: object poses (5 digests matched"},
        {camera_drift, 1, "differs at frame 330: cameras (5 digests matched"},
        {no_digests, 2, "330 frames need 6 state digests, and it has 0"},
        {no_last_digest, 2, "330 frames need 6 state digests, and it has 5"},
        {cut_after_digests.string(), 2, "is refused: it has no end record (the file is cut off)"},
        {folder.path().string(), 2, "is refused: it is not a regular file (a folder)"},
        {pipe.string(), 2, "is refused: it is not a regular file (a pipe)"},
        {"/dev/null", 2, "is refused: it is not a regular file (a device)"},
        {other_game, 2, "recorded by version 0.0.1 of the game, and this is version"},
        {no_scene, 2, "starts in a scene this game does not have (\"Moon\")"},
        {cut.string(), 2, "is refused: it"},
        {other_format.string(), 2, "is a recording of format 3; this build plays format 2"},
        {(folder.path() / "missing.lrun").string(), 2, "cannot read"},
    };
    for (const auto& c : cases) {
        const auto answer = cli({"--verify", c.file});
        EXPECT_EQ(answer.code, c.code) << c.file << "\n" << answer.out << answer.err;
        // Both streams are searched together, so a case says what must be told and not on which
        // stream.
        EXPECT_NE((answer.out + answer.err).find(c.says), std::string::npos)
            << c.file << "\n"
            << answer.out << answer.err;
    }
    EXPECT_EQ(cli({"--verify", good.string(), "--frames", "3"}).code, 2)
        << "the recording says how many frames";
    EXPECT_EQ(cli({"--scenario", "x.scenario", "--record", good.string()}).code, 2);
}

} // namespace
