/*
 * Makes a primitive shape as a child object placed in its parent's local space, handing the size
 * to the mesh instead of scaling the object.
 */
#include "game/scenes/SceneKit.hpp"

namespace game::kit {

engine::GameObject& shape(engine::GameObject& parent, std::string name, engine::MeshShape kind,
                          glm::vec3 position, glm::vec3 size, Colour colour, bool emissive) {
    auto& object = parent.world().create_object(std::move(name), &parent);
    object.set_local_position(position);
    auto& mesh = object.add_component<engine::MeshRenderer>(kind, size, colour);
    mesh.emissive = emissive;
    return object;
}

} // namespace game::kit
