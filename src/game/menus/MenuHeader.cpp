/*
 * Keeps the rank, cash and experience header in step with the store. on_start draws once without
 * comparing; after that on_update takes a new snapshot and redraws only when it differs from the
 * one last shown. The bar's fill is worked out here but kept in the session, and the header is
 * drawn from there.
 */
#include "game/menus/MenuHeader.hpp"

#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"

#include <algorithm>

namespace game {

void MenuHeader::on_start() {
    // From the store, not only the main menu's fill: a screen may come first.
    show(stored());
}

void MenuHeader::on_update() {
    const Shown now = stored();
    if (now != shown) {
        show(now);
    }
}

MenuHeader::Shown MenuHeader::stored() const {
    const auto& store = progress(*this);
    return {store.get_int(ProgressKeys::Rank), store.get_int(ProgressKeys::Cash),
            store.get_int(ProgressKeys::XP), ProgressKeys::next_rank_points(store)};
}

void MenuHeader::show(const Shown& values) {
    // Compares with the old snapshot, so it must come before shown is overwritten. A change of
    // cash alone keeps the session's fill. 150 points of 600 give 0.25; more points than the next
    // rank needs give a full bar.
    if (values.xp != shown.xp || values.next_rank != shown.next_rank) {
        session().xp_fill_value = std::clamp(
            static_cast<float>(values.xp) / static_cast<float>(values.next_rank), 0.0f, 1.0f);
    }
    shown = values;
    menu::show_header(progress(*this), Player_XP_FillImage, session().xp_fill_value,
                      Player_Rank_txt, Cash_txt);
}

void MenuHeader::describe(engine::TypeBuilder<MenuHeader>& type) {
    type.wire("Player_XP_FillImage", &MenuHeader::Player_XP_FillImage)
        .wire("Player_Rank_txt", &MenuHeader::Player_Rank_txt)
        .wire("Cash_txt", &MenuHeader::Cash_txt)
        .property("Player_Rank_txt",
                  [](const MenuHeader& self) { return label_text(self.Player_Rank_txt); })
        .property("Cash_txt", [](const MenuHeader& self) { return label_text(self.Cash_txt); })
        .property("Player_XP_FillImage",
                  [](const MenuHeader& self) { return menu::fill_of(self.Player_XP_FillImage); });
}

} // namespace game
