#pragma once

#include "engine/services/Device.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The device services of a Linux desktop.
//
// Network: by default the routing tables say whether any non-loopback
// interface has a default route, which costs a file read and sends nothing.
// With a probe address ("203.0.113.5:443", "[2001:db8::1]:443"; numeric, so no
// name lookup can stall a frame) it instead tries a non-blocking TCP connect
// with a short time-out, and remembers the answer for a few seconds.
//
// Web pages open through xdg-open, started with posix_spawnp and the address
// as its one argument: no shell ever sees it.
//
// Sharing copies the subject and the text, a line apart, to the clipboard
// through a callback the front end provides, and leaves a short notice for the
// window to show; a desktop has no chooser of receivers, so the title is unused.
class DesktopDevice : public Device {
public:
    // Starts a program from argv (argv[0] is searched on PATH) without waiting for it.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;
    using Clipboard = std::function<bool(const std::string& text)>;
    // Shares through the system's own facility (a browser's share sheet),
    // which answers later and tells the player itself how it went: false
    // only when it could not even start.
    using Sharer = std::function<bool(const ShareRequest& request)>;

    static constexpr const char* opener = "xdg-open";
    static constexpr std::chrono::milliseconds probe_timeout{300};
    static constexpr std::chrono::seconds probe_reuse{5};

    explicit DesktopDevice(Spawner spawner = spawn_detached);

    void set_clipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }
    // Wins over the clipboard; it leaves no notice of its own here.
    void set_sharer(Sharer sharer) { sharer_ = std::move(sharer); }

    // The notice the last share left for the interface ("Copied to clipboard").
    const std::string& notice() const { return notice_; }
    // Returns the notice and clears it, so it is shown once.
    std::string take_notice();

    // "" for the routing-table check; false (logged) for an address that is not
    // a numeric host and port, which leaves the check as it was.
    bool set_probe_address(const std::string& host_port);
    // For tests: routing tables read instead of /proc/net/route and /proc/net/ipv6_route.
    void set_route_tables(std::filesystem::path ipv4, std::filesystem::path ipv6);

    // True when either table lists a usable default route on a non-loopback interface.
    static bool has_default_route(const std::filesystem::path& ipv4,
                                  const std::filesystem::path& ipv6);
    // The real spawner: posix_spawnp with a clean argv, stdin from /dev/null;
    // each child is reaped as soon as it ends.
    static bool spawn_detached(const std::vector<std::string>& argv);

protected:
    bool probe_network() override;
    bool launch_url(const std::string& url) override;
    bool send_share(const ShareRequest& request) override;

private:
    bool probe_connect();

    Spawner spawner_;
    Clipboard clipboard_;
    Sharer sharer_;
    std::string notice_;
    std::string probe_address_;
    std::filesystem::path ipv4_routes_ = "/proc/net/route";
    std::filesystem::path ipv6_routes_ = "/proc/net/ipv6_route";
    std::chrono::steady_clock::time_point probed_at_{};
    bool probe_answer_ = false;
    bool probed_ = false;
};

} // namespace engine
