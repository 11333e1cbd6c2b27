#pragma once

#include "engine/services/Device.hpp"

#include <string>
#include <vector>

namespace engine {

// A device for tests and scenarios: the network answer is set by hand, and
// every page opened and every share is recorded instead of happening.
class ScriptedDevice : public Device {
public:
    // What the network check reports while the override is Auto.
    void set_reachable(bool reachable) { reachable_ = reachable; }
    int network_checks() const { return network_checks_; }

    // Addresses that passed the check, in order; refused ones never get here.
    const std::vector<std::string>& opened() const { return opened_; }
    // Requests that passed the check, in order.
    const std::vector<ShareRequest>& shares() const { return shares_; }

protected:
    bool probe_network() override;
    bool launch_url(const std::string& url) override;
    bool send_share(const ShareRequest& request) override;

private:
    bool reachable_ = true;
    int network_checks_ = 0;
    std::vector<std::string> opened_;
    std::vector<ShareRequest> shares_;
};

} // namespace engine
