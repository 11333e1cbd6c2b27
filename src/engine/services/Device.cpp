/*
 * Holds the platform-independent half of the device services: it validates requests, words the log
 * lines and keeps the state, while probe_network, launch_url and send_share do the platform's
 * part. open_url and share first run check_web_address or check_share, which return a reason to
 * refuse or nullopt, and call the platform only on nullopt. Refused and opened addresses are both
 * logged through loggable_address. quit and keep_screen_awake store their state, then tell a
 * handler if one is set.
 */
#include "engine/services/Device.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// Long enough for any store or social page, short enough to stay sane in a log.
constexpr std::size_t max_address_length = 2048;

// tolower is undefined for negative values, which a plain char can hold, hence the cast.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char wanted, char c) { return lower(c) == wanted; });
}

// RFC 3986 unreserved and reserved characters plus '%' for escapes. Anything
// else (space, quotes, backslash, angle brackets, controls, non-ASCII) must be
// percent-encoded, so seeing it raw means the address is not what it seems.
bool is_address_char(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
        return true;
    }
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// The length includes "://", so it is also where the host part begins; 0 stands for any other
// scheme.
std::size_t scheme_length(std::string_view url) {
    if (starts_with_no_case(url, "https://")) {
        return 8;
    }
    if (starts_with_no_case(url, "http://")) {
        return 7;
    }
    return 0;
}

} // namespace

// The match is exact and case-sensitive; network_name gives back the same words.
std::optional<Device::Network> Device::parse_network(std::string_view word) {
    if (word == "auto") {
        return Network::Auto;
    }
    if (word == "online") {
        return Network::Online;
    }
    if (word == "offline") {
        return Network::Offline;
    }
    return std::nullopt;
}

const char* Device::network_name(Network mode) {
    switch (mode) {
    case Network::Auto:
        return "auto";
    case Network::Online:
        return "online";
    case Network::Offline:
        return "offline";
    }
    // Reached only by a value outside the enum.
    return "auto";
}

bool Device::network_reachable() {
    bool answer = false;
    switch (network_) {
    case Network::Online:
        answer = true;
        break;
    case Network::Offline:
        answer = false;
        break;
    case Network::Auto:
        answer = probe_network();
        break;
    }
    // The hook has the last word in every mode, so it can overrule even a forced Online or
    // Offline; only Auto runs a probe.
    return answer_hook_ ? answer_hook_(answer) : answer;
}

std::optional<std::string> Device::check_web_address(std::string_view url) {
    if (url.empty()) {
        return "the address is empty";
    }
    if (url.size() > max_address_length) {
        return fmt::format("the address is longer than {} characters", max_address_length);
    }
    // Checked before any splitting, so the code below meets only characters from the permitted
    // set.
    for (char c : url) {
        if (!is_address_char(c)) {
            auto code = static_cast<unsigned char>(c);
            if (code == ' ') {
                return std::string("the address contains a space");
            }
            return fmt::format("the address contains the character {:#04x}", code);
        }
    }
    std::size_t start = scheme_length(url);
    if (start == 0) {
        return std::string("only http:// and https:// addresses are opened");
    }
    std::string_view rest = url.substr(start);
    // Without a '/', '?' or '#' the search gives npos and the whole rest is the authority.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Text before an '@' can pass for the host while the browser goes to what follows it. An '@'
    // later in the path is allowed.
    if (authority.find('@') != std::string_view::npos) {
        return std::string("the address carries a user name or password");
    }
    // Drops the port: "host:443" leaves "host", and without a colon npos keeps everything.
    std::string_view host = authority.substr(0, authority.rfind(':'));
    // A bracketed IPv6 host has colons of its own, so it is cut after ']' instead. If ']' is
    // absent, npos + 1 wraps to 0 and the empty host is refused below.
    if (!authority.empty() && authority.front() == '[') {
        host = authority.substr(0, authority.find(']') + 1);
    }
    if (host.empty()) {
        return std::string("the address has no host");
    }
    if (!std::isalnum(static_cast<unsigned char>(host.front())) && host.front() != '[') {
        return std::string("the host does not start with a letter or digit");
    }
    return std::nullopt;
}

// Leaves out user names, passwords, queries and fragments: after the scheme, "user:pw@host/a?k=1"
// is shown as "host/a?…". Only the first 200 bytes are looked at.
std::string Device::loggable_address(std::string_view url) {
    std::string_view shown = url.substr(0, std::min<std::size_t>(url.size(), 200));
    std::size_t start = scheme_length(shown);
    if (start == 0) {
        // Not an address we understand: show only what looks like its scheme.
        std::size_t colon = shown.find(':');
        std::string_view scheme = shown.substr(0, std::min<std::size_t>(colon, 16));
        bool plain = !scheme.empty() && std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        // "mailto:someone" is shown as "mailto:…"; text without a colon, or with other characters
        // before it, is not quoted at all.
        if (colon != std::string_view::npos && plain) {
            return fmt::format("{}:…", scheme);
        }
        return "(unrecognised address)";
    }
    std::string_view rest = shown.substr(start);
    std::size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view path;
    if (authority_end != std::string_view::npos) {
        path = rest.substr(authority_end);
        path = path.substr(0, path.find_first_of("?#"));
    }
    bool cut = shown.find_first_of("?#", start) != std::string_view::npos;
    std::string text =
        fmt::format("{}{}{}{}", shown.substr(0, start), authority, path, cut ? "?…" : "");
    // Refused addresses come through here too, so raw control characters are possible; replacing
    // them keeps a newline from splitting the log entry.
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return text;
}

bool Device::open_url(std::string_view url) {
    if (auto why = check_web_address(url)) {
        log_warning("Not opening {}: {}", loggable_address(url), *why);
        return false;
    }
    log_info("Opening {}", loggable_address(url));
    return launch_url(std::string(url));
}

std::optional<std::string> Device::check_share(const ShareRequest& request) {
    const std::string_view type = request.type;
    const std::size_t slash = type.find('/');
    // "text/plain" gives "plain". "text/" gives nothing and is refused, as is "text/plain;
    // charset=utf-8", because ';', ' ' and '=' are not accepted in the subtype.
    const std::string_view subtype =
        slash == std::string_view::npos ? std::string_view() : type.substr(slash + 1);
    const bool token = !subtype.empty() && std::all_of(subtype.begin(), subtype.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
    });
    if (!starts_with_no_case(type, "text/") || !token) {
        return fmt::format("\"{}\" is not a text type such as text/plain",
                           type.substr(0, std::min<std::size_t>(type.size(), 40)));
    }
    // Either one alone is enough.
    if (request.subject.empty() && request.text.empty()) {
        return std::string("there is neither a subject nor a text");
    }
    // A receiver that reads C strings would silently cut the message there.
    const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
    if (has_nul(request.subject) || has_nul(request.text)) {
        return std::string("the message contains a NUL character");
    }
    return std::nullopt;
}

bool Device::share(const ShareRequest& request) {
    if (auto why = check_share(request)) {
        log_warning("Not sharing \"{}\": {}", request.subject.substr(0, 80), *why);
        return false;
    }
    return send_share(request);
}

void Device::quit() {
    // Set before the handler runs, so the request is already recorded when the handler looks.
    // Without a handler the flag is all that remains of it.
    quit_requested_ = true;
    if (quit_handler_) {
        quit_handler_();
    }
}

void Device::keep_screen_awake(bool awake) {
    // Each call reaches the handler, even when the value has not changed.
    screen_awake_ = awake;
    if (screen_awake_handler_) {
        screen_awake_handler_(awake);
    }
}

} // namespace engine
