#pragma once

#include <string>

namespace engine {

// Why a rewarded video failed to load or to show, as the provider words it.
struct AdError {
    std::string message;
};

} // namespace engine
