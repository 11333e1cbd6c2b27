#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace engine {

class GameObject;

// A builder of an object tree together with its own pose. Instantiating it
// builds a fresh tree; the builder fills in the root it is given.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    explicit operator bool() const { return static_cast<bool>(build); }
};

} // namespace engine
