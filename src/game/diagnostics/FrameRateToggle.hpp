#pragma once

#include "engine/core/World.hpp"
#include "game/diagnostics/FPSCounter.hpp"
#include "game/diagnostics/FPSscript.hpp"

namespace game {

// Shows and hides a scene's frame-rate readouts with F3. Whether they show
// is one choice for the whole world (the launch option --show-fps sets it
// before the first scene), so it carries over from scene to scene and only a
// new world resets it.
class FrameRateToggle : public engine::Component {
    ENGINE_COMPONENT(FrameRateToggle)
public:
    static engine::ClassValue<bool> shown;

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
