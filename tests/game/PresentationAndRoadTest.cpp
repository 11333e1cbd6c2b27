/*
 * Checks what surrounds the driving: the chase camera, the road laid ahead of the car, the rain
 * effect, and the music's volume against the engine sound. Nearly everything here runs inside a
 * started run, where frames are stepped and results read from the components in the world; the
 * camera followers at the end get a small world of their own. The audio manager is reached through
 * a static instance and is fetched again after each start or restart, and the camera's crash flags
 * are static too.
 */
#include "engine/audio/AudioSource.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/presentation/ChangeCamera.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/presentation/cameraSImplenew.hpp"
#include "game/presentation/cameramovementFollower.hpp"
#include "game/world/Terrainmanager.hpp"
#include "support/GameplayFixture.hpp"
#include "support/RunFixture.hpp"

using testing_support::RunFixture;

class ChaseCamera : public RunFixture {
protected:
    engine::GameObject& camera() { return *platform->world().find_with_tag("MainCamera"); }
    float distance() { return camera().get_component<game::cameraMovement>()->Cam_Player_Distance; }
};

TEST_F(ChaseCamera, PullsBackWhileBoostingAndComesBack) {
    start();
    empty_road();
    frames(1);
    EXPECT_FLOAT_EQ(distance(), 17.0f);
    run().NOS = true;
    run().NOS_Available = 0.75f; // the car burns it to exactly 0 before the camera looks
    frames(1);
    ASSERT_FLOAT_EQ(run().NOS_Available, 0.0f);
    // A tank at exactly 0 still counts as boosting for the camera, which moves back one step of
    // 0.02.
    EXPECT_NEAR(distance(), 17.02f, 1e-4f);
    run().NOS_Available = 100;
    // A tank of 100 at 0.75 a frame lasts for more than 130 frames, so the boost cannot run out
    // within this loop. Unlimited, 100 steps of 0.02 would pass 19; the limit is 18, and the
    // distance may end up to one step beyond it.
    for (int i = 0; i < 100; ++i) {
        run().NOS = true;
        frames(1);
    }
    EXPECT_GT(distance(), 18.0f);
    EXPECT_LT(distance(), 18.021f);
    run().ToggleNOS(false);
    // The way back overshoots in the same manner, by up to one step below 17.
    frames(100);
    EXPECT_LE(distance(), 17.0f + 1e-4f);
    EXPECT_GT(distance(), 16.979f);
}

TEST_F(ChaseCamera, FollowsOnTheCentreLineAndDriftsPastAWreck) {
    start();
    empty_road();
    frames(1);
    car().set_position({7.5f, 0, 300});
    frames(1);
    auto p = camera().position();
    EXPECT_FLOAT_EQ(p.x, 0.0f) << "lane changes do not move the camera sideways";
    EXPECT_NEAR(p.z, car().position().z - distance(), 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 6.5f);

    game::cameraMovement::lookToPlayer = true;
    const float car_z = car().position().z;
    const float before = camera().position().z;
    frames(1);
    // Each frame covers a sixtieth of the way to a point 30 m past the car. From 17 m behind it,
    // that is 47 / 60, or about 0.78 m.
    const float expected = before + (car_z + 30 - before) * (1.0f / 60.0f);
    EXPECT_NEAR(camera().position().z, expected, 0.05f);

    // The camera has its own static ReduceLive, again a request: one frame ends the look at the
    // wreck and clears the request itself.
    game::cameraMovement::ReduceLive = true;
    frames(1);
    EXPECT_FALSE(game::cameraMovement::lookToPlayer);
    EXPECT_FALSE(game::cameraMovement::ReduceLive);
}

class RoadStreaming : public RunFixture {
protected:
    // Order matters to the callers: entry 2 is taken as the segment laid last, so the world has to
    // return the roads in the order they were created.
    std::vector<std::string> segments() {
        std::vector<std::string> names;
        for (auto* road : platform->world().find_all_with_tag("Road")) {
            names.push_back(road->name());
        }
        return names;
    }
};

