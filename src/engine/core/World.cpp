/*
 * Runs a world of game objects: it owns them, keeps their components sorted into class lists and
 * hook lists, and drives the ordered tick and the drawing pass. Real time comes in through
 * run_frame or step, advance_clock turns it into game time, and the hook lists decide which
 * components are called. Destruction is put off: objects are marked first and removed by
 * destroy_pending at the end of a tick, after drawing or during a scene load. Creation inside a
 * batch likewise waits for the outermost end_batch. The current place in the tick, kept in now_,
 * lets a hold stop the rules midway and resume them at the same point.
 */
#include "engine/core/World.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace engine {

namespace detail {
namespace {
// Points at the copy in progress only while copy_tree runs one component's clone(), and is null
// otherwise. Each thread has its own, so a copy on one thread is not seen by another.
thread_local CloneContext* clone_context = nullptr;
}
CloneContext* active_clone_context() {
    return clone_context;
}
// The number is an index into type_queries_ (see classes_matching), so a caller takes one per kind
// of query and keeps it; asking anew for each query would grow that table without end.
std::size_t next_type_query_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
} // namespace detail

namespace {
// Sixteen steps of 0.02 s cover 0.32 s. The longest tick at scale 1, a third of a second,
// therefore runs 16 steps and leaves about 0.013 s owed; larger time scales reach the cap and lose
// the rest.
constexpr int max_fixed_steps_per_frame = 16;
constexpr int max_invoke_catch_up = 16;
// Slack for sums of many small times: a moment that rounding leaves a hair short of its due time
// still counts as due, instead of slipping a whole tick.
constexpr double time_epsilon = 1e-9;
constexpr float smoothing = 0.2f;
} // namespace

World::World() = default;

// All objects are marked before the first on_destroy, so lookups made from those hooks find none
// of them, yet all still exist while the hooks run. Coroutine frames go next, and the lists that
// refer to components are emptied before the objects themselves are released.
World::~World() {
    ClassValues::Scope values_scope(class_values_);
    for (auto& object : objects_) {
        object->pending_destroy_ = true;
    }
    for (auto& object : objects_) {
        for (auto& component : object->components_) {
            if (component->created_) {
                component->on_destroy();
            }
        }
    }
    for (auto& entry : routines_) {
        entry.coroutine.destroy();
    }
    routines_.clear();
    for (auto& list : hook_lists_) {
        list.clear();
    }
    classes_.clear();
    objects_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& World::create_object(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    // Ids rise in the order of creation and objects_ is appended to in the same order. The hook
    // walks rely on this: an id at or above the next one noted at their start belongs to an object
    // made during the walk.
    object->id_ = next_object_id_++;
    GameObject& created = *object;
    objects_.push_back(std::move(object));
    if (parent) {
        created.parent_ = parent;
        parent->children_.push_back(&created);
        created.active_in_hierarchy_ = parent->active_in_hierarchy_;
    }
    if (batch_depth_ > 0) {
        batch_objects_.push_back(created.handle());
    }
    note_structure_change();
    return created;
}

// Marks the whole subtree but removes nothing, so pointers held by running hooks stay good until
// destroy_pending. The lookups by name, tag and type skip a marked object from here on.
void World::mark_for_destroy(GameObject& object) {
    object.note_taking_part_change();
    object.pending_destroy_ = true;
    destroys_pending_ = true;
    note_structure_change();
    for (auto* child : object.children_) {
        mark_for_destroy(*child);
    }
}

void World::destroy(GameObject& object) {
    mark_for_destroy(object);
}

// The delay counts in game time, so a hold or a time scale of zero puts the destroy off. With 2 s
// asked at time 10, the first destroy_pending at time 12 or later marks the object. The handle
// lets the object go earlier by other means; the entry is then dropped.
void World::destroy(GameObject& object, double delay) {
    if (delay <= 0) {
        destroy(object);
        return;
    }
    delayed_destroys_.push_back({object.handle(), time_.time + delay});
}

GameObject* World::find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->active_in_hierarchy_ && !object->pending_destroy_ && object->name_ == name) {
            return object.get();
        }
    }
    return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (object->active_in_hierarchy_ && !object->pending_destroy_ && object->tag_ == tag) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects_) {
        if (object->active_in_hierarchy_ && !object->pending_destroy_ && object->tag_ == tag) {
            found.push_back(object.get());
        }
    }
    return found;
}

// Matches the described class name exactly, so a subclass with a description of its own is not
// found under its base's name. Components of active objects come first, then those of inactive
// ones, both in scene order.
std::vector<Component*> World::find_components_by_type(std::string_view type_name) const {
    std::vector<Component*> active;
    std::vector<Component*> inactive;
    for (const auto& object : objects_) {
        if (object->pending_destroy_) {
            continue;
        }
        for (const auto& component : object->components_) {
            if (component->type().name() == type_name) {
                (object->active_in_hierarchy_ ? active : inactive).push_back(component.get());
            }
        }
    }
    active.insert(active.end(), inactive.begin(), inactive.end());
    return active;
}

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> live;
    live.reserve(objects_.size());
    for (const auto& object : objects_) {
        if (!object->pending_destroy_) {
            live.push_back(object.get());
        }
    }
    return live;
}

