/*
 * Checks the built-in sounds and the mixer that plays them, without needing a sound card. Clips
 * are made by a worker, so tests that listen for a sound first wait for it; the test then pulls
 * frames out of the mixer by hand, and playing time is counted in rendered frames, 44100 to the
 * second. Without a device nothing is rendered, and voices age through the update call instead.
 */
#include "platform/desktop/SdlMixer.hpp"

#include "engine/audio/AudioClip.hpp"
#include "platform/desktop/SoundSynth.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

// The largest absolute sample, or 0 for an empty list, so silence and no samples look the same.
float peak(const std::vector<float>& samples) {
    float p = 0;
    for (float s : samples) {
        p = std::max(p, std::abs(s));
    }
    return p;
}

std::vector<float> render(platform::SdlMixer& mixer, int frames) {
    // Two floats for each frame, so the buffer is twice as long as the frame count.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(SoundSynth, EveryClipOfTheGameIsAudibleInRangeAndAsLongAsSaid) {
    const auto names = platform::SoundSynth::names();
    for (const char* name : {"music", "engine", "close_call", "boost", "crash", "scrape", "horn",
                             "brake", "click", "pickup"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // The extra name at the end belongs to no clip, yet it must also give an audible sound of the
    // stated length.
    for (std::string_view name : {"music", "engine", "close_call", "boost", "crash", "scrape",
                                  "horn", "brake", "click", "pickup", "no such clip"}) {
        const auto samples = platform::SoundSynth::make(name);
        ASSERT_FALSE(samples.empty()) << name;
        EXPECT_GT(peak(samples), 0.05f) << name;
        EXPECT_LE(peak(samples), 1.0f) << name;
        // A voice runs its clip's length before the clip is made.
        EXPECT_EQ(platform::SoundSynth::length(name), samples.size()) << name;
    }
    // The engine hum loops without a click: its ends meet.
    const auto hum = platform::SoundSynth::make("engine");
    EXPECT_LT(std::abs(hum.front() - hum.back()), 0.15f);
}

using Device = platform::SdlMixer::Device;

TEST(SdlMixer, VolumePausePitchAndEnd) {
    platform::SdlMixer mixer(Device::Simulated);
    const auto clip = engine::AudioClip::make("horn", 0.6);
    const auto voice = mixer.start(*clip, 0.5f, 1.0f, false);
    ASSERT_NE(voice, 0u);
    // Without this wait the first mix could come before the horn is made, and there would be no
    // loudness to compare with.
    mixer.wait_until_made();
    const float loud = peak(render(mixer, 4096));
    EXPECT_GT(loud, 0.02f);
    mixer.pause(voice);
    EXPECT_TRUE(mixer.is_paused(voice));
    // Exactly zero: a paused voice adds nothing at all to the mix.
    EXPECT_EQ(peak(render(mixer, 1024)), 0.0f);
    mixer.resume(voice);
    mixer.set_volume(voice, 0.1f);
    // The volume falls from 0.5 to 0.1, a fifth. The limit of a half leaves room because this is a
    // later stretch of the horn, which need not peak at the same level.
    EXPECT_LT(peak(render(mixer, 4096)), loud * 0.5f);
    // A one-shot ends by itself; at double pitch it ends in half the time.
    render(mixer, 44100);
    EXPECT_FALSE(mixer.is_playing(voice));
    const auto fast = mixer.start(*clip, 1.0f, 2.0f, false);
    // At double pitch the horn needs 0.3 seconds, 13230 frames. The 15278 rendered here cover that
    // but fall short of the 26460 it takes at normal pitch.
    render(mixer, 44100 * 3 / 10 + 2048);
    EXPECT_FALSE(mixer.is_playing(fast));
}

TEST(SdlMixer, LoopsGoOnAndTheSumIsClamped) {
    platform::SdlMixer mixer(Device::Simulated);
    mixer.wait_until_made();
    const auto crash = engine::AudioClip::make("crash", 1.4);
    const auto hum = engine::AudioClip::make("engine", 1.0);
    const auto loop = mixer.start(*hum, 1.0f, 1.0f, true);
    for (int i = 0; i < 20; ++i) {
        mixer.start(*crash, 1.0f, 1.0f, false);
    }
    // Two seconds is twice the hum's length, so the loop has to have started over to be still
    // playing.
    const auto mixed = render(mixer, 44100 * 2);
    EXPECT_LE(peak(mixed), 1.0f);
    EXPECT_TRUE(mixer.is_playing(loop));
    mixer.stop(loop);
    EXPECT_FALSE(mixer.is_playing(loop));
}

TEST(SdlMixer, AVoiceWaitsForItsClipAndThenPlaysItWhole) {
    platform::SdlMixer mixer(Device::Simulated);
    const auto crash = engine::AudioClip::make("crash", 1.4);
    // Asked for while the worker makes the music: the crash cannot be made yet.
    const auto voice = mixer.start(*crash, 1.0f, 1.0f, false);
    render(mixer, 4096);
    EXPECT_TRUE(mixer.is_playing(voice));
    mixer.wait_until_made();
    // Still near its loud start, however much of it the first mix played.
    EXPECT_GT(peak(render(mixer, 4096)), 0.05f);
    // 1.4 seconds is the crash's whole length, so the voice ends within this render even if none
    // of it had played before.
    render(mixer, 44100 * 14 / 10);
    EXPECT_FALSE(mixer.is_playing(voice));
}

TEST(SdlMixer, SoundsAreMadeOnlyForADevice) {
    EXPECT_FALSE(platform::SdlMixer(Device::None).makes_sounds());
    platform::SdlMixer opened(Device::Open);
    // Holds on machines with and without a sound device, as it only compares the two answers.
    EXPECT_EQ(opened.makes_sounds(), opened.has_device());
}

TEST(SdlMixer, WithoutADeviceVoicesRunOnTheFrameClock) {
    platform::SdlMixer mixer(Device::None);
    ASSERT_FALSE(mixer.has_device());
    const auto click = engine::AudioClip::make("click", 0.05);
    const auto voice = mixer.start(*click, 1.0f, 1.0f, false);
    EXPECT_TRUE(mixer.is_playing(voice));
    // 0.2 seconds is longer than the 0.05 second click, so a single update ends it.
    mixer.update(0.2);
    EXPECT_FALSE(mixer.is_playing(voice));
}

} // namespace
