/*
 * Maps points between the world and the screen, builds the view and projection matrices, and picks
 * the camera to look through. The mappings and the matrices share the object's position and
 * rotation and the vertical field of view; a change to one must be made in the other, or picked
 * points part from the drawn picture.
 */
#include "engine/render/Camera.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Screen.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace engine {

namespace {

constexpr float min_depth = 1e-6f;

// Scale from slope to half the screen height: 90 degrees give 1, and 60 give about 1.73.
float focal(float field_of_view) {
    return 1.0f / std::tan(glm::radians(field_of_view) * 0.5f);
}

} // namespace

glm::vec3 Camera::world_to_screen(const glm::vec3& point, glm::vec2 screen_size) const {
    const GameObject& object = game_object();
    // Into camera space: move first, then undo the rotation. The object's scale plays no part.
    const glm::vec3 local = glm::inverse(object.rotation()) * (point - object.position());
    const float aspect = screen_size.y > 0.0f ? screen_size.x / screen_size.y : 1.0f;
    const float f = focal(field_of_view);
    // Dividing by |z| would hide that the point is behind; keep the sign and
    // only keep the division finite.
    const float z = std::abs(local.z) < min_depth ? std::copysign(min_depth, local.z) : local.z;
    const float ndc_x = local.x * f / aspect / z;
    const float ndc_y = local.y * f / z;
    // Maps -1..1 to 0..size, so a point straight ahead lands in the centre. The depth is returned
    // unclamped.
    return {(ndc_x + 1.0f) * 0.5f * screen_size.x, (ndc_y + 1.0f) * 0.5f * screen_size.y, local.z};
}

glm::vec3 Camera::world_to_screen(const glm::vec3& point) const {
    const auto* screen = world().service<Screen>();
    return world_to_screen(point, screen ? screen->size() : Screen::default_size);
}

CameraRay Camera::screen_to_ray(glm::vec2 point, glm::vec2 screen_size) const {
    const GameObject& object = game_object();
    const float aspect = screen_size.y > 0.0f ? screen_size.x / screen_size.y : 1.0f;
    const float f = focal(field_of_view);
    // A screen without width or height aims through the centre instead of dividing by zero.
    const float ndc_x = screen_size.x > 0.0f ? point.x / screen_size.x * 2.0f - 1.0f : 0.0f;
    const float ndc_y = screen_size.y > 0.0f ? point.y / screen_size.y * 2.0f - 1.0f : 0.0f;
    // Reverses world_to_screen at a depth of 1.
    const glm::vec3 local(ndc_x * aspect / f, ndc_y / f, 1.0f);
    return {object.position(), glm::normalize(object.rotation() * local)};
}

glm::mat4 Camera::view_matrix() const {
    const GameObject& object = game_object();
    const glm::vec3 eye = object.position();
    return glm::lookAtLH(eye, eye + object.forward(), object.up());
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect, near_clip, far_clip);
}

Camera* Camera::main(const World& world) {
    Camera* last = nullptr;
    for (auto* camera : world.find_components<Camera>()) {
        if (!camera->enabled()) {
            continue;
        }
        if (camera->game_object().compare_tag("MainCamera")) {
            return camera;
        }
        // With equal depths the later camera wins, hence >= and not >.
        if (!last || camera->depth >= last->depth) {
            last = camera;
        }
    }
    return last;
}

void Camera::describe(TypeBuilder<Camera>& type) {
    type.field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("depth", &Camera::depth);
}

} // namespace engine
