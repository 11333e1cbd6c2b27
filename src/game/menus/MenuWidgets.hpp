#pragma once

#include "engine/core/NumberFormat.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Widgets.hpp"

#include <algorithm>

// What the menu screens do to their widgets. Like the show/write helpers, each
// skips a widget that the scene left out.
namespace game::menu {

inline void set_fill(const engine::Handle<engine::Image>& bar, float amount) {
    if (bar) {
        bar->set_fill_amount(amount);
    }
}

inline void set_interactable(const engine::Handle<engine::Button>& button, bool interactable) {
    if (button) {
        button->interactable = interactable;
    }
}

// The header every menu screen shows: the rank, the cash and the experience bar.
inline void show_header(const engine::Store& store, const engine::Handle<engine::Image>& xp_bar,
                        float xp_fill, const engine::Handle<engine::Text>& rank,
                        const engine::Handle<engine::Text>& cash) {
    set_fill(xp_bar, xp_fill);
    write(rank, engine::NumberFormat::integer(static_cast<long long>(store.get_int("Rank"))));
    write(cash, engine::NumberFormat::integer(static_cast<long long>(store.get_int("Cash"))));
}

// For inspection.
inline float fill_of(const engine::Handle<engine::Image>& bar) {
    return bar ? bar->fill_amount() : 0.0f;
}

// Hides one item of a row and centres the others again across the row.
inline void hide_from_row(engine::GameObject& item) {
    item.set_active(false);
    auto* row = item.parent();
    if (!row) {
        return;
    }
    float left = 0;
    float right = 0;
    bool any = false;
    for (auto* sibling : row->children()) {
        const auto* rect = sibling->get_component<engine::RectTransform>();
        if (!rect || !sibling->active_self()) {
            continue;
        }
        const float half = rect->size_delta.x * 0.5f;
        left = any ? std::min(left, rect->anchored_position.x - half)
                   : rect->anchored_position.x - half;
        right = any ? std::max(right, rect->anchored_position.x + half)
                    : rect->anchored_position.x + half;
        any = true;
    }
    const float shift = -(left + right) * 0.5f;
    for (auto* sibling : row->children()) {
        if (auto* rect = sibling->get_component<engine::RectTransform>()) {
            rect->anchored_position.x += shift;
        }
    }
}

inline bool can_press(const engine::Handle<engine::Button>& button) {
    return button && button->interactable;
}

} // namespace game::menu
