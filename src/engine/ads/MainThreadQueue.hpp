#pragma once

#include "engine/core/System.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// The one way work from other threads reaches game state. Any thread may
// post; the main thread runs the closures at the start of each frame, before
// any component hook, so a report posted during a frame is handled at the
// start of the next. Each closure runs exactly once, in the order posted.
// A drain runs what was posted before it began; what those closures post runs
// at the next drain, so a closure that reposts itself cannot stall a frame.
class MainThreadQueue : public System {
public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task);
    std::size_t pending() const;
    // Blocks until at least `count` closures wait, or the timeout passes;
    // for front ends and tests that wait on a worker. False on timeout.
    bool wait_for_pending(std::size_t count, std::chrono::milliseconds timeout) const;

    // Main thread. Returns how many closures ran. A closure that throws is
    // logged; the others still run.
    std::size_t drain();
    // Drains so far; the one under way counts.
    std::uint64_t drains() const { return drains_; }
    // Runs at the start of every drain with its number, before the drain takes
    // its batch: what it posts runs in that drain. A played-back recording
    // hands in its recorded reports here.
    using Feed = std::function<void(std::uint64_t drain)>;
    void set_feed(Feed feed) { feed_ = std::move(feed); }

    void begin_frame(World&) override { drain(); }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::vector<Task> tasks_;
    std::uint64_t drains_ = 0; // main thread only
    Feed feed_;
};

} // namespace engine
