/*
 * Mirrors the scene's colliders and vehicles into a Bullet world, and reports contacts and ray
 * hits back to the scene. Each fixed step places the colliders, runs the vehicles if there are
 * any, places the colliders again and then compares the touching pairs with those of the step
 * before. Colliders are kinematic copies of their objects' poses, while a vehicle's chassis is a
 * dynamic body whose pose is written back to its object. Entries live from one step to the next;
 * serial numbers tell a collider from a later one at the same address. Ray casts place the
 * colliders first, so they see current poses.
 */
#include "engine/physics/PhysicsSystem.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/VehicleBody.hpp"
#include "engine/physics/WheelCollider.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Floor for a collider's half extents, so that a box scaled flat along an axis still has some
// thickness.
constexpr float min_half_extent = 1e-4f;
// Cap on a ray's reach: an infinite max_distance would otherwise give an end point that is not
// finite.
constexpr float longest_ray = 1e6f;

btVector3 to_bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
// Bullet's constructor takes w last and glm's takes it first, so the order changes here and in the
// reverse conversion.
btQuaternion to_bt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
glm::quat to_glm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Layer 3 gives 8. A layer outside 0 to 31 gives no bit at all, so no ray mask can match it, and
// the shift never goes out of range.
std::uint32_t layer_bit(int layer) {
    return layer >= 0 && layer < 32 ? std::uint32_t{1} << layer : 0u;
}

// What every Bullet object we own points back to.
struct Proxy {
    // A collider is a kinematic copy of a component; a chassis is the simulated body of a vehicle.
    // Contact reports and rays consider the first kind only.
    enum class Kind { collider, chassis };
    Kind kind = Kind::collider;
    // Only compared: colliders of one body never meet, nor a chassis its own.
    const GameObject* body = nullptr;
    Collider* collider = nullptr;
    // Names one entry for its whole life. Numbers are handed out from 1 upwards, so the 0 here
    // belongs to no collider entry.
    std::uint64_t serial = 0;
    int order = 0; // scene order at the last placement
    // True if the latest placement included the collider. An entry that was not placed can linger
    // after a ray cast, and this flag hides it from rays.
    bool live = false;
    bool trigger = false;
    std::uint32_t layer_bit = 0;
};

// Relies on user pointers in this world being either null or a Proxy, as the cast checks nothing.
const Proxy* proxy_of(const btCollisionObject* object) {
    return object ? static_cast<const Proxy*>(object->getUserPointer()) : nullptr;
}

const Proxy* proxy_of(const btBroadphaseProxy* handle) {
    return proxy_of(static_cast<const btCollisionObject*>(handle->m_clientObject));
}

// An overlap filter callback replaces Bullet's own test of groups and masks, so the test is
// repeated here. Both sides must accept each other.
bool groups_match(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
           (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
}

// Keeps pairs of one body out of the broadphase. Bullet asks when a pair is about to be made and
// not again while it lasts, so a collider that changes body has to be taken out and added again.
class SameBodyFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!groups_match(a, b)) {
            return false;
        }
        const Proxy* first = proxy_of(a);
        const Proxy* second = proxy_of(b);
        return !(first && second && first->body == second->body);
    }
};

class ColliderRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    ColliderRayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask,
                        bool hit_triggers, const GameObject* skip_body)
        : ClosestRayResultCallback(from, to), mask_(mask), hit_triggers_(hit_triggers),
          skip_body_(skip_body) {
        // The default cast misses by decimetres along boxes as long as a road.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Decides by the proxy alone and leaves Bullet's groups out of it. A chassis is never hit, so
    // a ray meets a car only through the car's colliders.
    bool needsCollision(btBroadphaseProxy* handle) const override {
        const Proxy* proxy = proxy_of(handle);
        return proxy && proxy->kind == Proxy::Kind::collider && proxy->live &&
               (proxy->layer_bit & mask_) != 0 && (hit_triggers_ || !proxy->trigger) &&
               proxy->body != skip_body_;
    }

private:
    std::uint32_t mask_;
    bool hit_triggers_;
    const GameObject* skip_body_;
};

// Wheels stand on solid colliders of other bodies.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const GameObject* body) : world_(world), body_(body) {}

    // Bullet's vehicle takes a non-null return as ground contact and null as a wheel in the air.
    // The fraction is measured along the ray from its start.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        ColliderRayCallback callback(from, to, PhysicsSystem::all_layers, false, body_);
        world_.rayTest(from, to, callback);
        if (!callback.hasHit()) {
            return nullptr;
        }
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btCollisionObject*>(callback.m_collisionObject);
    }

