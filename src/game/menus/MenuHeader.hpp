#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// The rank, cash and experience header of every menu screen. It follows the
// store, so cash a video or a page pays, or a purchase takes, shows at once
// on whatever screen is open.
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
    struct Shown {
        int rank = 0;
        int cash = 0;
        int xp = 0;
        int next_rank = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown stored() const;
    void show(const Shown& values);

    Shown shown;
};

} // namespace game
