/*
 * Answers the device's requests from memory, keeping each address and share in arrival order and
 * always reporting success.
 */
#include "engine/services/ScriptedDevice.hpp"

namespace engine {

bool ScriptedDevice::send_share(const ShareRequest& request) {
    shares_.push_back(request);
    return true;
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
