/*
 * Puts a mixer with a history limit of 64 calls through up to 100000 simulated frames and checks
 * what it still remembers. LongRun supplies the load: it starts one looping voice, then each frame
 * sets its pitch, sometimes starts a click, and lets time pass. The tests then read the history,
 * the start counts and the voice lookups, which shrink or last by different rules.
 */
#include "engine/audio/RecordingMixer.hpp"

#include "engine/audio/AudioClip.hpp"

#include <gtest/gtest.h>

using engine::AudioClip;
using engine::RecordingMixer;
using Call = RecordingMixer::Call;

namespace {

const auto engine_clip = AudioClip::make("engine", 1.0);
const auto click_clip = AudioClip::make("click", 0.1);

// A long run: the engine loops and changes pitch every frame, a click now and then.
struct LongRun {
    explicit LongRun(std::size_t limit) : mixer(limit) {
        engine = mixer.start(*engine_clip, 1, 1, true);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // i restarts at 0 with each call of frames, so the first frame of a call sets pitch
            // 1.0 and also starts a click.
            mixer.set_pitch(engine, 1 + static_cast<float>(i % 100) / 100);
            if (i % 50 == 0) {
                last_click = mixer.start(*click_clip, 1, 1, false);
            }
            mixer.update(1.0 / 60.0);
        }
    }
    RecordingMixer mixer;
    engine::VoiceId engine = 0;
    engine::VoiceId last_click = 0;
};

} // namespace

TEST(RecordingMixer, ALongRunKeepsABoundedHistoryOfTheLatestCalls) {
    LongRun run(64);
    run.frames(100000);
    const auto& events = run.mixer.events();
    ASSERT_EQ(events.size(), 64u);
    EXPECT_EQ(events.back().call, Call::Pitch) << "the latest call is kept";
    EXPECT_FLOAT_EQ(events.back().value, 1.99f);
    // 100000 pitches, 2000 starts and 2000 finishes of clicks and one engine start make 104001
    // calls; 64 are kept, so 103937 were dropped.
    EXPECT_EQ(run.mixer.dropped_events(), 100000u + 2 * 2000 + 1 - 64)
        << "every pitch, every click's start and finish, the engine's start";
    EXPECT_EQ(run.mixer.start_count("click"), 2000) << "counts stay whole";
    EXPECT_EQ(run.mixer.start_count("engine"), 1);
}

TEST(RecordingMixer, EndedVoicesAreForgottenOnceTheirCallsLeaveTheHistory) {
    LongRun run(64);
    run.frames(100000);
    ASSERT_NE(run.mixer.voice(run.engine), nullptr) << "a live voice is never forgotten";
    EXPECT_EQ(run.mixer.voice(run.engine)->state, RecordingMixer::State::Playing);
    EXPECT_EQ(run.mixer.voice(1 + run.engine), nullptr) << "the first click ended long ago";
    // The last click starts at frame 99950. Its start, its finish and the 49 pitches after its
    // start make 51 calls, which fit in the 64 kept.
    ASSERT_NE(run.mixer.voice(run.last_click), nullptr) << "its calls are still in the history";
    for (const auto& event : run.mixer.events()) {
        EXPECT_NE(run.mixer.voice(event.voice), nullptr) << "every call's voice can be looked up";
    }
    EXPECT_EQ(run.mixer.playing_clips(), std::vector<std::string>{"engine"});
}

TEST(RecordingMixer, ClearingTheHistoryStartsTheCountsAfresh) {
    LongRun run(64);
    run.frames(120);
    run.mixer.clear_events();
    EXPECT_TRUE(run.mixer.events().empty());
    EXPECT_EQ(run.mixer.start_count("click"), 0);
    EXPECT_TRUE(run.mixer.is_playing(run.engine)) << "voices play on";
    run.frames(1);
    EXPECT_EQ(run.mixer.start_count("click"), 1);
    // A click lasts 0.1 s and one frame is a sixtieth, so no finish is recorded yet.
    EXPECT_EQ(run.mixer.events().size(), 2u) << "the engine's pitch and the click's start";
}
