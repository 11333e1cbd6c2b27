/*
 * Draws uniform numbers from one generator and digests its state. Each draw may advance that
 * generator, so replaying a run needs the same calls in the same order as well as the same seed.
 */
#include "engine/core/Random.hpp"

#include <sstream>
#include <utility>

namespace engine {

int Random::range(int low, int high) {
    if (high < low) {
        std::swap(low, high);
    }
    return std::uniform_int_distribution<int>(low, high)(generator_);
}

float Random::range(float low, float high) {
    if (high < low) {
        std::swap(low, high);
    }
    // Equal bounds return without touching the generator, so such a call uses up no draw.
    if (low == high) {
        return low;
    }
    return std::uniform_real_distribution<float>(low, high)(generator_);
}

std::uint64_t Random::fingerprint() const {
    std::ostringstream state;
    state << generator_;
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : state.str()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

} // namespace engine
