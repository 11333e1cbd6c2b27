/*
 * Puts five menu components, one at a time, on an otherwise empty object and calls every method
 * its type lists, by name. Nothing is wired to the component, so each call meets unset widgets.
 * The scene has to be opened first, because its builder is what creates the component and fills in
 * the pointer used by the loop.
 */
#include "game/menus/GameMode_Select.hpp"
#include "game/menus/Locker.hpp"
#include "game/menus/MainMenuScript.hpp"
#include "game/menus/MissionSelectorScript.hpp"
#include "game/menus/SettingsScript.hpp"
#include "game/scenes/PersistentObjects.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <functional>
#include <gtest/gtest.h>

// A screen file may leave widgets out; every operation must then skip them.
TEST(MenusWithoutWidgets, EveryOperationRunsOnABareScreen) {
    using Add = std::function<engine::Component&(engine::GameObject&)>;
    const std::pair<const char*, Add> screens[] = {
        {"MainMenuScript",
         [](auto& o) -> auto& {return o.template add_component<game::MainMenuScript>();
}
}
, {"GameMode_Select",
   [](auto& o) -> auto& {return o.template add_component<game::GameMode_Select>();
}
}
, {"MissionSelectorScript",
   [](auto& o) -> auto& {return o.template add_component<game::MissionSelectorScript>();
}
}
, {"SettingsScript", [](auto& o) -> auto& {return o.template add_component<game::SettingsScript>();
}
}
, {"Locker", [](auto& o) -> auto& {return o.template add_component<game::Locker>();
}
}
,
}
;
for (const auto& entry : screens) {
    // Named copies: clang 14 cannot capture structured bindings in a lambda.
    const auto& name = entry.first;
    const auto& add = entry.second;
    SCOPED_TRACE(name);
    // A new platform for each entry keeps stored values and scene changes of one screen away from
    // the next.
    platform::HeadlessPlatform headless;
    auto& world = headless.world();
    engine::Component* screen = nullptr;
    world.register_scene("Bare", [&](engine::World& w) {
        game::add_persistent_objects(w);
        screen = &add(w.create_object(name));
    });
    // Gives a method that leaves for the main menu a scene to find.
    world.register_scene("MainMenuScene",
                         [](engine::World& w) { game::add_persistent_objects(w); });
    ASSERT_TRUE(world.open_scene("Bare"));
    headless.run_frames(10); // past the mission screen's automatic selection
    ASSERT_EQ(screen->type().name(), name);
    for (const auto& method : screen->type().methods()) {
        // Stays empty for a method whose parameter is neither bool nor float.
        engine::Argument argument;
        if (method.parameter == "bool") {
            argument = true;
        } else if (method.parameter == "float") {
            argument = 0.25f;
        }
        EXPECT_TRUE(screen->call(method.name, argument)) << method.name;
    }
    // Runs what the calls left for later frames. It comes after the loop because a scene change in
    // these frames could remove the component.
    headless.run_frames(2);
}
}
