#pragma once

#include "engine/core/Handle.hpp"
#include "engine/input/InputEvent.hpp"

#include <functional>
#include <glm/vec2.hpp>
#include <map>

namespace engine {

class Canvas;
class World;

// Hands pointers (the mouse, fingers) to the canvases: a pointer going down
// goes to the topmost canvas that takes it, and that canvas keeps it until it
// comes up. The window's input and a played-back recording both go through
// here, so a recorded pointer reaches exactly what the player's did.
class PointerRouter {
public:
    enum class Phase { Down, Move, Up };

    void pointer(World& world, int id, glm::vec2 at, Phase phase);
    // Lets go of every pointer without clicks (focus lost).
    void cancel_all(World& world);
    // Plays a Pointer* or CancelPointers event; false for any other kind.
    bool apply(World& world, const InputEvent& event);

    // Sees each pointer event that reaches the canvases.
    using Observer = std::function<void(const InputEvent&)>;
    void set_observer(Observer observer) { observer_ = std::move(observer); }

private:
    std::map<int, Handle<Canvas>> owners_;
    Observer observer_;
};

} // namespace engine