private:
    btCollisionWorld& world_;
    const GameObject* body_;
};

// The Bullet object of one collider. The object points to the proxy inside this entry, so the
// entry must not be copied or moved; the map holds it by unique_ptr for that reason.
struct ColliderEntry {
    ColliderEntry(btCollisionWorld& world, Collider& collider, std::uint64_t serial)
        : world(world), handle(collider.handle_as<Collider>()) {
        proxy.collider = &collider;
        proxy.serial = serial;
        object.setUserPointer(&proxy);
        // Bullet skips a pair when both of its objects are asleep, so collider objects are kept
        // awake.
        object.setActivationState(DISABLE_DEACTIVATION);
    }
    ColliderEntry(const ColliderEntry&) = delete;
    ColliderEntry& operator=(const ColliderEntry&) = delete;
    ~ColliderEntry() {
        if (in_world) {
            world.removeCollisionObject(&object);
        }
    }

    btCollisionWorld& world;
    Handle<Collider> handle;
    Proxy proxy;
    std::unique_ptr<btBoxShape> shape;
    btCollisionObject object;
    // No real box has a negative half extent, so the first placement finds a difference and makes
    // the shape before the object enters the world.
    glm::vec3 half_extents{-1.0f};
    bool in_world = false;
    bool seen = false;
};

// The Bullet side of one vehicle: a chassis body and the raycast model that drives it, together
// with the values they were built from, so that a change can be noticed.
struct VehicleEntry {
    VehicleEntry(btDiscreteDynamicsWorld& world, VehicleBody& vehicle)
        : world(world), handle(vehicle.handle_as<VehicleBody>()) {
        proxy.kind = Proxy::Kind::chassis;
        proxy.body = &vehicle.game_object();
    }
    VehicleEntry(const VehicleEntry&) = delete;
    VehicleEntry& operator=(const VehicleEntry&) = delete;
    ~VehicleEntry() { dismantle(); }

    // Takes things down users first: the model refers to the raycaster and the body, the body to
    // the compound shape, and the compound to the box. Does nothing on an entry that has not been
    // built.
    void dismantle() {
        if (model) {
            world.removeVehicle(model.get());
        }
        if (body) {
            world.removeRigidBody(body.get());
        }
        model.reset();
        raycaster.reset();
        body.reset();
        shape.reset();
        box.reset();
    }

    btDiscreteDynamicsWorld& world;
    Handle<VehicleBody> handle;
    Proxy proxy;
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> model;
    // The wheels the model was built with. Wheel i of the model is element i here, so the list may
    // change only together with a rebuild.
    std::vector<Handle<WheelCollider>> wheels;
    // The wheels below it as last gathered, at the world's structure_changes() count.
    std::vector<Handle<WheelCollider>> wheels_found;
    // Starts at the largest value, which no real count is expected to reach, so the first step
    // gathers the wheels.
    std::uint64_t wheels_changes = ~std::uint64_t{0};
    float mass = 0;
    glm::vec3 chassis_centre{0.0f};
    glm::vec3 chassis_size{0.0f};
    // The object's pose as last taken from or given to the body. If the object differs from it,
    // something else has moved the object.
    glm::vec3 written_position{0.0f};
    glm::quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool seen = false;
};

// Identifies a touching pair by serials, the smaller one first, so scene order does not matter.
// The trigger flag is part of the key: if a touching pair turns from trigger to solid, the old key
// vanishes and gives an exit, and the new key gives a collision enter.
struct PairKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

// The pointers may be stale by the next step. They serve for lookup and must pass still_there()
// together with their serials before anything else is done with them.
struct Pair {
    Collider* first = nullptr; // earlier in scene order when found
    Collider* second = nullptr;
    std::uint64_t first_serial = 0;
    std::uint64_t second_serial = 0;
};

enum class ContactKind { trigger_enter, trigger_exit, collision_enter };

// Holds handles, since a hook run for an earlier event may destroy a collider named in a later
// one.
struct ContactEvent {
    ContactKind kind;
    Handle<Collider> first;
    Handle<Collider> second;
};

void call_hook(Component& component, ContactKind kind, Collider& other) {
    switch (kind) {
    case ContactKind::trigger_enter:
        component.on_trigger_enter(other);
        break;
    case ContactKind::trigger_exit:
        component.on_trigger_exit(other);
        break;
    case ContactKind::collision_enter:
        component.on_collision_enter(other);
        break;
    }
}

