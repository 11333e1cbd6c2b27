/*
 * Checks the queue that carries work from other threads to the one that owns the game's state. Any
 * thread may post a task, but tasks run only inside a drain, on the thread that calls it. A world
 * can also do the draining, when the queue is added to it as a system. The tests cover order,
 * overlap, tasks that post or throw, and waiting.
 */
#include "engine/ads/MainThreadQueue.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using engine::MainThreadQueue;
using engine::World;
using namespace std::chrono_literals;

namespace {

TEST(MainThreadQueue, PostsFromManyThreadsRunOnceEachInOrderAndOnlyAtTheDrain) {
    constexpr int threads = 4;
    constexpr int per_thread = 200;
    MainThreadQueue queue;
    const auto main_thread = std::this_thread::get_id();
    // Plain (non-atomic) state, as game state is: only the drain may touch it.
    std::vector<std::vector<int>> received(threads);
    int off_main_thread = 0;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied, as the loop moves on while the thread runs; the rest is
        // shared by reference.
        posters.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                queue.post([&, t, i] {
                    off_main_thread += std::this_thread::get_id() != main_thread;
                    received[t].push_back(i);
                });
            }
        });
    }
    // With every poster finished, the counts below are exact: 4 x 200 = 800 tasks.
    for (auto& poster : posters) {
        poster.join();
    }
    for (const auto& list : received) {
        EXPECT_TRUE(list.empty()) << "nothing runs before the drain";
    }
    EXPECT_EQ(queue.pending(), static_cast<std::size_t>(threads * per_thread));

    EXPECT_EQ(queue.drain(), static_cast<std::size_t>(threads * per_thread));
    EXPECT_EQ(queue.drain(), 0u) << "a second drain runs nothing again";
    EXPECT_EQ(off_main_thread, 0);
    for (const auto& list : received) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(per_thread));
        for (int i = 0; i < per_thread; ++i) {
            // Order is checked within each poster's own list. How the four threads mix with each
            // other is left open.
            EXPECT_EQ(list[i], i);
        }
    }
}

TEST(MainThreadQueue, NothingIsLostOrRepeatedWhilePostingAndDrainingOverlap) {
    constexpr int total = 20000;
    MainThreadQueue queue;
    std::vector<int> received;
    std::atomic<bool> done = false;
    std::thread poster([&] {
        for (int i = 0; i < total; ++i) {
            queue.post([&received, i] { received.push_back(i); });
        }
        // Set after the last post, so once the loop below sees it, every task is already in the
        // queue.
        done = true;
    });
    while (!done) {
        queue.drain();
    }
    poster.join();
    // Picks up what was posted between the loop's last drain and the flag being set.
    queue.drain();

    ASSERT_EQ(received.size(), static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        ASSERT_EQ(received[i], i);
    }
}

TEST(MainThreadQueue, WhatADrainPostsRunsAtTheNextDrain) {
    MainThreadQueue queue;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // The task puts itself back each time it runs. A drain that went on until the queue was
        // empty would never return.
        queue.post(again);
    };
    queue.post(again);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, AThrowingTaskIsLoggedAndTheRestStillRun) {
    // The log is shared by the whole process, so lines from earlier tests are cleared first.
    engine::Log::instance().clear();
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([] { throw std::runtime_error("no such panel"); });
    queue.post([&] { ran.push_back(3); });
    // The count takes in the task that threw: it was run, though it did not finish.
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    bool logged = false;
    for (const auto& line : engine::Log::instance().lines()) {
        logged |= line.level == engine::Log::Level::Error &&
                  line.text.find("no such panel") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST(MainThreadQueue, AsAFrameSystemItDeliversBeforeTheNextFramesHooks) {
    struct Reader : engine::Component {
        ENGINE_COMPONENT(Reader)
        int* value = nullptr;
        MainThreadQueue* queue = nullptr;
        std::vector<int> seen;
        void on_update() override {
            seen.push_back(*value);
            // Posted mid-frame, handled at the start of the next one.
            queue->post([v = value] { *v += 10; });
        }
    };
    World world;
    auto queue = std::make_shared<MainThreadQueue>();
    world.add_system(queue);
    int value = 0;
    auto& reader = world.create_object("reader").add_component<Reader>();
    reader.value = &value;
    reader.queue = queue.get();

    // The thread is joined at once, so the task is surely queued. The value still stays 0, because
    // only a frame drains it.
    std::thread([&] { queue->post([&] { value = 1; }); }).join();
    EXPECT_EQ(value, 0);
    world.step(1.0 / 60.0);
    world.step(1.0 / 60.0);
    // The first frame drains the 1 before the hook reads it, and the hook then posts +10. The
    // second frame drains that and the hook reads 11.
    EXPECT_EQ(reader.seen, (std::vector<int>{1, 11}));
}

TEST(MainThreadQueue, WaitingForPostsWakesOnTheWorkersPost) {
    MainThreadQueue queue;
    // With nothing posted and no time to wait, it gives up and returns false.
    EXPECT_FALSE(queue.wait_for_pending(1, 0ms));
    std::thread worker([&] {
        queue.post([] {});
        queue.post([] {});
    });
    // Asks for two, so waking on the first post is not enough. The ten seconds are only an upper
    // limit.
    EXPECT_TRUE(queue.wait_for_pending(2, 10s));
    worker.join();
    EXPECT_EQ(queue.drain(), 2u);
}

} // namespace
