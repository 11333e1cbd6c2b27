/*
 * Fills a world with the services and systems a front end supplies, after checking that none is
 * missing. The shared pointers are handed to the world under their interface types, and the
 * remaining systems then install themselves in a fixed order.
 */
#include "engine/services/PlatformServices.hpp"

#include "engine/ads/AdService.hpp"
#include "engine/ads/MainThreadQueue.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/GuiOverlay.hpp"
#include "engine/ui/KeyShortcuts.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

void require(bool present, const char* what) {
    // The name completes the message, as in "the platform gave no mixer".
    if (!present) {
        throw std::invalid_argument(std::string("the platform gave no ") + what);
    }
}

} // namespace

void PlatformServices::install(World& world) const {
    const std::pair<bool, const char*> needed[] = {
        {store != nullptr, "store"},          {analytics != nullptr, "analytics"},
        {input != nullptr, "input"},          {device != nullptr, "device"},
        {queue != nullptr, "report queue"},   {ads != nullptr, "ad service"},
        {settings != nullptr, "settings"},    {screen != nullptr, "screen"},
        {look != nullptr, "render settings"}, {mixer != nullptr, "mixer"},
    };
    // The whole table is checked before the world is touched, so a missing pointer throws without
    // leaving the world half set up. The table's order decides which one is named when several are
    // missing.
    for (const auto& [present, what] : needed) {
        require(present, what);
    }
    world.set_service<Store>(store);
    world.set_service<Analytics>(analytics);
    world.set_service<Input>(input);
    world.set_service<Device>(device);
    world.set_service<AdService>(ads);
    world.set_service<Settings>(settings);
    world.set_service<Screen>(screen);
    world.set_service<RenderSettings>(look);
    // The queue is added only as a system, while input is registered both as a service above and
    // as a system here.
    world.add_system(queue);
    world.add_system(input);
    PhysicsSystem::install(world);
    AudioSystem::install(world, mixer);
    GuiOverlay::install(world);
    FocusNavigator::install(world);
    KeyShortcuts::install(world);
}

} // namespace engine
