#pragma once

#include "engine/ads/AdReward.hpp"
#include "engine/ads/InitializationStatus.hpp"
#include "engine/input/InputEvent.hpp"
#include "engine/services/Store.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Everything that entered one run from outside, frame by frame, and digests
// of the game's state every `check_every` frames to prove a replay true.
//
// The file: "LRUN", a 16-bit format version, then the header (the game's
// version, the seed, the scene, the launch options, the store's values at
// the start, the number of state digests) and a stream of tagged records: input events, frame ends
// (the frame time in 1/60000 s as a difference from the frame before, or a count of frames that
// repeat the last one with no events), ad-service reports, network answers and state digests (one
// every `check_every` frames and one of the last frame, so the whole run is proven); an end record
// with the frame count and a CRC-32 of all before it. Numbers are little-endian varints, floats
// their bits. A steady frame costs a fraction of a byte; see the README for the size of a minute of
// play.
struct RunRecording {
    static constexpr std::uint16_t format_version = 2;
    static constexpr int check_every = 60;
    // Frame times are kept in these units, and a recorded run is fed exactly
    // the time its file says.
    static constexpr double time_units_per_second = 60000.0;

    static std::uint32_t to_time_units(double seconds);
    static double to_seconds(std::uint32_t units) {
        return static_cast<double>(units) / time_units_per_second;
    }

    struct Frame {
        std::uint32_t time_units = 0;
        std::vector<InputEvent> events; // applied before the frame runs
        // Frames after this one with the same time and no events.
        std::uint64_t repeats = 0;
        bool operator==(const Frame&) const = default;
    };

    // A report of the ad service, at the drain of the report queue (see
    // MainThreadQueue::drains) where the game heard it.
    struct AdReport {
        enum class Kind : std::uint8_t {
            Initialized = 1,
            Loaded,
            FailedToLoad,
            Opening,
            FailedToShow,
            UserEarnedReward,
            Closed,
        };
        std::uint64_t drain = 0;
        std::uint32_t video = 0; // in the order the game made its videos
        Kind kind = Kind::Loaded;
        std::string message;
        AdReward reward;
        std::map<std::string, AdapterState, std::less<>> adapters; // Initialized
        bool operator==(const AdReport& other) const;
    };

    // The parts of a state digest, in file order.
    enum Part { Objects, Run, Random, Store, Clock, Cameras, PartCount };
    static const char* part_name(int part);
    using Digest = std::array<std::uint32_t, PartCount>;
    struct Check {
        std::uint64_t frame = 0; // frames run when it was taken
        Digest parts{};
        bool operator==(const Check&) const = default;
    };

    std::string game_version;
    std::uint32_t seed = 1;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> options;
    std::map<std::string, engine::Store::Value, std::less<>> store;

    std::vector<Frame> frames;
    std::vector<AdReport> ad_reports;
    std::vector<bool> network_answers;
    std::vector<Check> checks;

    std::uint64_t frame_count() const;
    // The digests a whole recording of so many frames holds.
    static std::uint64_t checks_for(std::uint64_t frames);

    // The file's bytes.
    std::string encode() const;
    // Why the bytes are not a recording this build can play (another format
    // version, a damaged or cut-off file), or the recording.
    struct Refusal {
        std::string reason;
    };
    static std::pair<std::optional<RunRecording>, Refusal> decode(std::string_view bytes);
};

} // namespace engine
