/*
 * Fills the whole header once at the start, then on each update compares the stored cash with the
 * last amount drawn and rewrites only that text when they differ, so rank and experience keep
 * their starting values.
 */
#include "game/menus/MenuHeader.hpp"

#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"

namespace game {

void MenuHeader::on_start() {
    const auto& store = progress(*this);
    menu::show_header(store, Player_XP_FillImage, session().xp_fill_value, Player_Rank_txt,
                      Cash_txt);
    // Matches what show_header has just written, so the first update does not redraw an unchanged
    // amount.
    shown_cash = store.get_int("Cash");
}

void MenuHeader::on_update() {
    const int cash = progress(*this).get_int("Cash");
    // Tests for any difference, so spending refreshes the text too.
    if (cash != shown_cash) {
        shown_cash = cash;
        write(Cash_txt, engine::NumberFormat::integer(static_cast<long long>(cash)));
    }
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