// The flag goes on the root because perform_scene_load looks only there; keeping one child
// therefore keeps its whole tree.
void World::keep_alive(GameObject& object) {
    object.root().keep_alive_ = true;
}

// ---------------------------------------------------------------- hook lists

ComponentKey World::key_of(const Component& component) {
    // Object first, then place on the object, which is the order hooks run in: slot 1 of object 3
    // comes before slot 0 of object 4. The owner and slot must be set before the key is asked for
    // and stay unchanged while the component is listed.
    return {component.owner_->id_, component.slot_};
}

void World::register_component(Component& component, std::uint32_t slot) {
    component.slot_ = slot;
    const TypeInfo& type = component.type();
    const std::type_info& actual = typeid(component);
    // A subclass using its base's description could override a hook the description does not
    // mention and never be called. Listing it for all hooks costs some empty calls at worst.
    component.frame_hooks_ = type.described_class() && *type.described_class() == actual
                                 ? type.frame_hooks()
                                 : frame_hook::all;
    // A new class takes the next free place in classes_ as its number. Places are not given back
    // when a class runs out of components, so class_index_ and the cached query answers stay
    // valid.
    auto [found, added] = class_numbers_.try_emplace(std::type_index(actual),
                                                     static_cast<std::uint32_t>(classes_.size()));
    if (added) {
        classes_.push_back({&actual, {}});
    }
    component.class_index_ = found->second;
    ComponentList& same_class = classes_[component.class_index_].components;
    // Only a class going from no components to one can change what classes_matching finds, since a
    // class is tested through a sample component. Further components of the same class leave the
    // cached answers standing.
    if (same_class.empty()) {
        ++classes_changes_;
    }
    same_class.insert(key_of(component), component);
    note_structure_change();
}

void World::unregister_component(Component& component) {
    // Must run while the component still has its owner and slot, since both make up the key.
    // destroy_pending therefore unregisters before it clears an object's components.
    classes_[component.class_index_].components.erase(key_of(component));
    const ComponentKey key = key_of(component);
    for (std::uint8_t list = 0; list < hook_list_count; ++list) {
        if (component.listed_ & (1u << list)) {
            hook_lists_[list].erase(key);
        }
    }
    component.listed_ = 0;
}

// Puts the component on the hook lists its state asks for and takes it off
// the others.
void World::relist(Component& component) {
    std::uint8_t wanted = 0;
    // Builds one bit per hook list. A component that is created, enabled and active but not
    // started goes on the starts list and on the lists of its tick hooks; once started it leaves
    // the former and may join the drawing list. In any other state it belongs on no list.
    if (component.created_ && component.enabled_ && component.owner_->active_in_hierarchy_) {
        const std::uint8_t hooks = component.frame_hooks_;
        wanted |= component.started_ ? 0 : 1u << starts_list;
        wanted |= hooks & frame_hook::fixed_update ? 1u << fixed_update_list : 0;
        wanted |= hooks & frame_hook::update ? 1u << update_list : 0;
        wanted |= hooks & frame_hook::late_update ? 1u << late_update_list : 0;
        wanted |= component.started_ && (hooks & frame_hook::gui) ? 1u << gui_list : 0;
    }
    // Leaves just the bits that differ. A component listed for starts and update that now wants
    // update alone is erased from the starts list, and its update entry is not touched.
    const std::uint8_t changed = wanted ^ component.listed_;
    if (changed == 0) {
        return;
    }
    const ComponentKey key = key_of(component);
    for (std::uint8_t list = 0; list < hook_list_count; ++list) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << list);
        if (!(changed & bit)) {
            continue;
        }
        if (wanted & bit) {
            hook_lists_[list].insert(key, component);
        } else {
            hook_lists_[list].erase(key);
        }
    }
    component.listed_ = wanted;
}

void World::component_changed(Component& component) {
    relist(component);
    note_structure_change();
}

void World::activity_changed(GameObject& object) {
    for (auto& component : object.components_) {
        relist(*component);
    }
    note_structure_change();
}

// Finds the numbers of the classes that is_a accepts, asking once per class and remembering the
// answer under the slot. A slot must always come with the same is_a, or it would return another
// query's answers.
const std::vector<std::uint32_t>& World::classes_matching(std::size_t slot,
                                                          bool (*is_a)(const Component&)) const {
    if (type_queries_.size() <= slot) {
        type_queries_.resize(slot + 1);
    }
    TypeQuery& query = type_queries_[slot];
    if (query.classes_seen == classes_changes_) {
        return query.matching;
    }
    query.classes_seen = classes_changes_;
    query.answers.resize(classes_.size(), -1);
    query.matching.clear();
    for (std::size_t number = 0; number < classes_.size(); ++number) {
        const auto& entries = classes_[number].components.entries();
        // One component speaks for its class, as all in the list share the same C++ type. With
        // none to ask, the answer stays at -1 and is sought again after the class gains a
        // component; a known answer outlives the last component.
        if (query.answers[number] < 0 && !entries.empty()) {
            query.answers[number] = is_a(*entries.front().component) ? 1 : 0;
        }
        if (query.answers[number] == 1) {
            query.matching.push_back(static_cast<std::uint32_t>(number));
        }
    }
    return query.matching;
}

