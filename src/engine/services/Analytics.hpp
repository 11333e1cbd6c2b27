#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Named custom events about how the game is played.
class Analytics {
public:
    struct Event {
        std::string name;
        double time = 0; // seconds since start-up
    };

    virtual ~Analytics() = default;
    virtual void custom_event(const std::string& name) = 0;
};

// Keeps every event in memory: for tests and scenarios.
class RecordingAnalytics : public Analytics {
public:
    void custom_event(const std::string& name) override;
    std::vector<Event> events() const;
    void set_clock(const double* seconds) { clock_ = seconds; }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    const double* clock_ = nullptr;
};

} // namespace engine
