#include "game/diagnostics/FPSscript.hpp"

#include "engine/core/NumberFormat.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/GuiOverlay.hpp"

#include <cmath>

namespace game {

// The drawing pass runs once per displayed frame, so this is where displayed
// frames are counted; the rules' ticks may be more or fewer.
void FPSscript::on_gui() {
    frame_displayed(time().display_delta_time);
    if (draws) {
        draw();
    }
}

void FPSscript::frame_displayed(float unscaled_frame_time) {
    smoothedFrameTime += (unscaled_frame_time - smoothedFrameTime) * 0.1f;
}

std::string FPSscript::label_text() const {
    const double milliseconds = smoothedFrameTime * 1000.0;
    const double rate = 1.0 / smoothedFrameTime;
    // Before the first timed frame there is no rate to show.
    const std::string shown_rate =
        std::isfinite(rate) ? engine::NumberFormat::fixed(rate, 0) : std::string("-");
    return engine::NumberFormat::fixed(milliseconds, 1) + " ms (" + shown_rate + " fps)";
}

void FPSscript::draw() const {
    auto* overlay = world().service<engine::GuiOverlay>();
    if (!overlay) {
        return;
    }
    const auto* screen = world().service<engine::Screen>();
    const glm::vec2 size = screen ? screen->size() : engine::Screen::default_size;
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    const int line = h * 2 / 100;
    engine::GuiStyle style;
    style.alignment = engine::TextAlignment::UpperLeft;
    style.font_size = line;
    style.color = {0.0f, 0.0f, 0.5f, 1.0f};
    overlay->label({0, 0, static_cast<float>(w), static_cast<float>(line)}, label_text(), style);
}

void FPSscript::describe(engine::TypeBuilder<FPSscript>& type) {
    type.field("smoothedFrameTime", &FPSscript::smoothedFrameTime)
        .property("text", [](const FPSscript& self) { return self.label_text(); });
}

} // namespace game