// ---------------------------------------------------------------- lifecycle

void World::component_attached(Component& component) {
    ClassValues::Scope values_scope(class_values_);
    GameObject& object = component.game_object();
    // In a batch only the object is noted, so on_create waits until the whole tree has been built.
    // Outside one, on_create runs before this returns, provided the object is active.
    if (batch_depth_ > 0) {
        batch_objects_.push_back(object.handle());
        return;
    }
    if (object.active_in_hierarchy_ && !component.created_) {
        component.created_ = true;
        relist(component);
        component.on_create();
    }
}

void World::object_activated(GameObject& object) {
    ClassValues::Scope values_scope(class_values_);
    if (batch_depth_ > 0) {
        batch_objects_.push_back(object.handle());
        // The children are queued one by one because end_batch creates the components of each
        // noted object without going down its tree.
        for (auto* child : object.children_) {
            object_activated(*child);
        }
        return;
    }
    create_components_in_tree(object);
}

void World::object_deactivated(GameObject& object) {
    stop_routines(object);
}

void World::create_components(GameObject& object) {
    // on_create may add components here, or deactivate or destroy the object. Hence the index
    // instead of iterators, the fresh check on each round, and the shared pointer that holds the
    // component during its own call. created_ is set before the call so that coming back here
    // cannot create it twice.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.active_in_hierarchy_ || object.pending_destroy_) {
            return;
        }
        auto component = object.components_[i];
        if (!component->created_) {
            component->created_ = true;
            relist(*component);
            component->on_create();
        }
    }
}

void World::create_components_in_tree(GameObject& object) {
    create_components(object);
    // Copied because an on_create further down may add or remove children of this object during
    // the loop.
    auto children = object.children_;
    for (auto* child : children) {
        create_components_in_tree(*child);
    }
}

// Batches nest: an instantiate inside a scene builder only raises the depth, and the creation
// hooks run when the outermost batch ends.
void World::begin_batch() {
    ++batch_depth_;
}

void World::end_batch() {
    ClassValues::Scope values_scope(class_values_);
    if (--batch_depth_ > 0) {
        return;
    }
    // The list is taken over first, so an on_create that opens a batch of its own starts with an
    // empty one. An object may be noted more than once; created_ makes the later turns do nothing,
    // and a handle whose object has gone is passed over.
    auto created = std::move(batch_objects_);
    batch_objects_.clear();
    for (auto& handle : created) {
        if (auto* object = handle.get()) {
            create_components(*object);
        }
    }
}

void World::ensure_started(Component& component) {
    if (!component.started_ && component.created_ && component.enabled_ &&
        component.owner_->active_in_hierarchy_) {
        // Set before on_start, so a nested call finds the component started and does not start it
        // again. The relisting takes it off the starts list and lets it draw.
        component.started_ = true;
        relist(component);
        component.on_start();
    }
}

void World::start_pending() {
    run_hook(starts_list, nullptr);
}

namespace {

// Picks the smaller key of two list heads, where null means that list is used up. Equal keys mean
// the same component stands on both lists, and either entry will do.
const ComponentList::Entry* earlier(const ComponentList::Entry* a, const ComponentList::Entry* b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return b->key < a->key ? b : a;
}

} // namespace

// Meets, in stable order, each component due to start and each with the
// hook, starting it before its hook when it has not started yet. Objects
// made during the walk wait for the next one. Only list entries are visited,
// so a walk costs what it runs.
void World::run_hook(HookList list, void (Component::*hook)()) {
    // While this is above zero, open_scene puts its load off, so the objects being walked are not
    // removed under the walk.
    ++walk_depth_;
    const std::uint64_t newest = next_object_id_;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << list);
    const ComponentList& starts = hook_lists_[starts_list];
    const ComponentList* hooked = list == starts_list ? nullptr : &hook_lists_[list];
    ComponentList::Cursor start_place;
    ComponentList::Cursor hook_place;
    ComponentKey last{};
    // Looks up the next key after the last one each time, so hooks may add and remove entries
    // freely. With object 5 due to start and objects 3 and 5 due to update, it updates 3, then
    // starts and updates 5 in a single visit. A component added to an older object is still met if
    // its key lies ahead.
    for (;;) {
        const ComponentList::Entry* next =
            earlier(starts.first_after(last, start_place),
                    hooked ? hooked->first_after(last, hook_place) : nullptr);
        if (!next || next->key.object >= newest) {
            break;
        }
        last = next->key;
        Component& component = *next->component;
        // Noted before the call, so that a hold asked for inside the hook knows which component
        // had its turn last.
        now_.after_component = true;
        now_.component = last;
        if (holds(component)) {
            continue;
        }
        ensure_started(component);
        // Asked again after the start, because on_start may have disabled the component or
        // deactivated its object.
        if (hooked && (component.listed_ & bit)) {
            (component.*hook)();
        }
    }
    --walk_depth_;
}

