#pragma once

#include "engine/core/World.hpp"

#include <string>

namespace game {

// A smoothed frame time and frame rate in the top-left corner, drawn on the
// immediate-mode overlay. It counts displayed frames in real time, so it
// keeps going while the game is paused.
class FPSscript : public engine::Component {
    ENGINE_COMPONENT(FPSscript)
public:
    // Off, it still measures but draws nothing.
    bool draws = true;

    void on_gui() override;

    // One displayed frame of this real length.
    void frame_displayed(float unscaled_frame_time);
    // "16.7 ms (60 fps)"
    std::string label_text() const;

    static void describe(engine::TypeBuilder<FPSscript>& type);

private:
    void draw() const;

    float smoothedFrameTime = 0;
};

} // namespace game
