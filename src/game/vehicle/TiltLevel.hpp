#pragma once

#include <glm/vec3.hpp>
#include <optional>

namespace engine {
class Store;
} // namespace engine

namespace game {

// How the player holds the phone when driving straight: the sideways reading
// (in g) that steers nowhere, kept in the store. Until the player sets it the
// neutral is the phone held flat.
class TiltLevel {
public:
    static constexpr const char* key = "tilt_level";
    // Further over than this is no way to hold a phone to drive straight.
    static constexpr float widest = 0.5f;

    // The stored level; a damaged one (not a number, beyond `widest`) reads as flat.
    static float read(const engine::Store& store);
    // Takes the reading as the new level; false (nothing stored) for a
    // reading no phone held to drive straight gives.
    static bool set_from(engine::Store& store, glm::vec3 reading);
};

} // namespace game