// The components of the collider's object, then those of its body's object.
void deliver(const Handle<Collider>& receiver, const Handle<Collider>& other, ContactKind kind) {
    // Either side may be gone by now because of an earlier hook, and then the event is dropped.
    Collider* self = receiver.get();
    if (!self || !other) {
        return;
    }
    // The targets are copied to a list of handles first, as a hook may add or remove components
    // while the calls are going on.
    std::vector<Handle<Component>> targets;
    auto collect = [&targets](const GameObject& object) {
        for (const auto& component : object.components()) {
            targets.emplace_back(std::weak_ptr<Component>(component));
        }
    };
    GameObject& own = self->game_object();
    GameObject& body = self->body_object();
    collect(own);
    // With the body on the collider's own object, a second pass would call each component twice.
    if (&body != &own) {
        collect(body);
    }
    for (const auto& target : targets) {
        // Looked up afresh for each target, because the hook just called may have destroyed this
        // component or the other collider, or switched the object off.
        Component* component = target.get();
        Collider* other_collider = other.get();
        if (component && other_collider && component->game_object().active_in_hierarchy()) {
            call_hook(*component, kind, *other_collider);
        }
    }
}

} // namespace

// Member order matters: the dynamics world is built from the configuration, dispatcher, broadphase
// and solver, so these come before it and outlive it.
struct PhysicsSystem::Impl {
    explicit Impl(World& world)
        : owner(world), dispatcher(&configuration),
          dynamics(&dispatcher, &broadphase, &solver, &configuration) {
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        dynamics.setGravity(btVector3(0, -9.81f, 0));
    }
    ~Impl() {
        // Entries take their objects out of the world as they are destroyed, so they have to go
        // while the world still exists.
        vehicles.clear();
        colliders.clear();
    }

    const std::vector<Collider*>& colliders_taking_part(World& world);
    void place_colliders(World& world);
    void drop_unseen_colliders();
    void place_collider(ColliderEntry& entry, Collider& collider, int order);
    void step_vehicles(World& world, float dt);
    void sync_vehicle(VehicleEntry& entry, VehicleBody& vehicle,
                      const std::vector<Handle<WheelCollider>>& wheels, float dt);
    void build_vehicle(VehicleEntry& entry, VehicleBody& vehicle);
    void read_back(VehicleEntry& entry, VehicleBody& vehicle, float dt);
    std::map<PairKey, Pair> overlapping_pairs();
    void report_contacts();
    bool still_there(const Collider* collider, std::uint64_t serial) const;

    World& owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;
    SameBodyFilter filter;
    std::uint64_t next_serial = 1;
    // Keyed by address only to find an entry again; its handle proves the
    // collider is still the same one.
    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<const VehicleBody*, std::unique_ptr<VehicleEntry>> vehicles;
    // The pairs that touched at the last report, against which the next report finds what began
    // and what ended.
    std::map<PairKey, Pair> pairs;
    // The colliders that take part, in scene order, as of the world's
    // structure_changes() count they were gathered at.
    std::vector<Collider*> taking_part;
    std::uint64_t taking_part_changes = ~std::uint64_t{0};
};

// ---------------------------------------------------------------- colliders

const std::vector<Collider*>& PhysicsSystem::Impl::colliders_taking_part(World& world) {
    // The scene is searched again only when the count has moved. The list holds plain pointers, so
    // it relies on the count changing whenever a collider comes, goes or is switched on or off.
    if (taking_part_changes != world.structure_changes()) {
        taking_part_changes = world.structure_changes();
        taking_part.clear();
        for (auto* collider : world.find_components<Collider>()) {
            if (collider->enabled()) {
                taking_part.push_back(collider);
            }
        }
    }
    return taking_part;
}

void PhysicsSystem::Impl::place_colliders(World& world) {
    // Entries of destroyed colliders go first. Otherwise a new collider at the same address would
    // inherit the old entry, its serial and its pairs.
    std::erase_if(colliders, [](const auto& item) { return !item.second->handle; });
    for (auto& [key, entry] : colliders) {
        entry->seen = false;
        entry->proxy.live = false;
    }
    int order = 0;
    // Entries are marked unseen above and marked again as they are placed. Whatever stays unmarked
    // has left, but its removal is left to drop_unseen_colliders().
    for (Collider* collider : colliders_taking_part(world)) {
        auto& entry = colliders[collider];
        if (!entry) {
            entry = std::make_unique<ColliderEntry>(dynamics, *collider, next_serial++);
        }
        place_collider(*entry, *collider, order++);
    }
}

