/*
 * Answers whether the network is there, opens web addresses and shares text for a desktop front
 * end. A network query reads the kernel's routing tables afresh or, once a probe address is set,
 * tries a TCP connection and reuses its answer for a while. Opening an address hands a program and
 * its argument to the spawner, which by default starts a child process and leaves a detached
 * thread to collect it. Sharing goes to the sharer if one is set, else to the clipboard, and its
 * outcome may wait in notice_ until take_notice fetches it.
 */
#include "engine/services/DesktopDevice.hpp"

#include "engine/core/Log.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Handed to posix_spawnp so that the child inherits the game's environment.
extern char** environ;

namespace engine {

namespace {

constexpr unsigned route_up = 0x0001;     // RTF_UP
constexpr unsigned route_reject = 0x0200; // RTF_REJECT

// Each child is waited for on a thread of its own, so that none lingers as a
// zombie until the next open. The opener ends at once; what it starts is not ours.
void reap_when_it_ends(pid_t pid) {
    // The pid is captured by value because the thread outlives this call. A wait interrupted by a
    // signal is retried; any other error ends the thread.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool ipv4_default_route(const std::filesystem::path& table) {
    std::ifstream in(table);
    std::string line;
    // A table that cannot be opened fails here and in the loop, and so counts as having no route.
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >>
              mask)) {
            continue;
        }
        unsigned bits = static_cast<unsigned>(std::strtoul(flags.c_str(), nullptr, 16));
        // Destination and mask both zero match every address, which is what makes a route the
        // default. Flags "0003" have the up bit and lack 0x0200, so such a route counts.
        if (iface != "lo" && destination == "00000000" && mask == "00000000" && (bits & route_up) &&
            !(bits & route_reject)) {
            return true;
        }
    }
    return false;
}

bool ipv6_default_route(const std::filesystem::path& table) {
    std::ifstream in(table);
    std::string line;
    // Unlike the IPv4 table this one has no title line, so the first line is already a route.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, source_prefix, next_hop, metric, refcnt, use,
            flags, iface;
        if (!(fields >> destination >> prefix >> source >> source_prefix >> next_hop >> metric >>
              refcnt >> use >> flags >> iface)) {
            continue;
        }
        unsigned bits = static_cast<unsigned>(std::strtoul(flags.c_str(), nullptr, 16));
        // Flags "00200200" contain 0x0200, so a default entry carrying them is passed over.
        if (iface != "lo" && destination == std::string(32, '0') && prefix == "00" &&
            (bits & route_up) && !(bits & route_reject)) {
            return true;
        }
    }
    return false;
}

struct ProbeTarget {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Splits an address into host and port and accepts only numeric ones. For "[2001:db8::1]:443" the
// "]:" is at index 12, which gives the host "2001:db8::1" and the port "443". Without brackets the
// last colon separates the two.
std::optional<ProbeTarget> parse_probe(const std::string& host_port) {
    std::string host;
    std::string port;
    if (!host_port.empty() && host_port.front() == '[') {
        auto close = host_port.find("]:");
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = host_port.substr(1, close - 1);
        port = host_port.substr(close + 2);
    } else {
        auto colon = host_port.rfind(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        host = host_port.substr(0, colon);
        port = host_port.substr(colon + 1);
    }
    // At most five digits, so std::stoul below can neither throw nor overflow; 99999 still gets
    // through and is caught by the range check.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    unsigned long number = std::stoul(port);
    if (number == 0 || number > 65535) {
        return std::nullopt;
    }
    ProbeTarget target;
    // Both pointers view the same storage; the family and length set below tell which form it
    // holds.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&target.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&target.address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(number));
        target.length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(number));
        target.length = sizeof(sockaddr_in6);
    } else {
        return std::nullopt;
    }
    return target;
}

} // namespace

DesktopDevice::DesktopDevice(Spawner spawner) : spawner_(std::move(spawner)) {}

