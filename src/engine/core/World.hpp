#pragma once

#include "engine/core/ClassValues.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentList.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/System.hpp"
#include "engine/core/Template.hpp"
#include "engine/core/TickClock.hpp"
#include "engine/core/Time.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

namespace detail {
std::size_t next_type_query_slot();
// A number per class asked for by type, the same in every world.
template <class T> std::size_t type_query_slot() {
    static const std::size_t slot = next_type_query_slot();
    return slot;
}
template <class T> bool component_is(const Component& component) {
    return dynamic_cast<const T*>(&component) != nullptr;
}
} // namespace detail

using SceneBuilder = std::function<void(World&)>;

// The engine instance: the live objects, the clock, the frame loop, timed
// routines, delayed calls, scenes and the services the components use.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Objects. Created active, at the end of scene order.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the (next) frame; the object's children go with it.
    void destroy(GameObject& object);
    void destroy(GameObject& object, double delay);
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    template <class T> std::vector<T*> find_components(bool include_inactive = false) const;
    template <class T> T* find_component(bool include_inactive = false) const;
    std::vector<Component*> find_components_by_type(std::string_view type_name) const;
    // Every live object, in scene order.
    std::vector<GameObject*> objects() const;
    // Survives scene loads (the whole tree of its root).
    void keep_alive(GameObject& object);

    // Templates and copies.
    GameObject& instantiate(const Template& what, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& what, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);

    // Scenes. A load asked for during a frame (or between frames) happens at
    // the end of the frame; open_scene loads at once and is for front ends only.
    void register_scene(std::string name, SceneBuilder builder);
    bool has_scene(std::string_view name) const;
    std::vector<std::string> scene_names() const;
    bool load_scene(std::string_view name);
    bool open_scene(std::string_view name);
    void reload_scene() { load_scene(active_scene_); }
    const std::string& active_scene() const { return active_scene_; }

    // A displayed frame of the given real duration: the 60 Hz ticks it owes
    // (see TickClock), then its drawing pass. The front ends' frame. Returns
    // the ticks run.
    int run_frame(double real_frame_time);
    // A displayed frame that holds exactly one tick of the given real
    // duration: for tests that want a tick of their own length.
    void step(double real_frame_time);
    const TickClock& tick_clock() const { return tick_clock_; }
    const Time& time() const { return time_; }
    void set_time_scale(float scale);
    Random& random() { return random_; }

    // Holds the run still: until the hold is released, only components of
    // objects that run while held tick; for the rest no game time passes
    // (no fixed steps, contacts, routines or delayed calls, and real-time
    // waits are put back by the time held). A hold starts at once; its
    // release takes effect when the tick order next reaches the point where
    // the hold began, so the run goes on as if the held ticks had not been.
    void hold();
    void release_hold();
    bool held() const { return held_; }
    // The components' class-wide values of this world; they go back to their
    // first values at each scene load or only with a new world (ResetAt).
    ClassValues& class_values() { return class_values_; }

    // Systems take their turn in the frame (physics, rendering, input).
    void add_system(std::shared_ptr<System> system);
    template <class T> T* system() const;

    // Services by type: the store, analytics, the ad service and so on.
    template <class T> void set_service(std::shared_ptr<T> service) {
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T> T* service() const {
        auto found = services_.find(std::type_index(typeid(T)));
        return found == services_.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    // Moves whenever the set of components that take part may have changed:
    // an object made, destroyed, activated, deactivated or moved under another
    // parent, a component added, enabled or disabled. A system that keeps its
    // own list of components builds it again when this has moved.
    std::uint64_t structure_changes() const { return structure_changes_; }

private:
    friend class Component;
    friend class GameObject;

    struct RoutineEntry {
        Handle<Component> owner;
        Routine::Handle coroutine;
        Wait wait;
        double until = 0;
        std::uint64_t frame = 0;
        bool cancelled = false;
    };
    struct InvokeEntry {
        Handle<Component> owner;
        std::string method;
        double next = 0;
        double interval = 0;
        bool repeating = false;
    };
    struct DelayedDestroy {
        Handle<GameObject> object;
        double at = 0;
    };

    // The frame's hook lists: components that are created, enabled and on an
    // active object, those not started yet, and those with each per-frame
    // hook (the drawing hook's only once started).
    enum HookList : std::uint8_t {
        starts_list,
        fixed_update_list,
        update_list,
        late_update_list,
        gui_list,
        hook_list_count
    };
    // Every component of one C++ class, live or not, in stable order.
    struct ComponentClass {
        const std::type_info* type = nullptr;
        ComponentList components;
    };
    // Which classes answer a look-up by one type; classes met while empty are
    // asked again once they have a component.
    struct TypeQuery {
        std::vector<std::int8_t> answers;
        std::vector<std::uint32_t> matching;
        std::uint64_t classes_seen = ~std::uint64_t{0};
    };

    static ComponentKey key_of(const Component& component);
    void register_component(Component& component, std::uint32_t slot);
    void unregister_component(Component& component);
    void relist(Component& component);
    void component_changed(Component& component);
    void activity_changed(GameObject& object);
    void note_structure_change() { ++structure_changes_; }
    const std::vector<std::uint32_t>& classes_matching(std::size_t slot,
                                                       bool (*is_a)(const Component&)) const;
    void component_attached(Component& component);
    void object_activated(GameObject& object);
    void object_deactivated(GameObject& object);
    void create_components(GameObject& object);
    void create_components_in_tree(GameObject& object);
    void ensure_started(Component& component);
    void start_pending();
    void run_hook(HookList list, void (Component::*hook)());
    void run_drawing_hook();
    void run_invokes();
    void run_routines(bool end_of_frame);
    void schedule(RoutineEntry& entry);
    void start_routine(Component& owner, Routine routine);
    void stop_routines(const GameObject& subtree);
    void stop_routines(const Component& owner);
    void invoke(Component& owner, std::string_view method, double delay, double interval,
                bool repeating);
    void cancel_invoke(const Component& owner, std::string_view method);
    bool is_invoking(const Component& owner, std::string_view method) const;
    void destroy_pending();
    void mark_for_destroy(GameObject& object);
    void perform_scene_load(const std::string& name);
    void begin_batch();
    void end_batch();
    struct CopyMap;
    GameObject& copy_object(const GameObject& original, GameObject* parent);
    GameObject& copy_tree(const GameObject& original, GameObject* parent, CopyMap& copies);
    void advance_clock(double real_tick_time);
    void tick(double real_tick_time);
    void draw_pass(double real_frame_time);
    void finish_tick();
    void begin_tick_poses();
    // The places of a tick in its order, for where a hold began.
    enum class TickPhase : std::uint8_t {
        clock,
        systems,
        starts,
        fixed_steps,
        late_starts,
        update,
        invokes,
        routines,
        late_update,
        drawing
    };
    struct TickPoint {
        TickPhase phase = TickPhase::clock;
        bool after_component = false;
        ComponentKey component{};
    };
    void enter_phase(TickPhase phase);
    bool holds(const Component& component);
    bool holds_owner(const Handle<Component>& owner);
    void end_hold();

    // First, so that it is made before and outlives every object.
    ClassValues class_values_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::uint64_t next_object_id_ = 1;
    std::array<ComponentList, hook_list_count> hook_lists_;
    std::vector<ComponentClass> classes_;
    std::unordered_map<std::type_index, std::uint32_t> class_numbers_;
    // Counts classes added and class lists that stopped being empty.
    std::uint64_t classes_changes_ = 0;
    mutable std::vector<TypeQuery> type_queries_;
    std::uint64_t structure_changes_ = 0;
    std::uint64_t ticks_begun_ = 0;
    bool destroys_pending_ = false;
    int walk_depth_ = 0;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<DelayedDestroy> delayed_destroys_;
    std::vector<std::shared_ptr<System>> systems_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string active_scene_;
    std::string requested_scene_;
    bool scene_requested_ = false;
    int batch_depth_ = 0;
    std::vector<Handle<GameObject>> batch_objects_;
    double fixed_time_owed_ = 0;
    double scaled_frame_time_ = 0;
    TickClock tick_clock_;
    Time time_;
    Random random_;
    bool held_ = false;
    bool release_pending_ = false;
    bool release_next_tick_ = false;
    TickPoint hold_point_;
    TickPoint now_;
    double held_real_time_ = 0;
    float held_delta_time_ = 0;
};

template <class T> std::vector<T*> World::find_components(bool include_inactive) const {
    auto wanted = [include_inactive](const Component& component) {
        const GameObject& object = *component.owner_;
        return !object.pending_destroy_ && (include_inactive || object.active_in_hierarchy_);
    };
    auto as_t = [](Component* component) {
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(component);
        } else {
            return dynamic_cast<T*>(component);
        }
    };
    std::vector<ComponentList::Entry> found;
    std::size_t classes_found = 0;
    for (std::uint32_t number :
         classes_matching(detail::type_query_slot<T>(), &detail::component_is<T>)) {
        const auto& entries = classes_[number].components.entries();
        const std::size_t before = found.size();
        for (const auto& entry : entries) {
            if (wanted(*entry.component)) {
                found.push_back(entry);
            }
        }
        classes_found += found.size() > before ? 1 : 0;
    }
    if (classes_found > 1) {
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.key < b.key; });
    }
    std::vector<T*> result;
    result.reserve(found.size());
    for (const auto& entry : found) {
        result.push_back(as_t(entry.component));
    }
    return result;
}

template <class T> T* World::find_component(bool include_inactive) const {
    const ComponentList::Entry* first = nullptr;
    for (std::uint32_t number :
         classes_matching(detail::type_query_slot<T>(), &detail::component_is<T>)) {
        for (const auto& entry : classes_[number].components.entries()) {
            if (first && first->key < entry.key) {
                break;
            }
            const GameObject& object = *entry.component->owner_;
            if (!object.pending_destroy_ && (include_inactive || object.active_in_hierarchy_)) {
                first = &entry;
                break;
            }
        }
    }
    if (!first) {
        return nullptr;
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(first->component);
    } else {
        return dynamic_cast<T*>(first->component);
    }
}

template <class T> T* World::system() const {
    for (const auto& system : systems_) {
        if (auto* match = dynamic_cast<T*>(system.get())) {
            return match;
        }
    }
    return nullptr;
}

} // namespace engine
