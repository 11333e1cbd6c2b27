/*
 * Gives game code one place to reach the session settings and the world's services. What the game
 * cannot run without, the settings and the store, comes back as a reference, and its absence is
 * logged and ends the program. Analytics, the device and the engine settings are optional, and a
 * call that needs a missing one does nothing.
 */
#include "game/core/Services.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/Device.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"

namespace game {

OverAllGameManager& session() {
    auto* settings = OverAllGameManager::OA_GM.get();
    if (!settings) {
        // Every scene that can come first holds one; reaching here is a scene bug.
        engine::log_error("no session settings: the first scene holds no OverAllGameManager");
        // The caller gets a reference and has no null to test, so there is nothing valid to
        // return.
        std::abort();
    }
    return *settings;
}

void send_event(const engine::Component& from, const std::string& name) {
    if (auto* analytics = from.world().service<engine::Analytics>()) {
        analytics->custom_event(name);
    }
}

engine::Store& progress(const engine::Component& from) {
    if (auto* store = from.world().service<engine::Store>()) {
        return *store;
    }
    // A front end that forgets the store would lose progress silently.
    engine::log_error("no persistent store: the front end did not provide one");
    std::abort();
}

void open_page(const engine::Component& from, const std::string& address) {
    auto* device = from.world().service<engine::Device>();
    if (device && device->network_reachable()) {
        device->open_url(address);
    }
}

void open_page_unchecked(const engine::Component& from, const std::string& address) {
    if (auto* device = from.world().service<engine::Device>()) {
        device->open_url(address);
    }
}

void open_sponsored_game(const engine::Component& from, int game) {
    const auto* settings = from.world().service<engine::Settings>();
    if (settings) {
        // Any number other than 1 opens the second game's page, and open_page still requires a
        // reachable network.
        open_page(from,
                  game == 1 ? settings->run_sponsor_game_one : settings->run_sponsor_game_two);
    }
}

} // namespace game
