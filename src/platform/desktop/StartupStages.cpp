/*
 * Splits start-up into consecutive stages: each mark() measures time and heap against the previous
 * reading, stores the difference and becomes the new reference point. The totals and both text
 * forms are computed from the stored stages on request.
 */
#include "platform/desktop/StartupStages.hpp"

#include "platform/desktop/MemoryUse.hpp"

#include <fmt/format.h>

namespace platform {

StartupStages::StartupStages()
    : last_(std::chrono::steady_clock::now()), heap_at_start_(MemoryUse::heap_in_use()),
      last_heap_(heap_at_start_) {}

void StartupStages::mark(std::string name, bool driver) {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t heap = MemoryUse::heap_in_use();
    // Both sizes are made signed before subtracting, since an unsigned difference would wrap when
    // a stage freed memory.
    stages_.push_back(
        Stage{std::move(name), std::chrono::duration<double, std::milli>(now - last_).count(),
              static_cast<long long>(heap) - static_cast<long long>(last_heap_), driver});
    last_ = now;
    last_heap_ = heap;
}

// Leaves the time and heap references alone, so the next mark() still measures from the last one.
void StartupStages::add(Stage stage) {
    stages_.push_back(std::move(stage));
}

double StartupStages::total_ms() const {
    double total = 0;
    for (const auto& stage : stages_) {
        total += stage.ms;
    }
    return total;
}

long long StartupStages::game_heap() const {
    long long total = static_cast<long long>(heap_at_start_);
    for (const auto& stage : stages_) {
        total += stage.driver ? 0 : stage.heap_growth;
    }
    return total;
}

long long StartupStages::driver_heap() const {
    long long total = 0;
    for (const auto& stage : stages_) {
        total += stage.driver ? stage.heap_growth : 0;
    }
    return total;
}

std::string StartupStages::summary() const {
    std::string text = fmt::format("start-up {:.0f} ms:", total_ms());
    const char* separator = " ";
    for (const auto& stage : stages_) {
        text += fmt::format("{}{} {:.1f}", separator, stage.name, stage.ms);
        separator = ", ";
    }
    return text;
}

std::string StartupStages::json() const {
    std::string stages;
    for (const auto& stage : stages_) {
        // Doubled braces print as single ones. KiB are truncated per stage, while the totals
        // divide the summed bytes: two stages of 1000 bytes show 0 each but add 1 to the total.
        stages += fmt::format("{}{{\"stage\":\"{}\",\"ms\":{:.2f},\"heap_kib\":{},\"driver\":{}}}",
                              stages.empty() ? "" : ",", stage.name, stage.ms,
                              stage.heap_growth / 1024, stage.driver);
    }
    return fmt::format("{{\"first_frame_ms\":{:.2f},\"game_heap_kib\":{},\"driver_heap_kib\":{},"
                       "\"stages\":[{}]}}",
                       total_ms(), game_heap() / 1024, driver_heap() / 1024, stages);
}

} // namespace platform
