#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

// A local pose: what the renderer blends between two ticks.
struct LocalPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// A scene object: name, tag, layer, activation, a place in the transform
// hierarchy and a list of components. Owned by its world.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *world_; }
    Handle<GameObject> handle() { return Handle<GameObject>(weak_from_this()); }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    bool is_destroyed() const { return pending_destroy_; }
    // Whether this object and its children go on ticking while the world
    // is held (World::hold): the controls that watch a held run.
    void set_runs_while_held(bool runs) { runs_while_held_ = runs; }
    bool runs_while_held() const;

    // Transform hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* find_child(std::string_view name) const;
    GameObject& root();
    // Keeps the world pose unless told otherwise.
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    bool is_descendant_of(const GameObject& ancestor) const;

    const glm::vec3& local_position() const { return local_position_; }
    const glm::quat& local_rotation() const { return local_rotation_; }
    const glm::vec3& local_scale() const { return local_scale_; }
    void set_local_position(const glm::vec3& position) {
        note_pose_write();
        local_position_ = position;
    }
    void set_local_rotation(const glm::quat& rotation) {
        note_pose_write();
        local_rotation_ = rotation;
    }
    void set_local_scale(const glm::vec3& scale) {
        note_pose_write();
        local_scale_ = scale;
    }
    // Euler angles in degrees, applied about z, then x, then y.
    glm::vec3 local_euler_angles() const;
    void set_local_euler_angles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void set_position(const glm::vec3& position);
    glm::quat rotation() const;
    void set_rotation(const glm::quat& rotation);
    glm::vec3 euler_angles() const;
    void set_euler_angles(const glm::vec3& degrees);
    glm::vec3 lossy_scale() const;
    glm::mat4 local_to_world() const;
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 transform_point(const glm::vec3& local) const;
    glm::vec3 inverse_transform_point(const glm::vec3& world) const;
    void translate(const glm::vec3& offset) { set_position(position() + offset); }

    LocalPose local_pose() const { return {local_position_, local_rotation_, local_scale_}; }
    void set_local_pose(const LocalPose& pose);
    // The local pose it had when the last tick began; empty when it was made,
    // woken or moved under another parent since, so that it is never drawn
    // sliding in from somewhere it was not.
    std::optional<LocalPose> pose_at_tick_start() const;

    // Components.
    template <class T, class... Args> T& add_component(Args&&... args);
    template <class T> T* get_component() const;
    template <class T> std::vector<T*> get_components() const;
    // This object first, then its descendants depth first.
    template <class T> T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    // This object first, then its ancestors.
    template <class T> T* get_component_in_parent() const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    std::uint64_t id() const { return id_; }

private:
    friend class World;

    void attach(std::shared_ptr<Component> component);
    void refresh_active_in_hierarchy(bool parent_active);

    // The tick-start pose is kept lazily, so that a tick costs nothing for
    // the objects it leaves alone: the pose is saved when it is first written
    // in a tick, and whether the object took part when the tick began is
    // saved when that first changes.
    void note_pose_write() {
        if (pose_saved_tick_ != *ticks_) {
            pose_saved_tick_ = *ticks_;
            saved_pose_ = local_pose();
        }
    }
    bool takes_part() const { return active_in_hierarchy_ && !pending_destroy_; }
    void note_taking_part_change() {
        if (part_saved_tick_ != *ticks_) {
            part_saved_tick_ = *ticks_;
            took_part_at_tick_start_ = takes_part();
        }
    }

    World* world_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool pending_destroy_ = false;
    bool destroy_notified_ = false;
    bool keep_alive_ = false;
    bool runs_while_held_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    // Ticks begun in the world, and the tick in which each lazy note was made.
    const std::uint64_t* ticks_;
    std::uint64_t pose_saved_tick_ = ~std::uint64_t{0};
    std::uint64_t part_saved_tick_ = ~std::uint64_t{0};
    // Made, or moved under another parent, in this tick.
    std::uint64_t unsettled_tick_;
    bool took_part_at_tick_start_ = false;
    LocalPose saved_pose_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T, class... Args> T& GameObject::add_component(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& result = *component;
    attach(std::move(component));
    return result;
}

template <class T> T* GameObject::get_component() const {
    for (const auto& component : components_) {
        if (auto* match = dynamic_cast<T*>(component.get())) {
            return match;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::get_components() const {
    std::vector<T*> result;
    for (const auto& component : components_) {
        if (auto* match = dynamic_cast<T*>(component.get())) {
            result.push_back(match);
        }
    }
    return result;
}

template <class T> T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) {
        return nullptr;
    }
    if (auto* own = get_component<T>()) {
        return own;
    }
    for (const auto* child : children_) {
        if (auto* found = child->get_component_in_children<T>(include_inactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> result;
    if (!include_inactive && !active_in_hierarchy_) {
        return result;
    }
    for (auto* own : get_components<T>()) {
        result.push_back(own);
    }
    for (const auto* child : children_) {
        for (auto* found : child->get_components_in_children<T>(include_inactive)) {
            result.push_back(found);
        }
    }
    return result;
}

template <class T> T* GameObject::get_component_in_parent() const {
    for (const GameObject* object = this; object; object = object->parent_) {
        if (auto* found = object->get_component<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T> Handle<T> detail::reference_to(GameObject& object) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return object.handle();
    } else {
        T* found = object.get_component<T>();
        return found ? found->template handle_as<T>() : Handle<T>();
    }
}

} // namespace engine