// Must follow place_colliders(), which sets the marks. A dropped collider that comes back gets a
// new serial, so its old pairs end without an exit and its overlaps count as new.
void PhysicsSystem::Impl::drop_unseen_colliders() {
    std::erase_if(colliders, [](const auto& item) { return !item.second->seen; });
}

void PhysicsSystem::Impl::place_collider(ColliderEntry& entry, Collider& collider, int order) {
    entry.seen = true;
    entry.proxy.live = true;
    entry.proxy.order = order;
    const GameObject* body = &collider.body_object();
    // Compared before the proxy is overwritten on the next line, as the old body is known only
    // there.
    const bool moved_to_other_body = entry.in_world && body != entry.proxy.body;
    entry.proxy.body = body;
    // Trigger state and layer may change without adding the object again: the pair filter ignores
    // both, while rays and contact reports read them from the proxy.
    entry.proxy.trigger = collider.is_trigger();
    entry.proxy.layer_bit = layer_bit(collider.game_object().layer());

    const OrientedBox box = collider.world_box();
    const glm::vec3 half = glm::max(box.half_extents, glm::vec3(min_half_extent));
    // The comparison is exact, so an unchanged box keeps its shape and the contact algorithms
    // cached for it.
    const bool reshaped = half != entry.half_extents;
    if (reshaped) {
        entry.half_extents = half;
        entry.shape = std::make_unique<btBoxShape>(to_bt(half));
        entry.object.setCollisionShape(entry.shape.get());
    }
    entry.object.setWorldTransform(btTransform(to_bt(box.rotation), to_bt(box.centre)));
    // Kinematic objects are moved by the scene and not by the solver. A trigger also gives no
    // contact response, so a chassis passes through it while the overlap is still detected.
    int flags = entry.object.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT;
    flags = entry.proxy.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    entry.object.setCollisionFlags(flags);

    if (moved_to_other_body) {
        // The broadphase decided which pairs may meet when they were made.
        dynamics.removeCollisionObject(&entry.object);
        entry.in_world = false;
    }
    // By now the shape and the transform are set, which adding needs in order to work out the
    // bounds. The groups are given explicitly because a discrete dynamics world would by default
    // file a plain collision object as static, and static objects do not pair with each other.
    if (!entry.in_world) {
        dynamics.addCollisionObject(&entry.object, btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        entry.in_world = true;
    } else if (reshaped) {
        // Cached pairs hold algorithms made for the old shape.
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
            entry.object.getBroadphaseHandle(), &dispatcher);
        dynamics.updateSingleAabb(&entry.object);
    } else {
        dynamics.updateSingleAabb(&entry.object);
    }
}

// An address reused by a new collider comes with a new serial.
bool PhysicsSystem::Impl::still_there(const Collider* collider, std::uint64_t serial) const {
    auto found = colliders.find(collider);
    return found != colliders.end() && found->second->proxy.serial == serial;
}

std::map<PairKey, Pair> PhysicsSystem::Impl::overlapping_pairs() {
    // Only fresh contact points count: a kept point of a pair that has since
    // come apart could still read as touching.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        // Manifolds that involve a chassis keep their points, as the vehicle simulation goes on
        // using them from step to step.
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const Proxy* a = proxy_of(manifold->getBody0());
        const Proxy* b = proxy_of(manifold->getBody1());
        if (a && b && a->kind == Proxy::Kind::collider && b->kind == Proxy::Kind::collider) {
            manifold->clearManifold();
        }
    }
    // Detects contacts without advancing time, so this works in a scene with no vehicles, where
    // the dynamics are never stepped.
    dynamics.performDiscreteCollisionDetection();

    std::map<PairKey, Pair> found;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const Proxy* a = proxy_of(manifold->getBody0());
        const Proxy* b = proxy_of(manifold->getBody1());
        if (!a || !b || a->kind != Proxy::Kind::collider || b->kind != Proxy::Kind::collider ||
            a->body == b->body) {
            continue;
        }
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p) {
            // Bullet also keeps points for boxes that are merely close, with a positive distance.
            // A gap of 0.01 does not count as touching; faces that just meet, at 0, do.
            touching = manifold->getContactPoint(p).getDistance() <= 0;
        }
        if (!touching) {
            continue;
        }
        // Puts the collider earlier in the scene first, for the order of events. The key below
        // sorts by serial instead: serials 7 and 3 give the key 3, 7 whichever comes first in the
        // scene.
        if (b->order < a->order) {
            std::swap(a, b);
        }
        const PairKey key{std::min(a->serial, b->serial), std::max(a->serial, b->serial),
                          a->trigger || b->trigger};
        found[key] = {a->collider, b->collider, a->serial, b->serial};
    }
    return found;
}

