#pragma once

#include "engine/ui/RangeControl.hpp"

namespace engine {

// A value from 0 to 1 shown by a handle that covers `handle_size` of the bar
// (the volume controls). Dragging puts the handle's centre under the pointer.
class Scrollbar : public RangeControl {
    ENGINE_COMPONENT(Scrollbar)
public:
    Scrollbar() = default;
    explicit Scrollbar(float value) { set_value_without_notify(value); }

    float handle_size() const { return handle_size_; }
    void set_handle_size(float size);
    // The handle's rectangle within the bar's rectangle, for drawing.
    Rect handle_rect(const Rect& bar) const;

    static void describe(TypeBuilder<Scrollbar>& type);

protected:
    float value_at(const Rect& rect, glm::vec2 point) const override;

private:
    float handle_size_ = 0.2f;
};

} // namespace engine
