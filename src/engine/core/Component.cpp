/*
 * Forwards a component's requests for time, routines and delayed calls to the world that owns its
 * object, passing the component along so the world knows who asked. The forwarding calls go
 * through owner_, which GameObject::attach sets, so they need an attached component. A named call
 * made at once is resolved here instead, through the type information.
 */
#include "engine/core/Component.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace engine {

World& Component::world() const {
    return owner_->world();
}
const Time& Component::time() const {
    return owner_->world().time();
}

void Component::tell_world_enabled_changed() {
    // Until attach there is no owner, so a flag set before then changes without telling any world.
    if (owner_) {
        owner_->world().component_changed(*this);
    }
}

bool Component::is_active_and_enabled() const {
    // The owner's active flag can still be true once destruction is pending, hence the separate
    // test.
    return enabled_ && owner_ && owner_->active_in_hierarchy() && !owner_->is_destroyed();
}

void Component::start_routine(Routine routine) {
    world().start_routine(*this, std::move(routine));
}
void Component::stop_all_routines() {
    world().stop_routines(*this);
}

void Component::invoke(std::string_view method, double delay) {
    world().invoke(*this, method, delay, 0, false);
}

void Component::invoke_repeating(std::string_view method, double delay, double interval) {
    world().invoke(*this, method, delay, interval, true);
}

void Component::cancel_invoke() {
    world().cancel_invoke(*this, {});
}
void Component::cancel_invoke(std::string_view method) {
    world().cancel_invoke(*this, method);
}
bool Component::is_invoking(std::string_view method) const {
    return world().is_invoking(*this, method);
}

bool Component::call(std::string_view method, const Argument& argument) {
    const MethodInfo* info = type().find_method(method);
    if (!info) {
        log_warning("{} has no operation named {}", type().name(), method);
        return false;
    }
    if (!info->call(*this, argument)) {
        log_warning("{}.{} takes {}, not {}", type().name(), method,
                    info->parameter.empty() ? "no argument" : info->parameter,
                    describe_argument(argument));
        return false;
    }
    return true;
}

} // namespace engine