// Compares the pairs of this step with those of the last one, queues the differences and calls the
// hooks only after all the bookkeeping is done.
void PhysicsSystem::Impl::report_contacts() {
    std::map<PairKey, Pair> current = overlapping_pairs();

    using Ordered = std::tuple<int, int, ContactEvent>;
    std::vector<Ordered> exits;
    std::vector<Ordered> enters;
    // Both lookups use the found entry unchecked, so the collider must have one. Current pairs
    // come straight from entries, and old pairs must first pass still_there().
    auto order_of = [this](const Collider* collider) {
        return colliders.find(collider)->second->proxy.order;
    };
    auto handle_of = [this](const Collider* collider) {
        return colliders.find(collider)->second->handle;
    };
    for (const auto& [key, pair] : pairs) {
        // A side that left the simulation takes its pairs with it, silently.
        if (!key.trigger || current.contains(key) || !still_there(pair.first, pair.first_serial) ||
            !still_there(pair.second, pair.second_serial)) {
            continue;
        }
        // The scene order may have changed since the pair was found, so the two sides are sorted
        // anew.
        Pair sorted = pair;
        if (order_of(sorted.second) < order_of(sorted.first)) {
            std::swap(sorted.first, sorted.second);
        }
        exits.emplace_back(order_of(sorted.first), order_of(sorted.second),
                           ContactEvent{ContactKind::trigger_exit, handle_of(sorted.first),
                                        handle_of(sorted.second)});
    }
    for (const auto& [key, pair] : current) {
        // A pair that already touched at the last step is not reported again.
        if (pairs.contains(key)) {
            continue;
        }
        const ContactKind kind =
            key.trigger ? ContactKind::trigger_enter : ContactKind::collision_enter;
        enters.emplace_back(order_of(pair.first), order_of(pair.second),
                            ContactEvent{kind, handle_of(pair.first), handle_of(pair.second)});
    }
    // Stored before any hook runs, so the record for the next step does not depend on what the
    // hooks do.
    pairs = std::move(current);

    // Compares the two scene orders only; a ContactEvent has no ordering of its own.
    auto by_scene_order = [](const Ordered& a, const Ordered& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    };
    std::sort(exits.begin(), exits.end(), by_scene_order);
    std::sort(enters.begin(), enters.end(), by_scene_order);
    // All exits go before all enters: an object passing from one trigger to another within a step
    // leaves the first before it enters the second. Each event is told to both sides, the one
    // earlier in the scene first.
    for (auto* events : {&exits, &enters}) {
        for (const auto& [first_order, second_order, event] : *events) {
            deliver(event.first, event.second, event.kind);
            deliver(event.second, event.first, event.kind);
        }
    }
    // A collider the hooks switched off has left, even if it is back on before
    // the next step.
    std::erase_if(colliders, [](const auto& item) {
        Collider* collider = item.second->handle.get();
        return !collider || !collider->takes_part();
    });
}

// ---------------------------------------------------------------- vehicles

namespace {

std::vector<Handle<WheelCollider>> wheels_of(VehicleBody& vehicle) {
    std::vector<Handle<WheelCollider>> wheels;
    for (auto* wheel : vehicle.game_object().get_components_in_children<WheelCollider>()) {
        // A wheel belongs to the nearest VehicleBody above it, so a vehicle nested below another
        // keeps its own wheels.
        if (wheel->enabled() &&
            wheel->game_object().get_component_in_parent<VehicleBody>() == &vehicle) {
            wheels.push_back(wheel->handle_as<WheelCollider>());
        }
    }
    return wheels;
}

glm::quat steer_rotation(const WheelCollider& wheel) {
    return glm::angleAxis(glm::radians(wheel.steer_angle), glm::vec3(0.0f, 1.0f, 0.0f));
}

} // namespace

