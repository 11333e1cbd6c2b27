#include "engine/ui/BackAction.hpp"

namespace engine {

void BackAction::fire() {
    // A callback may close the panel and drop this list; run it as it was.
    auto keep = shared_from_this();
    const auto callbacks = on_back;
    for (const auto& callback : callbacks) {
        if (callback) {
            callback();
        }
    }
}

void BackAction::describe(TypeBuilder<BackAction>& type) {
    type.method("fire", &BackAction::fire);
}

} // namespace engine
