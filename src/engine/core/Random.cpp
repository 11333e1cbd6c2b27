#include "engine/core/Random.hpp"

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
    if (low == high) {
        return low;
    }
    return std::uniform_real_distribution<float>(low, high)(generator_);
}

} // namespace engine