TEST_F(RoadStreaming, LaysTheMapsSegmentsInTheWindowAndRemovesTheOldest) {
    start({{"map", "3"}});
    empty_road();
    frames(1);
    EXPECT_EQ(segments(), (std::vector<std::string>{"Road 3.0", "Road 3.0"}));
    EXPECT_EQ(run().EndPoint, 800);

    // Nothing is checked in the first 3 s, and nothing outside the window.
    auto hold_at = [this](float z, int count) {
        // Without setting the position before every frame, the car would roll on from 419 and
        // enter the window after a few frames.
        for (int i = 0; i < count; ++i) {
            car().set_position({0, 0, z});
            frames(1);
        }
    };
    hold_at(419, 4 * 60);
    EXPECT_EQ(run().EndPoint, 800) << "z 419 is short of the window 420..460";
    // Six frames, a tenth of a second, are enough for one of the repeated checks to see the car.
    // One new segment moves EndPoint on by 400.
    hold_at(420, 6);
    EXPECT_EQ(run().EndPoint, 1200) << "z 420 is inside the window 420..460";
    EXPECT_EQ(segments().size(), 3u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Any segment of map 3 will do.
    EXPECT_EQ(segments()[2].rfind("Road 3.", 0), 0u);
    frames(61);
    EXPECT_EQ(segments().size(), 2u) << "the oldest goes 1 s later";

    for (int laid = 0; laid < 12; ++laid) {
        // EndPoint - 360 is the middle of the window: 800 gives z 440, between 420 and 460. The
        // window moves on with EndPoint, so each round puts the car where the next segment is due.
        car().set_position({0, 0, static_cast<float>(run().EndPoint - 360)});
        frames(7);
    }
    for (const auto& name : segments()) {
        EXPECT_EQ(name.rfind("Road 3.", 0), 0u) << name;
    }
}

TEST_F(RoadStreaming, NoSegmentAfterTheRunIsOver) {
    start();
    empty_road();
    // Four seconds go by first, so that the end of the run, and not the quiet time at its start,
    // is what holds the next segment back.
    frames(4 * 60);
    run().IsGameOver = true;
    // This is a spot where a run still going would lay a segment.
    car().set_position({0, 0, static_cast<float>(run().EndPoint - 360)});
    frames(30);
    EXPECT_EQ(run().EndPoint, 800);
}

TEST_F(RoadStreaming, RainAlwaysShowsItsEffect) {
    // Several seeds are tried because a single one could show the rain by luck. Each is set before
    // the first frame, so it governs the random choices made from there on.
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        start({{"weather", "rain"}});
        platform->set_seed(seed);
        frames(1);
        auto* terrain = platform->world().find_component<game::Terrainmanager>();
        EXPECT_TRUE(terrain->ParticlesSystems[2]->active_self()) << "seed " << seed;
        EXPECT_FALSE(terrain->ParticlesSystems[0]->active_self());
    }
}

class Audio : public RunFixture {};

// The ducking is a state over the stored volume: however the engine calls
// pair up, the music plays at the stored volume or a fifth of it.
TEST_F(Audio, MusicIsDuckedExactlyWhileTheEngineRuns) {
    // The expected volume comes from limiting the stored one to 1 and then taking a fifth if the
    // engine runs. The order counts: 3.0 gives 0.2 when ducked, where dividing first would give
    // 0.6. An absent value gives 0.5, or 0.1 ducked. Every row begins with the engine already
    // running, since the run switches it on.
    const struct {
        const char* calls; // e engine on, o engine off, a volumes applied, m music played
        float stored;      // "music"; below 0 leaves it absent (read as 0.5)
        float volume;
    } cases[] = {
        // The first run is ducked, whichever of the run and the manager starts first.
        {"", -1, 0.1f},
        // A crash, then the game over: never fivefold.
        {"o", -1, 0.5f},
        {"oo", -1, 0.5f},
        {"ooa", 0.8f, 0.8f},
        {"ooe", 0.8f, 0.16f},
        {"eee", 0.8f, 0.16f},
        {"oea", 0.8f, 0.16f},
        {"om", 0.8f, 0.8f},
        {"em", 0.8f, 0.16f},
        // A damaged store: never louder than full.
        {"oa", 3.0f, 1.0f},
        {"a", 3.0f, 0.2f},
        {"om", 3.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("calls \"") + c.calls + "\" music " + std::to_string(c.stored));
        start({}, testing_support::StartWith{1.0 / 60.0, [&](platform::HeadlessPlatform& p) {
                                                 // -
                                                 if (c.stored >= 0) {
                                                     p.store().set_float("music", c.stored);
                                                 }
                                             }});
        frames(1);
        auto& audio = *game::AudioManager::instance;
        for (const char* call = c.calls; *call; ++call) {
            switch (*call) {
            case 'e':
                audio.Engine(true);
                break;
            case 'o':
                audio.Engine(false);
                break;
            case 'a':
                audio.AdjustVolumes();
                break;
            default:
                audio.PlayMusic();
                break;
            }
        }
        EXPECT_FLOAT_EQ(audio.musicAudioSource->volume(), c.volume);
        // Checked for every row, so that repeated or unpaired calls cannot leave the engine sound
        // and the engine state disagreeing.
        EXPECT_EQ(audio.EngineSound->is_playing(), audio.engine_running());
    }
}

class MusicOverRuns : public testing_support::GameplayFixture {};