// Drawing starts nothing: a component draws once its first tick has begun.
void World::run_drawing_hook() {
    ++walk_depth_;
    const std::uint64_t newest = next_object_id_;
    const ComponentList& drawing = hook_lists_[gui_list];
    ComponentList::Cursor place;
    ComponentKey last{};
    // Neither moves now_ nor asks holds(), so components of held objects go on drawing.
    for (const ComponentList::Entry* next = drawing.first_after(last, place);
         next && next->key.object < newest; next = drawing.first_after(last, place)) {
        last = next->key;
        next->component->on_gui();
    }
    --walk_depth_;
}

// ---------------------------------------------------------------- time

void World::set_time_scale(float scale) {
    // A negative scale becomes zero, so game time can stop but not run backwards.
    time_.time_scale = std::max(0.0f, scale);
}

void World::advance_clock(double real_tick_time) {
    const double real = std::max(0.0, real_tick_time);
    time_.unscaled_delta_time = static_cast<float>(real);
    time_.realtime_since_startup += real;
    // During a hold real time goes on and is added up for end_hold, while game time, the smoothed
    // time and the tick count stand still.
    if (held_) {
        held_real_time_ += real;
        scaled_frame_time_ = 0;
        time_.delta_time = 0;
        return;
    }
    // The limit applies before the scale: a tick of 1 s at scale 0.5 adds about 0.167 s of game
    // time, though real time gains the full second.
    scaled_frame_time_ = std::min(real, Time::max_frame_time) * time_.time_scale;
    time_.delta_time = static_cast<float>(scaled_frame_time_);
    time_.time += scaled_frame_time_;
    time_.smooth_delta_time =
        time_.frame_count == 0
            ? time_.delta_time
            : time_.smooth_delta_time + (time_.delta_time - time_.smooth_delta_time) * smoothing;
    ++time_.frame_count;
}

// A displayed frame: as many ticks of the rules as its real time owes at
// 60 Hz (none, one or several, at most 20; see TickClock), then one drawing
// pass. Each tick, in this order:
//  1. on_start of components not yet started
//  2. fixed steps owed by scaled time (at most 16): on_fixed_update of all,
//     then the systems' fixed step (contact detection and contact hooks)
//  3. on_start of components created or enabled during the fixed steps
//  4. on_update of all
//  5. due delayed and repeating calls
//  6. due timed routines
//  7. on_late_update of all
//  8. deferred destroys
//  9. a requested scene load
// The systems' begin_frame and end_frame wrap each tick, so a key pressed in
// a displayed frame with no tick is still news to the next tick. Then, once
// per displayed frame:
// 10. the systems' render turn, then on_gui of the components that have
//     started (the front end draws the frame once this returns)
// 11. routines waiting for the end of the frame
// 12. deferred destroys and a requested scene load, for what 10 and 11 asked
// Within a phase: scene order of objects, then component order on each. A
// component that has not started yet starts just before its first tick.
// While the world is held (hold()), a tick runs only the components of
// objects that run while held; the rest of the tick order waits, from the
// point where the hold began to that point in the tick where it ends.
int World::run_frame(double real_frame_time) {
    ClassValues::Scope values_scope(class_values_);
    const int ticks = tick_clock_.advance(real_frame_time);
    // Ticks have a fixed length whatever the frame's own: a frame of 0.05 s runs three ticks of
    // 1/60 s. Only the drawing pass is given the real frame time.
    for (int i = 0; i < ticks; ++i) {
        tick(TickClock::tick_time);
    }
    draw_pass(real_frame_time);
    return ticks;
}

// Runs exactly one tick of the given length, past the tick clock, so a caller can advance the
// world in steps of its own choosing.
void World::step(double real_frame_time) {
    ClassValues::Scope values_scope(class_values_);
    tick(real_frame_time);
    draw_pass(real_frame_time);
}