// Brings all the vehicles up to date, steps the world once for all of them and then reads the
// results back, so that vehicles can act on each other within the same step.
void PhysicsSystem::Impl::step_vehicles(World& world, float dt) {
    for (auto& [key, entry] : vehicles) {
        entry->seen = false;
    }
    std::vector<std::pair<VehicleEntry*, VehicleBody*>> running;
    for (auto* vehicle : world.find_components<VehicleBody>()) {
        if (!vehicle->is_active_and_enabled()) {
            continue;
        }
        auto& entry = vehicles[vehicle];
        // The entry was made for a destroyed vehicle that had the same address, so its body and
        // speed must not pass to this one.
        if (entry && !entry->handle) {
            entry.reset();
        }
        if (!entry) {
            entry = std::make_unique<VehicleEntry>(dynamics, *vehicle);
        }
        entry->seen = true;
        if (entry->wheels_changes != world.structure_changes()) {
            entry->wheels_changes = world.structure_changes();
            entry->wheels_found = wheels_of(*vehicle);
        }
        sync_vehicle(*entry, *vehicle, entry->wheels_found, dt);
        // The entry pointer survives growth of the map, since the map holds entries by unique_ptr,
        // and the clean-up below removes only entries that are not running.
        running.emplace_back(entry.get(), vehicle);
    }
    std::erase_if(vehicles, [](const auto& item) {
        if (item.second->seen) {
            return false;
        }
        // The wheels of a vehicle that no longer runs would keep their last speed and ground
        // contact, so they are reset before the entry goes.
        for (const auto& wheel : item.second->wheels) {
            if (auto* left = wheel.get()) {
                left->simulated_ = false;
                left->rpm_ = 0;
                left->grounded_ = false;
            }
        }
        return true;
    });
    if (running.empty()) {
        return;
    }
    // With zero substeps allowed Bullet takes a single step of exactly dt, and neither saves up
    // leftover time nor interpolates poses.
    dynamics.stepSimulation(dt, 0, dt);
    for (auto& [entry, vehicle] : running) {
        if (entry->handle) {
            read_back(*entry, *vehicle, dt);
        }
    }
}

void PhysicsSystem::Impl::build_vehicle(VehicleEntry& entry, VehicleBody& vehicle) {
    btVector3 velocity(0, 0, 0);
    btVector3 spin(0, 0, 0);
    // A rebuild, for instance after a change of mass, must not stop a moving car, so its speeds
    // are carried over. They have to be read before dismantle() destroys the body.
    if (entry.body) {
        velocity = entry.body->getLinearVelocity();
        spin = entry.body->getAngularVelocity();
    }
    entry.dismantle();
    const GameObject& object = vehicle.game_object();
    entry.mass = std::max(vehicle.mass, 1.0f);
    entry.chassis_centre = vehicle.chassis_centre;
    entry.chassis_size = vehicle.chassis_size;
    // The size is halved by absolute value and kept at 0.05 or more: a size of 1.8, 0.02, 4 gives
    // half extents of 0.9, 0.05, 2.
    const glm::vec3 half = glm::max(glm::abs(vehicle.chassis_size) * 0.5f, glm::vec3(0.05f));
    entry.box = std::make_unique<btBoxShape>(to_bt(half));
    // Bullet puts a body's centre of mass at its origin, here the object's position. The compound
    // lets chassis_centre shift the box without moving that point.
    entry.shape = std::make_unique<btCompoundShape>();
    entry.shape->addChildShape(
        btTransform(btQuaternion::getIdentity(), to_bt(entry.chassis_centre)), entry.box.get());
    btVector3 inertia(0, 0, 0);
    entry.box->calculateLocalInertia(entry.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(entry.mass, nullptr, entry.shape.get(), inertia);
    info.m_startWorldTransform = btTransform(to_bt(object.rotation()), to_bt(object.position()));
    entry.body = std::make_unique<btRigidBody>(info);
    entry.body->setUserPointer(&entry.proxy);
    // Kept awake so that a parked car responds as soon as a wheel gets torque.
    entry.body->setActivationState(DISABLE_DEACTIVATION);
    entry.body->setLinearVelocity(velocity);
    entry.body->setAngularVelocity(spin);
    dynamics.addRigidBody(entry.body.get());

    entry.raycaster = std::make_unique<WheelRaycaster>(dynamics, entry.proxy.body);
    btRaycastVehicle::btVehicleTuning tuning;
    entry.model =
        std::make_unique<btRaycastVehicle>(tuning, entry.body.get(), entry.raycaster.get());
    // The axis indices for right, up and forward: x, y and z. The wheels below match this, with
    // suspension pointing down along y and axles along x.
    entry.model->setCoordinateSystem(0, 1, 2);
    for (const auto& handle : entry.wheels) {
        const WheelCollider& wheel = *handle;
        // Connection and size are set again before every step.
        entry.model->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              wheel.suspension_distance, wheel.radius, tuning, false);
    }
    dynamics.addVehicle(entry.model.get());
    // The body starts at the object's pose, so the check for outside moves in sync_vehicle() finds
    // no difference right after a build.
    entry.written_position = object.position();
    entry.written_rotation = object.rotation();
}

