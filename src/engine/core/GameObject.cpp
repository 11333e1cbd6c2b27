/*
 * Keeps an object's place in a tree of raw parent and child pointers, deriving world poses on
 * demand by walking up the parents instead of storing them. Each pose setter first notes the old
 * local pose, and each activity refresh first notes whether the object took part;
 * pose_at_tick_start reads both notes back. The notes are stamped with the world's tick counter,
 * so a new tick makes them stale without any clearing. Changes of activity and parent update the
 * whole subtree before the world is told that the object was activated or deactivated.
 */
#include "engine/core/GameObject.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {
namespace {

float wrap_degrees(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) {
        wrapped += 360.0f;
    }
    // Rounding can land exactly on 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

glm::quat quat_from_euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Inverse of quat_from_euler (rotation = Ry * Rx * Rz), as angles in [0, 360).
glm::vec3 euler_from_quat(const glm::quat& rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto r = [&m](int row, int column) { return m[column][row]; };
    const float sin_x = std::clamp(-r(1, 2), -1.0f, 1.0f);
    float x = std::asin(sin_x);
    float y = 0;
    float z = 0;
    // Near x = 90 or -90 degrees, y and z turn about the same axis and cannot be told apart. The
    // other branch leaves z at 0 and gives y the combined turn: x 90, y 50, z 20 reads back as x
    // 90, y 30, z 0.
    if (std::fabs(sin_x) < 0.99999f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {
        y = std::atan2(-r(2, 0), r(0, 0));
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)),
            wrap_degrees(glm::degrees(z))};
}

} // namespace

GameObject::GameObject(World& world, std::string name)
    : world_(&world), id_(0), name_(std::move(name)), ticks_(&world.ticks_begun_),
      unsettled_tick_(world.ticks_begun_) {}

// A note stamped with the current tick holds the value from before its first change; without one
// nothing has changed since the tick began, so the present value serves.
std::optional<LocalPose> GameObject::pose_at_tick_start() const {
    const std::uint64_t tick = *ticks_;
    if (tick == 0 || unsettled_tick_ == tick) {
        return std::nullopt;
    }
    const bool took_part = part_saved_tick_ == tick ? took_part_at_tick_start_ : takes_part();
    if (!took_part) {
        return std::nullopt;
    }
    return pose_saved_tick_ == tick ? saved_pose_ : local_pose();
}

GameObject::~GameObject() = default;

void GameObject::set_active(bool active) {
    if (active == active_self_) {
        return;
    }
    // Taken before the refresh overwrites it. Under an inactive parent both values are false, so
    // only active_self_ changes and the world hears of no activation.
    const bool was_active = active_in_hierarchy_;
    active_self_ = active;
    refresh_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    if (!was_active && active_in_hierarchy_) {
        world_->object_activated(*this);
    } else if (was_active && !active_in_hierarchy_) {
        world_->object_deactivated(*this);
    }
}

void GameObject::set_local_pose(const LocalPose& pose) {
    note_pose_write();
    local_position_ = pose.position;
    local_rotation_ = pose.rotation;
    local_scale_ = pose.scale;
}

void GameObject::refresh_active_in_hierarchy(bool parent_active) {
    const bool was_active = active_in_hierarchy_;
    // Must come before the assignment, or the note would record the new state as that of the
    // tick's start.
    note_taking_part_change();
    active_in_hierarchy_ = parent_active && active_self_;
    if (was_active != active_in_hierarchy_) {
        world_->activity_changed(*this);
    }
    for (auto* child : children_) {
        child->refresh_active_in_hierarchy(active_in_hierarchy_);
    }
}

GameObject* GameObject::find_child(std::string_view name) const {
    for (auto* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    // Direct children were all tried first, so a match among them wins over a deeper one under an
    // earlier sibling.
    for (auto* child : children_) {
        if (auto* found = child->find_child(name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject& GameObject::root() {
    GameObject* object = this;
    while (object->parent_) {
        object = object->parent_;
    }
    return *object;
}

bool GameObject::runs_while_held() const {
    for (const GameObject* object = this; object; object = object->parent_) {
        if (object->runs_while_held_) {
            return true;
        }
    }
    return false;
}

bool GameObject::is_descendant_of(const GameObject& ancestor) const {
    // Starts at the object itself, so it counts as its own descendant; set_parent relies on this
    // to refuse an object as its own parent.
    for (const GameObject* object = this; object; object = object->parent_) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_ || (parent && parent->is_descendant_of(*this))) {
        return;
    }
    // Read while the old parent is still linked, since both walk up through it.
    const glm::vec3 world_position = position();
    const glm::quat world_rotation = rotation();
    const bool was_active = active_in_hierarchy_;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    world_->note_structure_change();
    unsettled_tick_ = *ticks_;
    // Only position and rotation are restored. The local scale stays as it was, so the world scale
    // can change with the new parent.
    if (keep_world_pose) {
        set_position(world_position);
        set_rotation(world_rotation);
    }
    refresh_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    if (!was_active && active_in_hierarchy_) {
        world_->object_activated(*this);
    } else if (was_active && !active_in_hierarchy_) {
        world_->object_deactivated(*this);
    }
}

glm::vec3 GameObject::local_euler_angles() const {
    return euler_from_quat(local_rotation_);
}

void GameObject::set_local_euler_angles(const glm::vec3& degrees) {
    note_pose_write();
    local_rotation_ = quat_from_euler(degrees);
}

glm::mat4 GameObject::local_to_world() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) *
                      glm::mat4_cast(local_rotation_) * glm::scale(glm::mat4(1.0f), local_scale_);
    return parent_ ? parent_->local_to_world() * local : local;
}

glm::vec3 GameObject::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void GameObject::set_position(const glm::vec3& position) {
    note_pose_write();
    local_position_ = parent_ ? parent_->inverse_transform_point(position) : position;
}

glm::quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void GameObject::set_rotation(const glm::quat& rotation) {
    note_pose_write();
    // Takes the parent's turn off the left: under a parent turned 90 degrees about y, a wanted 120
    // is stored as 30.
    local_rotation_ = parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation;
}

glm::vec3 GameObject::euler_angles() const {
    return euler_from_quat(rotation());
}

void GameObject::set_euler_angles(const glm::vec3& degrees) {
    set_rotation(quat_from_euler(degrees));
}

glm::vec3 GameObject::lossy_scale() const {
    // Multiplies axis by axis and ignores rotations between the levels, so it is exact only while
    // the axes line up.
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 GameObject::transform_point(const glm::vec3& local) const {
    return glm::vec3(local_to_world() * glm::vec4(local, 1.0f));
}

glm::vec3 GameObject::inverse_transform_point(const glm::vec3& world) const {
    // Needs a non-zero scale on every axis up the chain, as the matrix has no inverse otherwise.
    return glm::vec3(glm::inverse(local_to_world()) * glm::vec4(world, 1.0f));
}

void GameObject::attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    // The reference is taken before the move empties the pointer. The slot is the index just
    // filled, so the first component gets 0.
    Component& attached = *component;
    components_.push_back(std::move(component));
    world_->register_component(attached, static_cast<std::uint32_t>(components_.size() - 1));
    world_->component_attached(attached);
}

} // namespace engine