void World::tick(double real_tick_time) {
    begin_tick_poses();
    enter_phase(TickPhase::clock);
    advance_clock(real_tick_time);
    enter_phase(TickPhase::systems);
    for (auto& system : systems_) {
        system->begin_frame(*this);
    }
    enter_phase(TickPhase::starts);
    start_pending();

    // Owed in double precision: a float frame time of 0.02 s is a hair short
    // of the step and would skip a step now and then.
    enter_phase(TickPhase::fixed_steps);
    // Time short of a step is carried over. Ticks of 1/60 s at scale 1 owe 0.0167 s after the
    // first, which runs no step, and 0.0333 s after the second, which runs one and leaves 0.0133
    // s; six ticks make five steps.
    fixed_time_owed_ += scaled_frame_time_;
    int steps = 0;
    const float frame_delta = time_.delta_time;
    // held_ is tested on each round because a hook in one step may begin a hold, and no further
    // step may follow it.
    while (!held_ && fixed_time_owed_ + time_epsilon >= Time::fixed_step &&
           steps < max_fixed_steps_per_frame) {
        fixed_time_owed_ -= Time::fixed_step;
        ++steps;
        time_.in_fixed_step = true;
        time_.delta_time = time_.fixed_delta_time;
        run_hook(fixed_update_list, &Component::on_fixed_update);
        for (auto& system : systems_) {
            system->fixed_step(*this);
        }
        time_.in_fixed_step = false;
        time_.delta_time = frame_delta;
    }
    // Drops what the step cap left over beyond one step, so a long tick does not burden the
    // following ones.
    fixed_time_owed_ = std::min(fixed_time_owed_, Time::fixed_step);

    enter_phase(TickPhase::late_starts);
    start_pending();
    enter_phase(TickPhase::update);
    run_hook(update_list, &Component::on_update);
    enter_phase(TickPhase::invokes);
    run_invokes();
    enter_phase(TickPhase::routines);
    run_routines(false);
    enter_phase(TickPhase::late_update);
    run_hook(late_update_list, &Component::on_late_update);
    finish_tick();
    // Comes after the destroys and a scene load, so systems end the tick with the world as the
    // next one will find it.
    for (auto& system : systems_) {
        system->end_frame(*this);
    }
}

// Runs for a displayed frame even when it owed no tick, so destroys and scene loads asked for
// while drawing do not wait for the next tick.
void World::draw_pass(double real_frame_time) {
    enter_phase(TickPhase::drawing);
    time_.display_delta_time = static_cast<float>(std::max(0.0, real_frame_time));
    ++time_.displayed_frame_count;
    for (auto& system : systems_) {
        system->render(*this);
    }
    run_drawing_hook();
    run_routines(true);
    finish_tick();
    // Between displayed frames is the start of the next tick.
    now_ = TickPoint{};
}

// ---------------------------------------------------------------- holding

void World::hold() {
    // A hold asked for while one is in force keeps the first one's point and time; it only takes
    // back a release that has not yet taken effect.
    if (held_) {
        release_pending_ = false;
        return;
    }
    held_ = true;
    release_pending_ = false;
    held_real_time_ = 0;
    // Kept because advance_clock sets the tick time to zero while held, and the cut-off rest of
    // this tick still needs it later.
    held_delta_time_ = time_.delta_time;
    // A hold asked for while drawing begins with the next tick.
    hold_point_ = now_.phase == TickPhase::drawing ? TickPoint{} : now_;
}

namespace {

// Whether the tick order at `now` has come to `point` again (or past it).
bool reached(const auto& now, const auto& point) {
    // Phases compare by their order in TickPhase. Within the phase, a point set by slot 1 of
    // object 4 is reached at the next later key, such as slot 0 of object 5, so the component that
    // asked for the hold is not run twice. If none follows, the next phase counts as reached.
    if (now.phase != point.phase) {
        return now.phase > point.phase;
    }
    if (!point.after_component) {
        return true;
    }
    return now.after_component && point.component < now.component;
}

} // namespace

void World::release_hold() {
    // Only asks for the end: enter_phase or holds() ends the hold when the tick comes to the point
    // where it began. A hold begun in update and released in late update lasts until the next
    // tick's update, since ending at once would skip the components that had not updated. Released
    // in the same hook call that began it, it ends within the same tick.
    release_pending_ = held_;
    // Past the point in this tick already: it comes round in the next one.
    const bool at_point = now_.phase == hold_point_.phase &&
                          now_.after_component == hold_point_.after_component &&
                          now_.component == hold_point_.component;
    release_next_tick_ = held_ && !at_point && reached(now_, hold_point_);
}

void World::enter_phase(TickPhase phase) {
    now_ = TickPoint{phase, false, {}};
    // A new tick begins here, so the held point lies ahead again and a release put off to this
    // tick may take effect.
    if (phase == TickPhase::clock) {
        release_next_tick_ = false;
    }
    if (held_ && release_pending_ && !release_next_tick_ && reached(now_, hold_point_)) {
        end_hold();
    }
}

bool World::holds(const Component& component) {
    if (!held_ || component.owner_->runs_while_held()) {
        return false;
    }
    // Not a plain question: it can end the hold, and then this component is the first to run
    // again. now_ must therefore already name the component when a walk asks.
    if (release_pending_ && !release_next_tick_ && reached(now_, hold_point_)) {
        end_hold();
        return false;
    }
    return true;
}

bool World::holds_owner(const Handle<Component>& owner) {
    const Component* component = owner.get();
    return component && holds(*component);
}

void World::end_hold() {
    held_ = false;
    release_pending_ = false;
    // The rest of the tick the hold cut short runs with that tick's time.
    if (hold_point_.phase != TickPhase::clock) {
        time_.delta_time = held_delta_time_;
    }
    // Real time ran on during the hold, so waits of held owners move by its length. A wait due at
    // 12 that was held from 10 to 15 is now due at 17 and still has its 2 s to go. Owners that ran
    // while held keep their due time.
    for (auto& entry : routines_) {
        const Component* owner = entry.owner.get();
        if (entry.wait.kind == Wait::Kind::RealSeconds && owner &&
            !owner->owner_->runs_while_held()) {
            entry.until += held_real_time_;
        }
    }
    held_real_time_ = 0;
}