TEST_F(MusicOverRuns, RunAfterRunTheMusicIsDuckedWhileDrivingAndFullAfterwards) {
    start({{"mode", "one-way"}});
    // One run would not reveal a volume that is scaled again at each crash or restart. Over four
    // runs such an error would build up, while 0.1 and 0.5 have to return every time.
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        frames(2);
        auto& music = *game::AudioManager::instance->musicAudioSource;
        EXPECT_FLOAT_EQ(music.volume(), 0.1f) << "driving";
        hit_traffic(120);
        for (int i = 0; i < 5 && run().LevelFailed == 0; ++i) {
            frames(1); // the contact waits for the next physics step
        }
        ASSERT_EQ(run().LevelFailed, 1);
        EXPECT_FLOAT_EQ(music.volume(), 0.5f) << "crashed";
        seconds(3.2);
        ASSERT_TRUE(run().IsGameOver);
        EXPECT_FLOAT_EQ(music.volume(), 0.5f) << "the game over does not raise it again";
        run().RestartGame();
        frames(1);
        // RestartGame() begins the next run without going through start(), so spawned traffic has
        // to be kept away again before the next round.
        no_spawned_traffic();
    }
}

TEST_F(Audio, StoredVolumesAndAPausedSilentMusic) {
    start();
    platform->store().set_float("music", 0.0f);
    platform->store().set_float("sound", 0.8f);
    frames(1);
    auto& audio = *game::AudioManager::instance;
    audio.AdjustVolumes();
    EXPECT_FLOAT_EQ(audio.HornSound->volume(), 0.8f);
    // With 0 stored, PlayMusic() pauses the source instead of playing it silently. The same call
    // resumes it once 0.7 is stored, at 0.7 / 5 = 0.14.
    audio.PlayMusic();
    EXPECT_TRUE(audio.musicAudioSource->is_paused());
    EXPECT_FLOAT_EQ(audio.musicAudioSource->volume(), 0.0f);
    platform->store().set_float("music", 0.7f);
    audio.PlayMusic();
    EXPECT_TRUE(audio.musicAudioSource->is_playing());
    EXPECT_FLOAT_EQ(audio.musicAudioSource->volume(), 0.14f) << "ducked: the engine runs";
    // Stopping the engine is enough to bring the music to its full stored volume; no further
    // PlayMusic() is needed.
    audio.Engine(false);
    EXPECT_FLOAT_EQ(audio.musicAudioSource->volume(), 0.7f);
}

TEST_F(Audio, EnginePitchRisesToTheCarsMaximum) {
    start({{"car", "2"}});
    frames(1);
    auto& audio = *game::AudioManager::instance;
    EXPECT_FLOAT_EQ(audio.MaximumPitch, 1.5f);
    // Starting 0.0005 below the maximum, the pitch ends 0.0005 above it: the limit stops further
    // raising but does not cut the value back.
    audio.EngineSound->set_pitch(1.4995f);
    audio.Accelerate();
    audio.Accelerate();
    EXPECT_NEAR(audio.EngineSound->pitch(), 1.5005f, 1e-4f) << "it may end just above";
    // One call lowers the pitch by 0.003, three times the distance covered by the two calls
    // before.
    audio.StopAccelerate();
    EXPECT_NEAR(audio.EngineSound->pitch(), 1.4975f, 1e-4f);
}

TEST(CameraFollowers, ThreeCamerasCycleFromTheSecondAndFollowersKeepTheirOffsets) {
    engine::World world;
    std::vector<engine::Handle<engine::Camera>> cameras;
    auto& rig = world.create_object("rig");
    auto& cycle = rig.add_component<game::ChangeCamera>();
    for (int i = 0; i < 3; ++i) {
        auto& camera =
            world.create_object("camera " + std::to_string(i)).add_component<engine::Camera>();
        cycle.cams.push_back(engine::handle_of(camera));
    }
    auto& target = world.create_object("car");
    target.set_position({2.5f, 0.5f, 100});
    auto& simple = world.create_object("simple");
    simple.add_component<game::cameraSImplenew>().Target = target.handle();
    auto& behind = world.create_object("behind");
    behind.set_position({4, 9, 0});
    behind.add_component<game::cameramovement>().Player = target.handle();
    // The followers take up their places during this step, so their positions are meaningful only
    // after it.
    world.step(1.0 / 60);

    std::vector<int> shown;
    for (int press = 0; press < 4; ++press) {
        cycle.ChangeCam();
        // Every enabled camera is recorded, not just the first, so a press that left two of them
        // on would make the list too long and fail the comparison.
        for (int i = 0; i < 3; ++i) {
            if (cycle.cams[static_cast<std::size_t>(i)]->enabled()) {
                shown.push_back(i);
            }
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    cycle.ChangeCameraToIndex(3);
    EXPECT_TRUE(cycle.cams[1]->enabled()) << "an index beyond the three changes nothing";

    // The first follower stays at x 0, 15 above and 14 behind the target: 0.5 + 15 = 15.5 and 100
    // - 14 = 86. The second keeps its own x and height and only trails in z, by 15.
    EXPECT_EQ(simple.local_position(), glm::vec3(0, 15.5f, 86));
    EXPECT_EQ(behind.position(), glm::vec3(4, 9, 85));
}
