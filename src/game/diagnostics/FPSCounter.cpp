#include "game/diagnostics/FPSCounter.hpp"

#include <fmt/format.h>

namespace game {

void FPSCounter::on_start() {
    displayed_realtime_ = time().realtime_since_startup;
    m_FpsNextPeriod = static_cast<float>(displayed_realtime_) + fpsMeasurePeriod;
}

// Counted in the drawing pass: once per displayed frame.
void FPSCounter::on_gui() {
    displayed_realtime_ += time().display_delta_time;
    frame_displayed(displayed_realtime_);
}

void FPSCounter::frame_displayed(double realtime_since_startup) {
    m_FpsAccumulator += 1;
    if (realtime_since_startup <= m_FpsNextPeriod) {
        return;
    }
    m_CurrentFps = static_cast<int>(static_cast<float>(m_FpsAccumulator) / fpsMeasurePeriod);
    m_FpsAccumulator = 0;
    // By one period, not to now: after a stall the windows catch up one
    // frame at a time.
    m_FpsNextPeriod += fpsMeasurePeriod;
    if (auto* label = m_Text.get()) {
        label->set_text(fmt::format(fmt::runtime(display), m_CurrentFps));
    }
}

void FPSCounter::describe(engine::TypeBuilder<FPSCounter>& type) {
    type.field("m_FpsAccumulator", &FPSCounter::m_FpsAccumulator)
        .field("m_FpsNextPeriod", &FPSCounter::m_FpsNextPeriod)
        .field("m_CurrentFps", &FPSCounter::m_CurrentFps)
        .wire("m_Text", &FPSCounter::m_Text);
}

} // namespace game
