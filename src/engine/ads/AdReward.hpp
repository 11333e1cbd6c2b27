#pragma once

#include <string>

namespace engine {

// What the provider says the player earned by watching to the end.
struct AdReward {
    std::string type;
    double amount = 0;
};

} // namespace engine
