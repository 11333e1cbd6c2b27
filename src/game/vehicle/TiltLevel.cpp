/*
 * Reads and writes the neutral tilt through one range check, so that a bad number is refused on
 * its way into the store and ignored on its way out.
 */
#include "game/vehicle/TiltLevel.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Store.hpp"

#include <cmath>

namespace game {
namespace {

// Both ends count: 0.5 and -0.5 pass, 0.51 does not.
bool usable(float level) {
    return std::isfinite(level) && std::abs(level) <= TiltLevel::widest;
}

} // namespace

float TiltLevel::read(const engine::Store& store) {
    if (!store.has_key(key)) {
        return 0.0f;
    }
    const float level = store.get_float(key);
    return usable(level) ? level : 0.0f;
}

bool TiltLevel::set_from(engine::Store& store, glm::vec3 reading) {
    if (!usable(reading.x)) {
        engine::log_warning("a tilt of {} g sideways is no level to drive by; the level stays",
                            reading.x);
        return false;
    }
    store.set_float(key, reading.x);
    return true;
}

} // namespace game