// True means only that the child was started, not that it did its work.
bool DesktopDevice::spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> args;
    for (const auto& arg : argv) {
        // The pointers borrow argv's strings, which must stay alive until posix_spawnp returns.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawnp returns its error code rather than setting errno.
        log_warning("Cannot start {}: {}", argv[0], std::strerror(error));
        return false;
    }
    reap_when_it_ends(pid);
    return true;
}

bool DesktopDevice::launch_url(const std::string& url) {
    return spawner_ && spawner_({opener, url});
}

bool DesktopDevice::send_share(const ShareRequest& request) {
    // A sharer that is set decides alone: when it fails, the clipboard is not tried. Its success
    // leaves notice_ as it was.
    if (sharer_) {
        if (sharer_(request)) {
            log_info("Handed \"{}\" to the system's sharing", request.subject);
            return true;
        }
        notice_ = "Could not share";
        log_warning("Cannot share \"{}\": the system has no way to", request.subject);
        return false;
    }
    std::string message = request.subject;
    // The line break goes in only between two non-empty pieces, so a missing subject or text
    // leaves no blank line.
    if (!message.empty() && !request.text.empty()) {
        message += '\n';
    }
    message += request.text;
    if (clipboard_ && clipboard_(message)) {
        notice_ = "Copied to clipboard";
        log_info("Shared \"{}\" through the clipboard", request.subject);
        return true;
    }
    notice_ = "Could not copy to clipboard";
    log_warning("Cannot share \"{}\": no clipboard available", request.subject);
    return false;
}

std::string DesktopDevice::take_notice() {
    return std::exchange(notice_, std::string());
}

bool DesktopDevice::set_probe_address(const std::string& host_port) {
    if (!host_port.empty() && !parse_probe(host_port)) {
        log_warning("Network probe \"{}\" is not a numeric host and port such as "
                    "203.0.113.5:443; keeping the current check",
                    host_port);
        return false;
    }
    probe_address_ = host_port;
    // Drops the remembered answer, which belonged to the previous address.
    probed_ = false;
    return true;
}

void DesktopDevice::set_route_tables(std::filesystem::path ipv4, std::filesystem::path ipv6) {
    ipv4_routes_ = std::move(ipv4);
    ipv6_routes_ = std::move(ipv6);
}

bool DesktopDevice::has_default_route(const std::filesystem::path& ipv4,
                                      const std::filesystem::path& ipv6) {
    // The IPv6 table is read only when the IPv4 one has no usable route.
    return ipv4_default_route(ipv4) || ipv6_default_route(ipv6);
}

bool DesktopDevice::probe_network() {
    if (probe_address_.empty()) {
        return has_default_route(ipv4_routes_, ipv6_routes_);
    }
    auto now = std::chrono::steady_clock::now();
    // Failures are remembered as well as successes. With a probe at 0 s, a query at 4 s reuses its
    // answer and one at 6 s connects again.
    if (!probed_ || now - probed_at_ > probe_reuse) {
        probe_answer_ = probe_connect();
        probed_at_ = now;
        probed_ = true;
    }
    return probe_answer_;
}

// Blocks its caller for up to probe_timeout while the connection is pending. No data is sent; the
// socket is closed as soon as the outcome is known.
bool DesktopDevice::probe_connect() {
    auto target = parse_probe(probe_address_);
    if (!target) {
        return false;
    }
    int fd = ::socket(target->address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool reached = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target->address), target->length) == 0) {
        reached = true;
    } else if (errno == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        // A time-out returns 0 and an error -1, and both leave the network counted as unreachable.
        if (::poll(&wait, 1, static_cast<int>(probe_timeout.count())) == 1) {
            // The socket also becomes ready when the connection fails, so SO_ERROR has to tell the
            // two apart.
            int error = 0;
            socklen_t size = sizeof error;
            // A refusal may come from a local firewall, so only a completed
            // connection counts.
            reached = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    ::close(fd);
    return reached;
}

} // namespace engine
