/*
 * Checks what AudioSource components ask of a mixer, with a RecordingMixer in place of real sound.
 * The fixture installs the mixer in the world's AudioSystem and keeps a pointer to it, so a test
 * can act on a source, step the world and then compare the source's own answers with the voices
 * and start events on the mixer's side. Voices move on only as the world is stepped, so clip
 * lengths are counted in frames.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/RecordingMixer.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::GameObject;
using engine::RecordingMixer;
using engine::World;
using State = RecordingMixer::State;

namespace {

// The 0.1 s click lasts six of these frames at pitch 1.
constexpr double frame = 1.0 / 60.0;

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : mixer(std::make_shared<RecordingMixer>()) {
        AudioSystem::install(world, mixer);
    }

    // Setting a clip starts nothing, and a null clip is allowed for a source that only plays
    // one-shots.
    AudioSource& make_source(const char* name, std::shared_ptr<const AudioClip> clip,
                             GameObject* parent = nullptr) {
        auto& source = world.create_object(name, parent).add_component<AudioSource>();
        source.set_clip(std::move(clip));
        return source;
    }

    // The voice the source's clip plays on: the latest one started for it.
    const RecordingMixer::Voice& latest_voice(const std::string& clip) const {
        for (auto event = mixer->events().rbegin(); event != mixer->events().rend(); ++event) {
            if (event->call == RecordingMixer::Call::Start && event->clip == clip) {
                return *mixer->voice(event->voice);
            }
        }
        ADD_FAILURE() << "no voice started for " << clip;
        // A reference must be returned even when no voice is found. The failure is recorded first
        // and an empty voice stands in, so the test goes on to report instead of crashing.
        static const RecordingMixer::Voice none;
        return none;
    }

    void run_frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.step(frame);
        }
    }

    World world;
    std::shared_ptr<RecordingMixer> mixer;
    std::shared_ptr<const AudioClip> music = AudioClip::make("music", 60.0);
    std::shared_ptr<const AudioClip> click = AudioClip::make("click", 0.1);
};

TEST_F(AudioSourceTest, PlayPauseUnpauseAndStopReachTheMixer) {
    auto& source = make_source("music", music);
    source.set_volume(0.7f);
    source.set_pitch(1.2f);
    source.set_loop(true);
    EXPECT_FALSE(source.is_playing());

    source.play();
    ASSERT_TRUE(source.is_playing());
    const auto& voice = latest_voice("music");
    // These settings were made before any voice existed, so they must be handed over when the
    // voice starts.
    EXPECT_FLOAT_EQ(voice.volume, 0.7f);
    EXPECT_FLOAT_EQ(voice.pitch, 1.2f);
    EXPECT_TRUE(voice.loop);

    source.pause();
    EXPECT_FALSE(source.is_playing());
    EXPECT_TRUE(source.is_paused());
    EXPECT_EQ(voice.state, State::Paused);

    source.unpause();
    EXPECT_TRUE(source.is_playing());
    EXPECT_EQ(voice.state, State::Playing);
    EXPECT_EQ(mixer->start_count("music"), 1) << "unpause goes on with the same voice";

    source.stop();
    EXPECT_FALSE(source.is_playing());
    EXPECT_FALSE(source.is_paused());
    EXPECT_EQ(voice.state, State::Stopped);
    EXPECT_TRUE(mixer->playing_clips().empty());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningWhetherPlayingOrPaused) {
    auto& source = make_source("music", music);
    source.play();
    run_frames(3);
    const auto& first = latest_voice("music");
    EXPECT_GT(first.position, 0.0);

    source.pause();
    source.play();
    // Play does not resume the paused voice. It stops that one and starts a second at position 0,
    // so there are two starts but only one clip playing.
    EXPECT_EQ(first.state, State::Stopped);
    EXPECT_EQ(mixer->start_count("music"), 2);
    EXPECT_EQ(latest_voice("music").position, 0.0);
    EXPECT_EQ(mixer->playing_clips(), std::vector<std::string>{"music"});
}

TEST_F(AudioSourceTest, TheMixerClampsWhatIsHeardWhileTheSourceKeepsWhatWasAsked) {
    struct Case {
        float requested;
        float heard;
    };
    const Case cases[] = {
        {0.4f, 0.4f}, {1.0f, 1.0f},  {2.5f, 1.0f},
        {0.0f, 0.0f}, {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    auto& source = make_source("music", music);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // Each case begins from 0.3, which no case expects to hear, so a dropped volume change
        // cannot pass by luck.
        source.set_volume(0.3f);
        source.play();
        source.set_volume(c.requested);
        EXPECT_FLOAT_EQ(latest_voice("music").volume, c.heard);
        source.play(); // started at this volume, the same clamp applies
        EXPECT_FLOAT_EQ(latest_voice("music").volume, c.heard);
        // NaN is heard as silence, but it never compares equal, not even to itself, so the
        // source's stored value is not compared for that case.
        if (!std::isnan(c.requested)) {
            EXPECT_FLOAT_EQ(source.volume(), c.requested);
        }
    }

    // Music ducking during a run: ÷5 with the engine on, ×5 when it stops,
    // and the calls need not pair up.
    source.set_volume(0.5f);
    // The last play in the loop above started this voice, and it still plays, so the volume
    // changes below act on it directly.
    const auto& ducked = latest_voice("music");
    const float steps[] = {0.2f, 5.0f, 5.0f, 0.2f};
    const float heard[] = {0.1f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        // The source holds 0.1, 0.5, 2.5 and 0.5 in turn, and only 2.5 is heard clamped, as 1. If
        // the source stored the clamped 1, the last step would give 0.2 and the music would stay
        // too quiet.
        source.set_volume(source.volume() * steps[i]);
        EXPECT_NEAR(ducked.volume, heard[i], 1e-6) << "step " << i;
    }
    EXPECT_NEAR(source.volume(), 0.5f, 1e-6) << "2.5 was kept, so ducking came back to 0.5";
}

TEST_F(AudioSourceTest, PitchAndLoopChangesReachThePlayingVoice) {
    auto& source = make_source("engine", music);
    source.play();
    const auto& voice = latest_voice("music");
    source.set_pitch(1.5f);
    source.set_loop(true);
    EXPECT_FLOAT_EQ(voice.pitch, 1.5f);
    EXPECT_TRUE(voice.loop);
}

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthAtItsPitchUnlessItLoops) {
    auto& once = make_source("once", click); // 0.1 s, six frames at pitch 1
    auto& fast = make_source("fast", click);
    auto& looping = make_source("looping", click);
    fast.set_pitch(2.0f);
    looping.set_loop(true);
    once.play();
    fast.play();
    looping.play();

    // Four frames are one more than the fast source needs and two fewer than the normal one. The
    // next three bring the total to seven, one past the sixth frame, so rounding in 1/60 does not
    // decide the result.
    run_frames(4);
    EXPECT_TRUE(once.is_playing());
    EXPECT_FALSE(fast.is_playing()) << "at pitch 2 the clip lasts three frames";
    run_frames(3);
    EXPECT_FALSE(once.is_playing());
    // At 67 frames the looping click has gone round about eleven times.
    run_frames(60);
    EXPECT_TRUE(looping.is_playing());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipScaledByTheSourceVolume) {
    auto& source = make_source("horn", music);
    source.set_volume(0.5f);
    source.play();
    source.play_one_shot(click, 0.5f);
    source.play_one_shot(click, 4.0f);
    EXPECT_EQ(mixer->playing_clips(), (std::vector<std::string>{"music", "click", "click"}));

    // Voices are numbered from 1 in the order they start: the music is 1 and the two one-shots are
    // 2 and 3.
    const auto& quiet = *mixer->voice(2);
    const auto& loud = *mixer->voice(3);
    EXPECT_FLOAT_EQ(quiet.volume, 0.25f);
    // 0.5 * 4 = 2 is clamped to 1 by the mixer.
    EXPECT_FLOAT_EQ(loud.volume, 1.0f);
    EXPECT_FALSE(quiet.loop);

    source.set_volume(0.2f);
    EXPECT_FLOAT_EQ(quiet.volume, 0.1f);
    // 0.2 * 4 = 0.8: the one-shot keeps its own scale of 4, and the product is clamped anew.
    // Scaling the heard 1 instead would lose that factor.
    EXPECT_FLOAT_EQ(loud.volume, 0.8f);

    source.pause();
    EXPECT_TRUE(mixer->playing_clips().empty());
    source.unpause();
    // Pause, unpause and stop act on the one-shots together with the main clip.
    EXPECT_EQ(mixer->playing_clips().size(), 3u);
    source.stop();
    EXPECT_TRUE(mixer->playing_clips().empty());
}

TEST_F(AudioSourceTest, AOneShotDoesNotCountAsTheSourcePlaying) {
    auto& source = make_source("pickup", nullptr);
    source.play_one_shot(click);
    EXPECT_EQ(mixer->playing_clips(), std::vector<std::string>{"click"});
    // is_playing speaks for the source's own clip only, so code waiting for a source to fall
    // silent does not notice its one-shots.
    EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioSourceTest, DeactivatingTheObjectOrAnAncestorOrDisablingTheSourceSilencesIt) {
    auto& parent = world.create_object("car");
    auto& own = make_source("own", music);
    auto& child = make_source("child", click, &parent);
    auto& disabled = make_source("disabled", music);
    // Looping rules out that the short click simply ran out, so its silence must come from the
    // inactive parent.
    child.set_loop(true);
    own.play();
    child.play();
    disabled.play();
    disabled.play_one_shot(click);

    own.game_object().set_active(false);
    parent.set_active(false);
    disabled.set_enabled(false);
    EXPECT_FALSE(own.is_playing()) << "reads as silent at once";
    EXPECT_FALSE(child.is_playing());
    EXPECT_FALSE(disabled.is_playing());

    world.step(frame);
    // The mixer is checked after a step, while the sources answered as silent before it. Going
    // through the start events covers the one-shot as well as the three main clips.
    EXPECT_TRUE(mixer->playing_clips().empty());
    for (const auto& event : mixer->events()) {
        if (event.call == RecordingMixer::Call::Start) {
            EXPECT_EQ(mixer->voice(event.voice)->state, State::Stopped) << event.clip;
        }
    }

    own.play();
    own.play_one_shot(click);
    // The two starts are the earlier ones of own and disabled, so the new play call added none.
    EXPECT_EQ(mixer->start_count("music"), 2) << "nothing starts on an inactive object";

    // Deactivation ended the sound for good, even for a looping clip. It has to be played again.
    parent.set_active(true);
    world.step(frame);
    EXPECT_FALSE(child.is_playing()) << "reactivation does not bring the sound back";
    child.play();
    EXPECT_TRUE(child.is_playing());
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsVoices) {
    auto& car = world.create_object("car");
    auto& engine_sound = make_source("engine", music, &car);
    engine_sound.set_loop(true);
    engine_sound.play();
    engine_sound.play_one_shot(click);
    auto& music_source = make_source("music", music);
    music_source.play();

    // The engine source is on a child of the car and goes with it, one-shot included. The step
    // comes before the checks so that the destruction has been carried out.
    world.destroy(car);
    world.step(frame);

    // The engine source played the music clip as well, so a single entry means that its voice is
    // gone and only the other source's remains.
    EXPECT_EQ(mixer->playing_clips(), std::vector<std::string>{"music"});
    EXPECT_EQ(world.system<AudioSystem>()->tracked_count(), 1u);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWithTheSceneAndACopyGetsItsOwnVoice) {
    // The scene function uses the fixture's clips through the captured this, so it may only be
    // opened while the fixture lives.
    world.register_scene("menu", [this](World& w) {
        auto& source = w.create_object("music").add_component<AudioSource>();
        source.set_clip(music);
        source.set_loop(true);
        source.set_play_on_awake(true);
        // This source has a clip but no play on awake, so it must not appear among the playing
        // clips.
        w.create_object("quiet").add_component<AudioSource>().set_clip(click);
    });
    world.open_scene("menu");
    // Opening the scene starts the sound without a step, and so does instantiate below, which is
    // why the second start is already counted right after it.
    EXPECT_EQ(mixer->playing_clips(), std::vector<std::string>{"music"});

    GameObject& original = *world.find("music");
    GameObject& copy = world.instantiate(original);
    auto* copied = copy.get_component<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(mixer->start_count("music"), 2);
    copied->stop();
    EXPECT_TRUE(original.get_component<AudioSource>()->is_playing())
        << "stopping the copy left the original's voice alone";
}

// No AudioSystem is installed in this world, so the calls have no mixer to reach. The source must
// take them without failing, answer that it is not playing and still keep its volume.
TEST(AudioSourceWithoutMixer, StaysSilentAndHarmless) {
    World world;
    auto& source = world.create_object("music").add_component<AudioSource>();
    source.set_clip(AudioClip::make("music", 1.0));
    source.play();
    source.set_volume(0.3f);
    source.play_one_shot(source.clip());
    world.step(frame);
    EXPECT_FALSE(source.is_playing());
    EXPECT_FLOAT_EQ(source.volume(), 0.3f);
}

} // namespace