void PhysicsSystem::Impl::sync_vehicle(VehicleEntry& entry, VehicleBody& vehicle,
                                       const std::vector<Handle<WheelCollider>>& wheels, float dt) {
    const GameObject& object = vehicle.game_object();
    // These values are fixed into the body and the model when they are built, so a change in one
    // of them needs a rebuild. Wheel settings are not among them, as they are copied on each call.
    if (!entry.model || wheels != entry.wheels || vehicle.mass != entry.mass ||
        vehicle.chassis_centre != entry.chassis_centre ||
        vehicle.chassis_size != entry.chassis_size) {
        // Has to be set before the build, which adds one wheel to the model for each element.
        entry.wheels = wheels;
        build_vehicle(entry, vehicle);
    }
    // The object was moved from outside, so the body is put where the object is. Its velocity
    // stays as it was.
    if (object.position() != entry.written_position ||
        object.rotation() != entry.written_rotation) {
        const btTransform moved(to_bt(object.rotation()), to_bt(object.position()));
        entry.body->setWorldTransform(moved);
        entry.body->setInterpolationWorldTransform(moved);
        entry.written_position = object.position();
        entry.written_rotation = object.rotation();
    }

    const glm::vec3 origin = object.position();
    const glm::quat to_chassis = glm::inverse(object.rotation());
    const float gravity = dynamics.getGravity().length();
    for (int i = 0; i < entry.model->getNumWheels(); ++i) {
        const WheelCollider& wheel = *entry.wheels[static_cast<std::size_t>(i)];
        // The floor also keeps the divisions by the radius below away from zero.
        const float radius = std::max(wheel.radius, 0.01f);
        btWheelInfo& info = entry.model->getWheelInfo(i);
        // The wheel's offset is turned back into the chassis' axes. For a car at 10, 0, 0 turned
        // 90 degrees about y, a wheel at 11, 0, 0 connects at 0, 0, 1.
        info.m_chassisConnectionPointCS =
            to_bt(to_chassis * (wheel.game_object().position() - origin));
        info.m_wheelsRadius = radius;
        info.m_suspensionRestLength1 = std::max(wheel.suspension_distance, 0.0f);
        // Bullet wants the travel in centimetres, so 0.3 becomes 30.
        info.m_maxSuspensionTravelCm = info.m_suspensionRestLength1 * 100.0f;
        info.m_suspensionStiffness = wheel.suspension_stiffness;
        info.m_wheelsDampingCompression = wheel.damping_compression;
        info.m_wheelsDampingRelaxation = wheel.damping_relaxation;
        info.m_frictionSlip = wheel.friction;
        // Room for the whole car's weight landing on one wheel, and then some.
        info.m_maxSuspensionForce = entry.mass * std::max(gravity, 1.0f) * 8.0f;
        entry.model->setSteeringValue(glm::radians(wheel.steer_angle), i);
        // Braking wins over the motor: Bullet's vehicle heeds the brake only on a wheel whose
        // engine force is zero.
        const bool braking = wheel.brake_torque > 0;
        // Torque over radius gives the force at the tyre: 300 at a radius of 0.3 is 1000. A brake
        // torque of 600 there is 2000, which over a step of 0.02 becomes an impulse of 40.
        entry.model->applyEngineForce(braking ? 0.0f : wheel.motor_torque / radius, i);
        // The model takes the brake as the most impulse it may spend per step.
        entry.model->setBrake(braking ? wheel.brake_torque / radius * dt : 0.0f, i);
    }
}