void World::finish_tick() {
    destroy_pending();
    if (scene_requested_) {
        // Cleared before the load, so that a load asked for by the new scene's own creation hooks
        // is kept for the next finish_tick.
        scene_requested_ = false;
        perform_scene_load(requested_scene_);
    }
}

// Each object notes its own tick-start pose when it is first moved in the
// tick (see GameObject::note_pose_write); beginning a tick is only counting it.
void World::begin_tick_poses() {
    ++ticks_begun_;
}

void World::add_system(std::shared_ptr<System> system) {
    systems_.push_back(std::move(system));
}

// ---------------------------------------------------------------- delayed calls

void World::invoke(Component& owner, std::string_view method, double delay, double interval,
                   bool repeating) {
    // The name is checked now, so a wrong one is reported where the call is scheduled and never
    // enters the list.
    if (!owner.type().find_method(method)) {
        log_warning("{} has no operation named {} to invoke", owner.type().name(), method);
        return;
    }
    invokes_.push_back({Handle<Component>(owner.weak_from_this()), std::string(method),
                        time_.time + std::max(0.0, delay), interval, repeating});
}

void World::cancel_invoke(const Component& owner, std::string_view method) {
    for (auto& entry : invokes_) {
        if (entry.owner.get() == &owner && (method.empty() || entry.method == method)) {
            // Only empties the entry; run_invokes erases it after its loop. A method may thus
            // cancel calls, its own included, without shifting the entries being walked. An empty
            // method name cancels all calls of this owner.
            entry.owner.reset();
        }
    }
}

bool World::is_invoking(const Component& owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& entry) {
        return entry.owner.get() == &owner && (method.empty() || entry.method == method);
    });
}

void World::run_invokes() {
    // Calls scheduled during the loop land past this count and wait for the next tick, even with
    // no delay.
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        for (int round = 0; round < max_invoke_catch_up; ++round) {
            auto& entry = invokes_[i];
            Component* owner = entry.owner.get();
            if (!owner || holds(*owner) || time_.time + time_epsilon < entry.next) {
                break;
            }
            const std::string method = entry.method;
            const bool catch_up = entry.repeating && entry.interval > 0;
            if (catch_up) {
                // Moves on from the due time and not from now, so the rhythm does not drift. With
                // an interval of 0.01, due at 1.00 and looked at when the time is 1.025, it runs
                // for 1.00, 1.01 and 1.02 and is next due at 1.03. What the cap of 16 rounds
                // leaves stays due.
                entry.next += entry.interval;
            } else if (entry.repeating) {
                // Without an interval the call runs once a tick. Two epsilons put it just beyond
                // the slack of the test above, so it rests while game time stands still.
                entry.next = time_.time + time_epsilon * 2;
            } else {
                // Emptied before the call, so is_invoking no longer reports it and the method may
                // schedule itself afresh.
                entry.owner.reset();
            }
            // The call may schedule more calls, which can move `entry`.
            owner->call(method);
            if (!catch_up) {
                break;
            }
        }
    }
    std::erase_if(invokes_, [](const InvokeEntry& entry) { return !entry.owner; });
}

// ---------------------------------------------------------------- routines

void World::schedule(RoutineEntry& entry) {
    // Noted so that run_routines waits for a later tick: even a wait of zero seconds resumes no
    // sooner than the next one.
    entry.frame = time_.frame_count;
    switch (entry.wait.kind) {
    case Wait::Kind::GameSeconds:
        entry.until = time_.time + entry.wait.seconds;
        break;
    case Wait::Kind::RealSeconds:
        entry.until = time_.realtime_since_startup + entry.wait.seconds;
        break;
    case Wait::Kind::NextFrame:
    case Wait::Kind::EndOfFrame:
        break;
    }
}

void World::start_routine(Component& owner, Routine routine) {
    // The world owns the coroutine frame from here, so each way out must either destroy it or put
    // it in routines_.
    auto coroutine = routine.release();
    if (!coroutine) {
        return;
    }
    if (!owner.owner_->active_in_hierarchy_) {
        log_warning("{} cannot start a routine while {} is inactive", owner.type().name(),
                    owner.owner_->name());
        coroutine.destroy();
        return;
    }
    // The first stretch runs inside this call. A routine that finishes in it, or whose owner's
    // object becomes inactive meanwhile, never enters the list.
    coroutine.resume();
    if (coroutine.done() || !owner.owner_->active_in_hierarchy_) {
        coroutine.destroy();
        return;
    }
    RoutineEntry entry{Handle<Component>(owner.weak_from_this()), coroutine,
                       coroutine.promise().wait};
    schedule(entry);
    routines_.push_back(std::move(entry));
}

void World::stop_routines(const GameObject& subtree) {
    for (auto& entry : routines_) {
        if (auto* owner = entry.owner.get(); owner && owner->owner_->is_descendant_of(subtree)) {
            // Marked and not destroyed, since the routine may be the one running now, and a
            // coroutine must not be destroyed while it runs. run_routines frees it after its loop.
            entry.cancelled = true;
        }
    }
}

