/*
 * Collects events in memory under one mutex, which both the writer and the copying reader take.
 */
#include "engine/services/Analytics.hpp"

namespace engine {

void RecordingAnalytics::custom_event(const std::string& name) {
    std::lock_guard lock(mutex_);
    events_.push_back({name, clock_ ? *clock_ : 0.0});
}

std::vector<Analytics::Event> RecordingAnalytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

} // namespace engine
