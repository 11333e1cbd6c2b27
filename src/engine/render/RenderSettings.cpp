/*
 * Turns a camera distance into a fog share from 0 to 1.
 */
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float RenderSettings::fog_amount(float distance) const {
    if (!fog || distance <= 0.0f) {
        return 0.0f;
    }
    if (fog_mode == FogMode::Exponential) {
        return 1.0f - std::exp(-fog_density * distance);
    }
    // An empty or reversed range becomes a hard edge instead of a division by zero.
    if (fog_end <= fog_start) {
        return distance >= fog_start ? 1.0f : 0.0f;
    }
    return std::clamp((distance - fog_start) / (fog_end - fog_start), 0.0f, 1.0f);
}

} // namespace engine
