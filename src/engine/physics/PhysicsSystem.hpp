#pragma once

#include "engine/core/System.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>

namespace engine {

class Collider;
class GameObject;
class World;

enum class TriggerHits { hit, ignore };

// The nearest collider a ray met. The pointers are good until the end of the
// frame (destruction is deferred); keep a Handle to hold on to them longer.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Contacts and ray casts of the world's colliders, and the vehicle model of
// its VehicleBody objects, on Bullet.
//
// Each fixed step, after on_fixed_update:
//  1. every collider that takes part is placed at its object's world pose;
//     one that stopped taking part (disabled, inactive, destroyed) leaves
//     quietly: its pairs end with no exit;
//  2. vehicles advance one step and their objects follow their chassis;
//  3. this step's overlapping pairs are compared with the last step's: pairs
//     that ended give trigger exits, then new pairs give trigger enters (when
//     either side is a trigger) or collision enters (two solid sides).
// Events go out in the scene order of the pairs' colliders; each side hears of
// the other collider. A hook that destroys or deactivates objects does not stop
// the events already due to the others, but an inactive receiver gets none.
class PhysicsSystem : public System {
public:
    static constexpr std::uint32_t all_layers = 0xffffffffu;

    explicit PhysicsSystem(World& world);
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    ~PhysicsSystem() override;

    // Creates the system and registers it with the world as a system and a service.
    static PhysicsSystem& install(World& world);

    void fixed_step(World& world) override;

    // The nearest collider along the ray whose object's layer is in the mask.
    // Uses the colliders where their objects are now, not where the last step
    // left them. Rays starting inside a box do not hit that box.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float max_distance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layer_mask = all_layers,
                                      TriggerHits triggers = TriggerHits::hit);

    void set_gravity(const glm::vec3& gravity);
    glm::vec3 gravity() const;

    // Colliders and vehicles currently in the simulation.
    std::size_t collider_count() const;
    std::size_t vehicle_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
