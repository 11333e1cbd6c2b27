#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace game {

// Counts displayed frames over half-second windows of real time and shows
// the rate in a label of the scene's user interface.
class FPSCounter : public engine::Component {
    ENGINE_COMPONENT(FPSCounter)
public:
    static constexpr float fpsMeasurePeriod = 0.5f;
    static constexpr const char* display = "{0} FPS";

    engine::Handle<engine::Text> m_Text;

    void on_start() override;
    void on_gui() override;

    // One displayed frame, ending at this real time since start-up.
    void frame_displayed(double realtime_since_startup);
    // Real time as the display lives it: the rules' clock lets go of most of
    // a long stall, the readout must not.
    double displayed_realtime() const { return displayed_realtime_; }

    static void describe(engine::TypeBuilder<FPSCounter>& type);

private:
    int m_FpsAccumulator = 0;
    float m_FpsNextPeriod = 0;
    int m_CurrentFps = 0;
    double displayed_realtime_ = 0;
};

} // namespace game
