#include "engine/services/ScriptedDevice.hpp"

namespace engine {

void ScriptedDevice::share(const std::string& subject, const std::string& text,
                           const std::string& chooser_title) {
    shares_.push_back({subject, text, chooser_title});
}

bool ScriptedDevice::probe_network() {
    ++network_checks_;
    return reachable_;
}

bool ScriptedDevice::launch_url(const std::string& url) {
    opened_.push_back(url);
    return true;
}

} // namespace engine
