/*
 * Wraps a coroutine that pauses for a stated wait. Each co_await stores its Wait in the promise
 * and suspends; whoever holds the handle reads the wait there and resumes the coroutine when it is
 * over. A Routine owns the coroutine frame until release() hands it on.
 */
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct Wait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds, EndOfFrame };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
};

// Awaitables of a routine: `co_await wait_seconds(2);`
inline Wait wait_seconds(double seconds) {
    return {Wait::Kind::GameSeconds, seconds};
}
inline Wait wait_real_seconds(double seconds) {
    return {Wait::Kind::RealSeconds, seconds};
}
inline Wait next_frame() {
    return {Wait::Kind::NextFrame, 0};
}
inline Wait end_of_frame() {
    return {Wait::Kind::EndOfFrame, 0};
}

// A timed routine: a coroutine that a component starts with start_routine()
// and the world resumes when its wait is over.
class Routine {
public:
    struct promise_type {
        Wait wait;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The body does not run until the first resume, so anything passed by reference must still
        // exist by then.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The frame outlives the end of the body, so the holder can ask whether it is done, and
        // must destroy it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        // Being the promise's only await_transform, it limits co_await to a Wait.
        Awaiter await_transform(Wait next) {
            wait = next;
            return {};
        }
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // The caller takes over the frame and must destroy it; this object is left empty.
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = {};
    }

    Handle handle_;
};

} // namespace engine
