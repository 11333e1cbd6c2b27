// The recording file: what goes in comes out, and a file of another format,
// game version, a damaged or cut-off one is refused with its reason.
#include "engine/record/RunRecording.hpp"

#include "engine/input/Input.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using engine::InputEvent;
using engine::RunRecording;

namespace {

RunRecording sample() {
    RunRecording run;
    run.game_version = "9.9.9";
    run.seed = 4242;
    run.scene = "Level_1";
    run.options = {{"mode", "two-way"}, {"control", "buttons"}};
    run.store = {{"Cash", 1500}, {"Volume", 0.25f}, {"Name", std::string("driver")}};
    using Kind = InputEvent::Kind;
    run.frames.push_back(
        {1000,
         {InputEvent::screen_event({1280, 720}),
          InputEvent::key_event(Kind::Press, static_cast<int>(engine::Key::UpArrow)),
          InputEvent::axis_event("Horizontal", -0.5f),
          InputEvent::tilt_event({0.25f, 0.0f, -1.0f}, true),
          InputEvent::tilt_event({0.0f, 0.0f, -1.0f}, false, false),
          InputEvent::tilt_event({0.0f, 0.1f, -1.0f}, false, true)},
         59});
    run.frames.push_back(
        {998,
         {InputEvent::pointer_event(Kind::PointerDown, 3, {100.5f, 20.0f}),
          InputEvent::pointer_event(Kind::PointerUp, 3, {101.0f, 22.0f}),
          InputEvent::of(Kind::CancelPointers), InputEvent::of(Kind::FocusLost),
          InputEvent::key_event(Kind::Release, static_cast<int>(engine::Key::UpArrow))},
         0});
    run.frames.push_back({1003, {}, 3});
    run.ad_reports.push_back({.drain = 5,
                              .video = 0,
                              .kind = RunRecording::AdReport::Kind::Initialized,
                              .message = {},
                              .reward = {},
                              .adapters = {{"local", engine::AdapterState::Ready}}});
    run.ad_reports.push_back({.drain = 70,
                              .video = 1,
                              .kind = RunRecording::AdReport::Kind::UserEarnedReward,
                              .message = {},
                              .reward = {"coins", 500},
                              .adapters = {}});
    run.ad_reports.push_back({.drain = 71,
                              .video = 1,
                              .kind = RunRecording::AdReport::Kind::FailedToShow,
                              .message = "No fill.",
                              .reward = {},
                              .adapters = {}});
    run.network_answers = {true, false, true};
    run.checks.push_back({60, {1, 2, 3, 4, 5, 6}});
    run.checks.push_back({65, {7, 8, 9, 10, 11, 12}});
    return run;
}

TEST(RunRecordingFile, WhatIsWrittenReadsBackTheSame) {
    // The parts are compared one by one, so a failure names the one that changed.
    const RunRecording run = sample();
    const std::string bytes = run.encode();
    auto [read, refusal] = RunRecording::decode(bytes);
    ASSERT_TRUE(read) << refusal.reason;
    EXPECT_EQ(read->game_version, run.game_version);
    EXPECT_EQ(read->seed, run.seed);
    EXPECT_EQ(read->scene, run.scene);
    EXPECT_EQ(read->options, run.options);
    EXPECT_EQ(read->store, run.store);
    EXPECT_EQ(read->frames, run.frames);
    EXPECT_EQ(read->ad_reports, run.ad_reports);
    EXPECT_EQ(read->network_answers, run.network_answers);
    EXPECT_EQ(read->checks, run.checks);
    // Each entry counts once plus its repeats: 59 + 1, 0 + 1 and 3 + 1, or 65 frames.
    EXPECT_EQ(read->frame_count(), 60u + 1u + 4u);
}

TEST(RunRecordingFile, AMinuteOfPlayTakesAFewKilobytes) {
    struct Display {
        const char* what;
        int jitter; // in time units, either way, frame to frame
        std::size_t most_bytes;
    };
    const Display displays[] = {
        {"a steady 60 Hz", 0, 2000},
        {"a display that jitters by a tenth of a millisecond", 6, 6000},
    };
    for (const auto& display : displays) {
        RunRecording run;
        for (int frame = 0; frame < 3600; ++frame) {
            const int offset = display.jitter == 0 ? 0 : (frame * 7919) % (2 * display.jitter + 1);
            const auto units = static_cast<std::uint32_t>(1000 - display.jitter + offset);
            if (frame < 60) { // a second of keys
                run.frames.push_back(
                    {units, {InputEvent::key_event(InputEvent::Kind::Press, frame % 4)}, 0});
            } else if (run.frames.back().time_units == units) {
                ++run.frames.back().repeats;
            } else {
                run.frames.push_back({units, {}, 0});
            }
            if ((frame + 1) % RunRecording::check_every == 0) {
                run.checks.push_back({static_cast<std::uint64_t>(frame + 1), {1, 2, 3, 4, 5, 6}});
            }
        }
        EXPECT_LT(run.encode().size(), display.most_bytes) << display.what;
        auto [read, refusal] = RunRecording::decode(run.encode());
        ASSERT_TRUE(read) << refusal.reason;
        EXPECT_EQ(read->frames, run.frames) << display.what;
    }
}

TEST(RunRecordingFile, FrameTimesAreKeptToTheirUnit) {
    EXPECT_EQ(RunRecording::to_time_units(1.0 / 60.0), 1000u);
    // Compared without a tolerance: a played 60 Hz frame has to have the very same length, or the
    // simulation could drift from the recorded one.
    EXPECT_EQ(RunRecording::to_seconds(1000), 1.0 / 60.0) << "a 60 Hz frame stays exact";
    EXPECT_EQ(RunRecording::to_time_units(0.0), 0u);
    // Negative and NaN lengths become 0. Both need handling before the conversion, as C++ leaves a
    // cast of such values to an unsigned integer undefined.
    EXPECT_EQ(RunRecording::to_time_units(-1.0), 0u);
    EXPECT_EQ(RunRecording::to_time_units(std::nan("")), 0u);
    // 1e12 seconds would be 6e16 units, far beyond 32 bits, so the result stops at the largest
    // value instead of wrapping.
    EXPECT_EQ(RunRecording::to_time_units(1e12), std::numeric_limits<std::uint32_t>::max());
}

// apply is a plain function pointer, so the lambdas can capture nothing and work on their own copy
// of the bytes. reason is a part of the expected text; an empty one accepts any reason.
struct Damage {
    const char* what;
    std::string (*apply)(std::string bytes);
    const char* reason;
};

TEST(RunRecordingFile, RefusesWhatItCannotPlayAndSaysWhy) {
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }, "not a recording"},
        {"another kind of file", [](std::string) { return std::string("{\"progress\": 1}"); },
         "not a recording"},
        {"another format version",
         [](std::string b) {
             b[4] = static_cast<char>(RunRecording::format_version + 1);
             return b;
         },
         "format 3; this build plays format 2"},
        {"a flipped bit in a frame",
         [](std::string b) {
             b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10);
             return b;
         },
         ""},
        {"bytes after its end", [](std::string b) { return b + "x"; }, "after its end"},
        {"its digests left out",
         [](std::string) {
             RunRecording run = sample();
             run.checks.clear();
             return run.encode();
         },
         "65 frames need 2 state digests, and it has 0"},
        {"no digest of its last frame",
         [](std::string) {
             RunRecording run = sample();
             run.checks.back().frame = 64;
             return run.encode();
         },
         "no state digest of its last frame"},
        {"its end record cut off", [](std::string b) { return b.substr(0, b.size() - 3); },
         "cut off"},
    };
    const std::string bytes = sample().encode();
    for (const auto& damage : damages) {
        auto [read, refusal] = RunRecording::decode(damage.apply(bytes));
        EXPECT_FALSE(read) << damage.what;
        EXPECT_NE(refusal.reason.find(damage.reason), std::string::npos)
            << damage.what << ": " << refusal.reason;
    }
}

// Tries each length from 0 up to one byte short of the whole. A cut that falls between two records
// leaves only complete ones, so the decoder has to miss the end record to notice it.
TEST(RunRecordingFile, RefusesItCutOffAnywhere) {
    const std::string bytes = sample().encode();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        auto [read, refusal] = RunRecording::decode(std::string_view(bytes).substr(0, length));
        EXPECT_FALSE(read) << "cut at " << length;
        EXPECT_FALSE(refusal.reason.empty());
    }
}

// A flipped bit in a seed or a time still reads as a plausible number, so parsing alone would let
// it through; the decoder has to detect changed bytes wherever they are.
TEST(RunRecordingFile, RefusesEveryFlippedBit) {
    const std::string bytes = sample().encode();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = bytes;
            // The XOR is done in int and cast back to char, which keeps the low eight bits, so bit
            // 7 works like the others.
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            auto [read, refusal] = RunRecording::decode(damaged);
            EXPECT_FALSE(read) << "bit " << bit << " of byte " << at;
        }
    }
}

} // namespace
