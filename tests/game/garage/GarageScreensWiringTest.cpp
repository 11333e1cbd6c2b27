/*
 * Checks the garage and map selection screens through their type information instead of one
 * operation at a time. One table gives each screen's scene name, type, widget names and silent
 * operations, and the tests loop over it. The first two tests enter the real scenes through the
 * fixture; the last builds a scene around a component with no widgets. A new wire or operation is
 * therefore tested as soon as the type lists it.
 */
#include "GarageFixture.hpp"
#include "engine/ui/ScreenLoader.hpp"

#include <set>

using testing_support::GarageFixture;

namespace {

std::vector<std::string> wire_names(const engine::TypeInfo& type) {
    std::vector<std::string> names;
    for (const auto& wire : type.wires()) {
        names.push_back(wire.name);
    }
    return names;
}

// The string is a purchase descriptor of number, key and price, which the 100000 cash stored by
// the click test can pay for. Methods with neither a bool nor a string parameter get an empty
// argument.
engine::Argument argument_for(const engine::MethodInfo& method) {
    if (method.parameter == "bool") {
        return true;
    }
    if (method.parameter == "string") {
        return std::string("100,Map_Desert,2000");
    }
    return {};
}

struct Screen {
    const char* scene;
    const engine::TypeInfo& type;
    std::vector<std::string> widgets;
    // The operations that play no click.
    std::set<std::string> silent;
};

const Screen screens[] = {
    {"Garage",
     game::GarageManager::static_type(),
     {"Cars", "Select_btn", "Unlock_btn", "Lock_pnl", "Next_btn", "Previous_btn",
      "InsufficientCashPanel", "priceText", "Cash_txt", "Player_Rank_txt", "Player_XP_FillImage",
      "Speed_Fill", "RF_Fill", "Brake_Fill", "Speed_value", "RF_value", "Brake_value",
      "MyGarageAnimator"},
     {"IsPurchased", "SetVariationValues"}},
    {"MapSelector",
     game::MapSelector::static_type(),
     {"RootPanel", "InsufficientCashPanel", "Cash_txt", "Player_Rank_txt", "Player_XP_FillImage",
      "HW_WeatherPanel", "D_WeatherPanel", "F_WeatherPanel", "S_WeatherPanel", "Desert_Lock",
      "Forrest_Lock", "Snow_Lock", "Locks", "LoadingScreen", "Tip_txt", "MyMapSelectorAnimator"},
     {"OpenLoadingScreen", "lockThings", "HIdeInsufficentCash", "LoadGamePlay"}},
};

} // namespace

class GarageScreens : public GarageFixture {
protected:
    engine::Component& component(const Screen& screen) {
        if (screen.scene == std::string("Garage")) {
            return *garage;
        }
        return *map;
    }
};

TEST_F(GarageScreens, EveryWidgetFieldIsWiredByNameAndEveryOneIsRequired) {
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.scene);
        // Vectors compare in order, so the table must list widgets in the order the type declares
        // its wires.
        EXPECT_EQ(wire_names(screen.type), screen.widgets);
        for (const auto& wire : screen.type.wires()) {
            EXPECT_FALSE(wire.optional) << wire.name;
        }
        enter(screen.scene);
        EXPECT_EQ(engine::ScreenLoader::unbound_wires(component(screen)),
                  std::vector<std::string>{});
    }
}

TEST_F(GarageScreens, EveryButtonOperationClicksOnceAndTheDisplayStepsStaySilent) {
    for (const auto& screen : screens) {
        for (const auto& method : screen.type.methods()) {
            SCOPED_TRACE(std::string(screen.scene) + "." + method.name);
            // Each operation gets a fresh entry, because the check below expects exactly 0 or 1
            // click and one operation may leave the scene or open a panel.
            enter(screen.scene,
                  [](platform::HeadlessPlatform& p) { p.store().set_int("Cash", 100000); });
            ASSERT_TRUE(component(screen).call(method.name, argument_for(method)));
            EXPECT_EQ(clicks(), screen.silent.contains(method.name) ? 0 : 1);
        }
    }
}

// A screen file may leave widgets out; every operation then skips them.
TEST(GarageScreensWithoutWidgets, EveryOperationRunsOnABareScreen) {
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.scene);
        platform::HeadlessPlatform headless;
        auto& world = headless.world();
        engine::Component* bare = nullptr;
        // The builder runs when the scene opens and sets bare, so bare stays null until then.
        world.register_scene("Bare", [&](engine::World& w) {
            game::add_persistent_objects(w);
            auto& object = w.create_object(screen.scene);
            if (screen.scene == std::string("Garage")) {
                bare = &object.add_component<game::GarageManager>();
            } else {
                bare = &object.add_component<game::MapSelector>();
            }
        });
        // Some operations change scene, so the names they may ask for are registered with just the
        // persistent objects in them.
        for (const char* next : {"Garage", "MapSelector", "GameModeSelection", "Level_1"}) {
            world.register_scene(next, [](engine::World& w) { game::add_persistent_objects(w); });
        }
        ASSERT_TRUE(world.open_scene("Bare"));
        headless.run_frames(2);
        for (const auto& method : screen.type.methods()) {
            EXPECT_TRUE(bare->call(method.name, argument_for(method))) << method.name;
            // The second call meets the state the first one left, with no frame run in between.
            EXPECT_TRUE(bare->call(method.name, argument_for(method))) << method.name << " again";
        }
        headless.run_frames(2);
    }
}
