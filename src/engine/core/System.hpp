#pragma once

namespace engine {

class World;

// A part of the engine that takes its turn in the frame: physics after each
// fixed update, a renderer in the render phase, input at the frame's edges.
class System {
public:
    virtual ~System() = default;
    virtual void begin_frame(World&) {}
    virtual void fixed_step(World&) {}
    virtual void render(World&) {}
    virtual void end_frame(World&) {}
    // The scene's objects are about to be destroyed or a new scene was built.
    virtual void scene_loaded(World&) {}
};

} // namespace engine
