#pragma once

#include "engine/core/World.hpp"
#include "game/diagnostics/FPSCounter.hpp"
#include "game/diagnostics/FPSscript.hpp"

namespace game {

// Shows and hides a scene's frame-rate readouts with F3. Whether they show
// is one choice for the whole process (the launch option --show-fps sets it
// at start), so it carries over from scene to scene.
class FrameRateToggle : public engine::Component {
    ENGINE_COMPONENT(FrameRateToggle)
public:
    static bool shown;

    engine::Handle<FPSscript> overlay;
    engine::Handle<FPSCounter> counter;

    void on_start() override { apply(); }
    void on_update() override;
    void Toggle();

    static void describe(engine::TypeBuilder<FrameRateToggle>& type);

private:
    void apply();
};

} // namespace game
