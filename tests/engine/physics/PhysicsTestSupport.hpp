/*
 * Gives physics tests a ready world whose boxes write their contacts into one shared log. box()
 * attaches a recorder pointing at that log, step() runs frames until a counter component has seen
 * enough fixed steps, and take_log() hands over what was written since the last call.
 */
#pragma once

#include "engine/core/World.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsSystem.hpp"

#include <functional>
#include <string>
#include <vector>

namespace engine::test {

// Writes "<receiver> <hook> <other collider's object>" for every contact hook.
class ContactRecorder : public Component {
    ENGINE_COMPONENT(ContactRecorder)

public:
    // The log is borrowed and must outlive the recorder's last contact. Null is accepted here, but
    // note() writes without a check.
    explicit ContactRecorder(std::vector<std::string>* log = nullptr) : log_(log) {}

    // Runs after the entry is written, to act from inside a hook.
    std::function<void(Collider&)> on_enter;

    void on_trigger_enter(Collider& other) override { note("trigger_enter", other); }
    void on_trigger_exit(Collider& other) override { note("trigger_exit", other); }
    void on_collision_enter(Collider& other) override { note("collision_enter", other); }

private:
    void note(const char* hook, Collider& other) {
        log_->push_back(game_object().name() + " " + hook + " " + other.game_object().name());
        // Exits do not call on_enter; both kinds of enter do.
        if (on_enter && std::string(hook) != "trigger_exit") {
            on_enter(other);
        }
    }

    std::vector<std::string>* log_;
};

class FixedStepCounter : public Component {
    ENGINE_COMPONENT(FixedStepCounter)

public:
    explicit FixedStepCounter(int* count = nullptr) : count_(count) {}
    void on_fixed_update() override { ++*count_; }

private:
    int* count_;
};

class PhysicsWorld {
public:
    PhysicsWorld() : physics(PhysicsSystem::install(world)) {
        world.create_object("clock").add_component<FixedStepCounter>(&fixed_steps);
    }

    // Runs 60 Hz frames until the given number of fixed steps has passed.
    void step(int count = 1) {
        // Frames and fixed steps need not match one to one, so the loop counts fixed steps. Game
        // time has to be running, or it would not end.
        const int target = fixed_steps + count;
        while (fixed_steps < target) {
            world.step(1.0 / 60.0);
        }
    }

    GameObject& box(const std::string& name, const glm::vec3& position, bool trigger = false,
                    const glm::vec3& size = glm::vec3(1.0f), GameObject* parent = nullptr) {
        GameObject& object = world.create_object(name, parent);
        // Sets the world position, so a box under a parent still lands where the test says.
        object.set_position(position);
        object.add_component<BoxCollider>(size, glm::vec3(0.0f), trigger);
        object.add_component<ContactRecorder>(&log);
        return object;
    }

    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    // Must stay ahead of physics, which is initialised from it.
    World world;
    PhysicsSystem& physics;
    std::vector<std::string> log;
    int fixed_steps = 0;
};

} // namespace engine::test
