#pragma once

#include <string>

namespace engine {

// What the desktop front end draws while a local rewarded video "plays": a
// full-screen card for a sponsored game, with a countdown and, after a while,
// a skip button.
struct SponsorCard {
    bool showing = false;
    std::string title;
    double seconds_left = 0;
    bool skip_allowed = false;
};

} // namespace engine
