#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

enum class AdapterState { NotReady, Ready };

// The completion report of an ad service's start-up: the state of each
// mediation adapter, by adapter class name.
struct InitializationStatus {
    std::map<std::string, AdapterState, std::less<>> adapters;
};

} // namespace engine
