#pragma once

#include "engine/core/World.hpp"

namespace game {

// A back button to the main menu for screens that have nothing else to do.
class SettingsScript : public engine::Component {
    ENGINE_COMPONENT(SettingsScript)
public:
    // Silent on purpose: the screen that leaves plays no click.
    void load_BackToMainMenu();

    static void describe(engine::TypeBuilder<SettingsScript>& type);
};

} // namespace game