void World::stop_routines(const Component& owner) {
    for (auto& entry : routines_) {
        if (entry.owner.get() == &owner) {
            entry.cancelled = true;
        }
    }
}

void World::run_routines(bool end_of_frame) {
    // Routines started by the ones resumed here lie past this count and wait for a later pass.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Routine::Handle coroutine;
        {
            auto& entry = routines_[i];
            if (entry.cancelled || !entry.owner) {
                entry.cancelled = true;
                continue;
            }
            if (holds_owner(entry.owner)) {
                continue;
            }
            // The pass within the tick and the one after drawing share this list. The second takes
            // only routines waiting for the end of the frame, and those need no due time.
            const bool waits_for_end = entry.wait.kind == Wait::Kind::EndOfFrame;
            if (waits_for_end != end_of_frame) {
                continue;
            }
            if (!end_of_frame) {
                const bool next_frame = time_.frame_count > entry.frame;
                const bool due =
                    next_frame && (entry.wait.kind == Wait::Kind::NextFrame ||
                                   (entry.wait.kind == Wait::Kind::GameSeconds &&
                                    time_.time + time_epsilon >= entry.until) ||
                                   (entry.wait.kind == Wait::Kind::RealSeconds &&
                                    time_.realtime_since_startup + time_epsilon >= entry.until));
                if (!due) {
                    continue;
                }
            }
            // Copied out because resuming may start routines, and the growing list can move its
            // entries; the entry is fetched again by index afterwards.
            coroutine = entry.coroutine;
        }
        coroutine.resume();
        auto& entry = routines_[i];
        if (coroutine.done()) {
            entry.cancelled = true;
        } else if (!entry.cancelled) {
            // The next wait counts from now and not from the old due time: 0.5 s asked for when
            // resuming at 3.01 ends at 3.51.
            entry.wait = coroutine.promise().wait;
            schedule(entry);
        }
    }
    std::erase_if(routines_, [](RoutineEntry& entry) {
        if (entry.cancelled) {
            entry.coroutine.destroy();
        }
        return entry.cancelled;
    });
}

// ---------------------------------------------------------------- destruction

void World::destroy_pending() {
    for (auto& delayed : delayed_destroys_) {
        if (auto* object = delayed.object.get();
            object && time_.time + time_epsilon >= delayed.at) {
            mark_for_destroy(*object);
            delayed.object.reset();
        }
    }
    std::erase_if(delayed_destroys_, [](const DelayedDestroy& d) { return !d.object; });
    if (!destroys_pending_) {
        return;
    }

    // on_destroy may destroy more objects; give those their turn too.
    for (bool more = true; more;) {
        more = false;
        // Repeats until a pass finds no marked object that has not been told. destroy_notified_
        // gives each its on_destroy calls once, and the index copes with objects that those hooks
        // create.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            auto object = objects_[i];
            if (!object->pending_destroy_ || object->destroy_notified_) {
                continue;
            }
            object->destroy_notified_ = true;
            more = true;
            for (std::size_t j = 0; j < object->components_.size(); ++j) {
                auto component = object->components_[j];
                if (component->created_) {
                    component->on_destroy();
                }
            }
        }
    }

    bool any = false;
    for (auto& object : objects_) {
        if (!object->pending_destroy_) {
            continue;
        }
        any = true;
        // Only the top of a destroyed tree needs unlinking from a parent that stays; below it the
        // parents are marked too and drop their children lists later.
        if (object->parent_ && !object->parent_->pending_destroy_) {
            auto& siblings = object->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), object.get()),
                           siblings.end());
        }
        // Must come before the parent links and components are cleared, since it finds the
        // routines through their owners and the owners' place in the tree.
        stop_routines(*object);
    }
    if (!any) {
        destroys_pending_ = false;
        return;
    }
    std::erase_if(routines_, [](RoutineEntry& entry) {
        if (entry.cancelled) {
            entry.coroutine.destroy();
        }
        return entry.cancelled;
    });
    // Release the components first, so that nothing keeps the objects alive.
    for (auto& object : objects_) {
        if (object->pending_destroy_) {
            for (auto& component : object->components_) {
                unregister_component(*component);
            }
            object->components_.clear();
            object->children_.clear();
            object->parent_ = nullptr;
        }
    }
    std::erase_if(objects_,
                  [](const std::shared_ptr<GameObject>& o) { return o->pending_destroy_; });
    std::erase_if(invokes_, [](const InvokeEntry& entry) { return !entry.owner; });
    destroys_pending_ = false;
    note_structure_change();
}

// ---------------------------------------------------------------- scenes

void World::register_scene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    scenes_[std::move(name)] = std::move(builder);
}

bool World::has_scene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

std::vector<std::string> World::scene_names() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : scenes_) {
        names.push_back(name);
    }
    return names;
}

bool World::load_scene(std::string_view name) {
    if (!has_scene(name)) {
        log_error("There is no scene named \"{}\"", name);
        return false;
    }
    // Keeps one request only: of several loads asked for before the next finish_tick, the last
    // wins.
    requested_scene_ = std::string(name);
    scene_requested_ = true;
    return true;
}

