#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one source of random draws, so that a seed replays a run exactly.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : generator_(seed) {}

    void seed(std::uint32_t seed) { generator_.seed(seed); }
    // Uniform integer from low to high, both included.
    int range(int low, int high);
    // Uniform float from low to high.
    float range(float low, float high);
    // Uniform float from 0 to 1.
    float value() { return range(0.0f, 1.0f); }
    // A digest of the generator's whole state: two sources that will draw the
    // same numbers have the same one.
    std::uint64_t fingerprint() const;

private:
    std::mt19937 generator_;
};

} // namespace engine
