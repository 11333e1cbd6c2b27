#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the game asks of the phone or computer it runs on: is there a network,
// open a web page, quit, keep the screen on, share a text.
//
// Only http and https addresses are ever opened; everything else (file:,
// javascript:, data:, addresses with spaces or control characters, addresses
// with a user name or password) is refused with a log line, so a bad settings
// file cannot turn a button into a way to run something.
class Device {
public:
    // The network check can be forced either way, by the settings or a scenario.
    enum class Network { Auto, Online, Offline };
    static std::optional<Network> parse_network(std::string_view word);
    static const char* network_name(Network mode);

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // True when any network is reachable.
    bool network_reachable();
    void set_network_override(Network mode) { network_ = mode; }
    Network network_override() const { return network_; }
    // Sees each answer as it is given and may replace it: a recorder keeps
    // the answers, a played-back recording gives its own.
    using AnswerHook = std::function<bool(bool answer)>;
    void set_network_answer_hook(AnswerHook hook) { answer_hook_ = std::move(hook); }

    // False when the address was refused or the opener could not be started.
    bool open_url(std::string_view url);
    // Why `url` is not an address we open; nullopt when it is fine.
    static std::optional<std::string> check_web_address(std::string_view url);
    // The address as it may appear in a log: credentials and query left out.
    static std::string loggable_address(std::string_view url);

    // Asks the front end to end the game; it polls quit_requested() each frame.
    void quit();
    // False where the game cannot end itself (a browser's tab): no QUIT then.
    bool can_quit() const { return can_quit_; }
    void set_can_quit(bool can) { can_quit_ = can; }
    bool quit_requested() const { return quit_requested_; }
    void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }

    // The game keeps the screen from dimming during play; the front end applies it.
    void keep_screen_awake(bool awake);
    bool screen_kept_awake() const { return screen_awake_; }
    void set_screen_awake_handler(std::function<void(bool)> handler) {
        screen_awake_handler_ = std::move(handler);
    }

    // What the game hands to the platform's sharing facility: on a phone a
    // send request of `type` with a subject and a text, offered through a
    // chooser of receiving apps headed by `chooser_title`.
    struct ShareRequest {
        std::string subject;
        std::string text;
        std::string type = "text/plain";
        std::string chooser_title;
        bool operator==(const ShareRequest&) const = default;
    };
    // Why a request is not shared; nullopt when it is fine. Only texts are
    // shared, and a request with neither subject nor text shares nothing.
    static std::optional<std::string> check_share(const ShareRequest& request);
    // False when the request was refused (logged) or the platform could not share it.
    bool share(const ShareRequest& request);

protected:
    // The platform's own answer, used when the override is Auto.
    virtual bool probe_network() = 0;
    // Starts the opener for an address that already passed check_web_address().
    virtual bool launch_url(const std::string& url) = 0;
    // Shares a request that already passed check_share().
    virtual bool send_share(const ShareRequest& request) = 0;

private:
    Network network_ = Network::Auto;
    bool quit_requested_ = false;
    bool can_quit_ = true;
    bool screen_awake_ = false;
    std::function<void()> quit_handler_;
    std::function<void(bool)> screen_awake_handler_;
    AnswerHook answer_hook_;
};

} // namespace engine