bool World::open_scene(std::string_view name) {
    if (!has_scene(name)) {
        log_error("There is no scene named \"{}\"", name);
        return false;
    }
    // From inside a hook the scene's components are still being called:
    // the load waits for the end of the frame.
    if (walk_depth_ > 0) {
        return load_scene(name);
    }
    ClassValues::Scope values_scope(class_values_);
    // Drops a load requested earlier, which would otherwise replace this scene at the next
    // finish_tick.
    scene_requested_ = false;
    perform_scene_load(std::string(name));
    return true;
}

void World::perform_scene_load(const std::string& name) {
    held_ = false;
    release_pending_ = false;
    // The old scene goes completely, its on_destroy calls included, before the class values are
    // reset and the new one is built. Trees whose root is kept alive stay.
    for (auto& object : objects_) {
        if (!object->root().keep_alive_) {
            object->note_taking_part_change();
            object->pending_destroy_ = true;
            destroys_pending_ = true;
        }
    }
    destroy_pending();
    class_values_.reset(ResetAt::scene_load);
    active_scene_ = name;
    // The name must be registered, which load_scene and open_scene check. The builder is copied,
    // so registering scenes while it runs does not disturb it.
    auto builder = scenes_.find(name)->second;
    // The batch holds back on_create until the whole scene stands, so creation hooks can find
    // objects built after their own.
    begin_batch();
    builder(*this);
    end_batch();
    for (auto& system : systems_) {
        system->scene_loaded(*this);
    }
}

// ---------------------------------------------------------------- templates and copies

GameObject& World::instantiate(const Template& what, GameObject* parent) {
    begin_batch();
    GameObject& root = create_object(what.name, parent);
    // Set before the builder runs, so the builder sees the template's pose and may change it.
    root.local_position_ = what.position;
    root.local_rotation_ = what.rotation;
    if (what.build) {
        what.build(root);
    }
    end_batch();
    return root;
}

GameObject& World::instantiate(const Template& what, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    begin_batch();
    GameObject& root = create_object(what.name, parent);
    if (what.build) {
        what.build(root);
    }
    // Set after the builder, so the pose asked for wins over one the builder gives the root, but
    // before the batch ends, so on_create already sees it.
    root.set_position(position);
    root.set_rotation(rotation);
    end_batch();
    return root;
}

// Maps originals to their copies. Null for something outside the copied tree tells that it has no
// copy.
struct World::CopyMap : detail::CloneContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, std::shared_ptr<Component>> components;

    std::shared_ptr<GameObject> copy_of(const GameObject* original) const override {
        auto found = objects.find(original);
        return found == objects.end() ? nullptr : found->second->shared_from_this();
    }
    std::shared_ptr<Component> copy_of(const Component* original) const override {
        auto found = components.find(original);
        return found == components.end() ? nullptr : found->second;
    }
};

GameObject& World::copy_tree(const GameObject& original, GameObject* parent, CopyMap& copies) {
    // Taken first: a copy placed under its own original must not copy itself.
    const auto children = original.children_;
    GameObject& copy = create_object(original.name_, parent);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.active_self_ = original.active_self_;
    copy.active_in_hierarchy_ = (parent ? parent->active_in_hierarchy_ : true) && copy.active_self_;
    copy.local_position_ = original.local_position_;
    copy.local_rotation_ = original.local_rotation_;
    copy.local_scale_ = original.local_scale_;
    copies.objects[&original] = &copy;
    for (const auto& component : original.components_) {
        // Set around this one call, so that clone() can reach the map; copy_object uses the
        // pending handles gathered there.
        detail::clone_context = &copies;
        auto cloned = component->clone();
        detail::clone_context = nullptr;
        cloned->owner_ = &copy;
        copies.components[component.get()] = cloned;
        copy.components_.push_back(std::move(cloned));
        // The slot is the component's index on its object, so it can be registered only after the
        // push, when the owner is set as well.
        register_component(*copy.components_.back(),
                           static_cast<std::uint32_t>(copy.components_.size() - 1));
    }
    for (const auto* child : children) {
        copy_tree(*child, &copy, copies);
    }
    return copy;
}

GameObject& World::copy_object(const GameObject& original, GameObject* parent) {
    CopyMap copies;
    GameObject& root = copy_tree(original, parent, copies);
    // Done once the whole tree exists, since a component may refer to an object that is copied
    // after it.
    for (const auto& pending : copies.pending) {
        pending.retarget(pending.handle, copies);
    }
    return root;
}

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    // Keeps on_create back until the handles have been retargeted, so the hooks of a copy do not
    // run with references still waiting to be settled.
    begin_batch();
    GameObject& root = copy_object(original, parent);
    end_batch();
    return root;
}

GameObject& World::instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    begin_batch();
    GameObject& root = copy_object(original, parent);
    root.set_position(position);
    root.set_rotation(rotation);
    end_batch();
    return root;
}

} // namespace engine
