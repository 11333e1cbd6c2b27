/*
 * Gathers closures from any thread under a mutex and runs them in batches on the thread that calls
 * drain().
 */
#include "engine/ads/MainThreadQueue.hpp"

#include "engine/core/Log.hpp"

#include <exception>

namespace engine {

void MainThreadQueue::post(Task task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

bool MainThreadQueue::wait_for_pending(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Returns true at once when enough closures already wait; the predicate also absorbs spurious
    // wake-ups.
    return posted_.wait_for(lock, timeout, [&] { return tasks_.size() >= count; });
}

std::size_t MainThreadQueue::drain() {
    ++drains_;
    // The feed runs before the mutex is taken because it may call post(), which locks it. The
    // first drain passes it 1.
    if (feed_) {
        feed_(drains_);
    }
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // Run outside the lock: a closure may post, and a worker must never wait
    // on game code.
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& error) {
            log_error("main-thread task failed: {}", error.what());
        } catch (...) {
            log_error("main-thread task failed");
        }
    }
    return batch.size();
}

} // namespace engine
