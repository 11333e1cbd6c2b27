/*
 * Starts a provider and passes its completion report on through the main-thread queue.
 */
#include "engine/ads/AdService.hpp"

#include "engine/ads/MainThreadQueue.hpp"

#include <atomic>

namespace engine {

AdService::AdService(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}

void AdService::initialize(InitializationCallback on_complete) {
    auto reported = std::make_shared<std::atomic<bool>>(false);
    start_initialization([queue = queue_, on_complete = std::move(on_complete),
                          reported](InitializationStatus status) {
        // exchange() returns the previous value, so when reports race from several threads at most
        // one gets past this test.
        if (reported->exchange(true) || !on_complete) {
            return;
        }
        queue->post([on_complete, status = std::move(status)] { on_complete(status); });
    });
}

} // namespace engine
