#pragma once

#include "engine/core/Component.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct CameraRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
};

// A perspective camera looking along its object's +z, +y up, +x right (a
// left-handed frame). Enabling and disabling the component switches it on and
// off; the renderer draws every enabled camera, lowest depth first, so the
// last one drawn is the one the player sees. Screen points are pixels from
// the bottom left, the same space as the canvas.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    float field_of_view = 60.0f; // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    int depth = 0;

    // x and y in pixels; z is the distance in front of the camera along its
    // view direction, so z <= 0 means the point is behind it and x, y are
    // then mirrored and not to be drawn.
    glm::vec3 world_to_screen(const glm::vec3& point, glm::vec2 screen_size) const;
    // At the size of the world's Screen (1280x720 without one).
    glm::vec3 world_to_screen(const glm::vec3& point) const;
    // The ray from the camera through a screen pixel.
    CameraRay screen_to_ray(glm::vec2 point, glm::vec2 screen_size) const;

    glm::mat4 view_matrix() const;
    // Clip space with depth from -1 (near) to 1 (far), as OpenGL wants it.
    glm::mat4 projection_matrix(float aspect) const;

    // The camera the player is looking through: the enabled, active camera
    // tagged "MainCamera", else the enabled camera drawn last.
    static Camera* main(const World& world);

    static void describe(TypeBuilder<Camera>& type);
};

} // namespace engine
