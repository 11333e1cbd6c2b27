#pragma once

#include <string>

namespace engine {
class Component;
class Store;
} // namespace engine

namespace game {

class OverAllGameManager;

// The session settings of the running game; every run and menu has them.
OverAllGameManager& session();

// Sends a custom analytics event, if the platform records them.
void send_event(const engine::Component& from, const std::string& name);

// The player's persistent progress.
engine::Store& progress(const engine::Component& from);

// Opens a web address from the settings when the network is reachable.
void open_page(const engine::Component& from, const std::string& address);
// Opens it with no network test: the device's browser says itself when it
// cannot reach the page.
void open_page_unchecked(const engine::Component& from, const std::string& address);
// The store page of sponsored game 1 or 2 of the run screens.
void open_sponsored_game(const engine::Component& from, int game);

} // namespace game