void PhysicsSystem::Impl::read_back(VehicleEntry& entry, VehicleBody& vehicle, float dt) {
    const btTransform& pose = entry.body->getWorldTransform();
    GameObject& object = vehicle.game_object();
    object.set_position(to_glm(pose.getOrigin()));
    object.set_rotation(glm::normalize(to_glm(pose.getRotation())));
    // Read back from the object and not taken from the body, since storing the pose may round it.
    // A tiny difference would otherwise look like an outside move at the next step.
    entry.written_position = object.position();
    entry.written_rotation = object.rotation();
    vehicle.velocity_ = to_glm(entry.body->getLinearVelocity());

    const glm::quat chassis = object.rotation();
    for (int i = 0; i < entry.model->getNumWheels(); ++i) {
        WheelCollider* wheel = entry.wheels[static_cast<std::size_t>(i)].get();
        if (!wheel) {
            continue;
        }
        // Placing the wheel forgets its contact, so read that first.
        const btWheelInfo& info = entry.model->getWheelInfo(i);
        wheel->grounded_ = info.m_raycastInfo.m_isInContact;
        entry.model->updateWheelTransform(i, false);
        wheel->simulated_ = true;
        // Radians turned in this step become turns per minute: 0.4 in 0.02 seconds is 20 a second,
        // or about 191 rpm. The step length must not be zero.
        wheel->rpm_ = info.m_deltaRotation / dt * 60.0f / glm::two_pi<float>();
        wheel->world_position_ = to_glm(info.m_worldTransform.getOrigin());
        // Applied from right to left: the wheel rolls about its axle, is then steered about the up
        // axis and last turned with the chassis.
        wheel->world_rotation_ = chassis * steer_rotation(*wheel) *
                                 glm::angleAxis(info.m_rotation, glm::vec3(1.0f, 0.0f, 0.0f));
    }
}

// ---------------------------------------------------------------- the system

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<Impl>(world)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsSystem::~PhysicsSystem() = default;

// Registers one shared instance both as a system and as a service. The local pointer ends with
// this call, so the returned reference relies on the world to hold the system.
PhysicsSystem& PhysicsSystem::install(World& world) {
    auto system = std::make_shared<PhysicsSystem>(world);
    world.add_system(system);
    world.set_service<PhysicsSystem>(system);
    return *system;
}

void PhysicsSystem::fixed_step(World& world) {
    // Placed before the vehicles run, so that wheel rays and chassis contacts meet the scene as it
    // is now.
    impl_->place_colliders(world);
    impl_->drop_unseen_colliders();
    // Remaining entries are reason enough to run: when the last vehicle has gone, step_vehicles()
    // still has to reset its wheels and remove it.
    if (!impl_->vehicles.empty() || world.find_component<VehicleBody>()) {
        impl_->step_vehicles(world, world.time().fixed_delta_time);
        // The cars have moved, and their own colliders with them.
        impl_->place_colliders(world);
        impl_->drop_unseen_colliders();
    }
    impl_->report_contacts();
}

// Finds the nearest collider that the mask and the trigger choice let through, at the poses the
// objects have now. The direction may have any length.
std::optional<RaycastHit> PhysicsSystem::raycast(const glm::vec3& origin,
                                                 const glm::vec3& direction, float max_distance,
                                                 std::uint32_t layer_mask, TriggerHits triggers) {
    const float length = glm::length(direction);
    // Written as negations so that a NaN length or distance is turned away too, along with zero
    // and negative ones.
    if (!(length > 0) || !(max_distance > 0)) {
        return std::nullopt;
    }
    const float reach = std::min(max_distance, longest_ray);
    const glm::vec3 unit = direction / length;
    // Placing without dropping: a collider switched off and on again between
    // two steps keeps its pairs, as if the ray had never been cast.
    impl_->place_colliders(impl_->owner);
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + unit * reach);
    ColliderRayCallback callback(from, to, layer_mask, triggers == TriggerHits::hit, nullptr);
    impl_->dynamics.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return std::nullopt;
    }
    RaycastHit hit;
    // The callback accepts only proxies of the collider kind, so both the proxy and its collider
    // are set here.
    hit.collider = proxy_of(callback.m_collisionObject)->collider;
    hit.object = &hit.collider->game_object();
    hit.point = to_glm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(to_glm(callback.m_hitNormalWorld));
    // The fraction refers to the capped reach: 0.25 of a reach of 40 is a distance of 10.
    hit.distance = callback.m_closestHitFraction * reach;
    return hit;
}

// Acts on the vehicles' bodies only, as colliders are kinematic. The suspension force limit
// follows at the next step.
void PhysicsSystem::set_gravity(const glm::vec3& gravity) {
    impl_->dynamics.setGravity(to_bt(gravity));
}

glm::vec3 PhysicsSystem::gravity() const {
    return to_glm(impl_->dynamics.getGravity());
}

// Counts entries, so a collider that has been switched off may still be included until the next
// fixed step drops it.
std::size_t PhysicsSystem::collider_count() const {
    return impl_->colliders.size();
}

// Counts the vehicles as of the last step; one added since then is not included yet.
std::size_t PhysicsSystem::vehicle_count() const {
    return impl_->vehicles.size();
}

} // namespace engine
