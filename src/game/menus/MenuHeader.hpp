#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// The rank, cash and experience header on a screen whose own component does
// not show it (the mission and free-cash screens), so every menu screen
// carries it. Cash earned on the screen shows at once.
class MenuHeader : public engine::Component {
    ENGINE_COMPONENT(MenuHeader)
public:
    engine::Handle<engine::Image> Player_XP_FillImage;
    engine::Handle<engine::Text> Player_Rank_txt;
    engine::Handle<engine::Text> Cash_txt;

    void on_start() override;
    void on_update() override;

    static void describe(engine::TypeBuilder<MenuHeader>& type);

private:
    int shown_cash = 0;
};

} // namespace game
