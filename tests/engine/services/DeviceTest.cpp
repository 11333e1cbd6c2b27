#include "TempFolder.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/DesktopDevice.hpp"
#include "engine/services/ScriptedDevice.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::DesktopDevice;
using engine::Device;
using engine::ScriptedDevice;
using testing_support::TempFolder;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().set_echo(false);
        engine::Log::instance().clear();
    }
    void TearDown() override { engine::Log::instance().set_echo(true); }

    static std::string log_text() {
        std::string text;
        for (const auto& line : engine::Log::instance().lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    std::vector<std::vector<std::string>> spawned;
    DesktopDevice desktop{[this](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    }};
};

// --- opening addresses -----------------------------------------------------

class RefusedAddress : public DeviceTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedAddress, IsNeverHandedToTheOpenerAndIsLogged) {
    EXPECT_FALSE(desktop.open_url(GetParam()));
    EXPECT_TRUE(spawned.empty());
    ASSERT_EQ(engine::Log::instance().lines().size(), 1u);
    EXPECT_EQ(engine::Log::instance().lines()[0].level, engine::Log::Level::Warning);
    EXPECT_NE(log_text().find("Not opening"), std::string::npos);

    ScriptedDevice scripted;
    EXPECT_FALSE(scripted.open_url(GetParam()));
    EXPECT_TRUE(scripted.opened().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Unsafe, RefusedAddress,
    ::testing::Values("file:///etc/passwd", "FILE:///home", "javascript:alert(1)",
                      "JavaScript://example.com/%0Aalert(1)", "data:text/html,<b>hi</b>",
                      "ftp://example.com/", "xdg-open", "", "http", "http:example.com",
                      "http:/example.com", "https//example.com", "http://", "https:///path",
                      "http://?q", "http://exa mple.com", "https://example.com/a b",
                      " https://example.com", "https://example.com ", "-https://example.com",
                      "--help", "-", "http://-x.example.com/", "http://.example.com/",
                      "https://example.com/\n--version", std::string("https://a.example\0b", 19),
                      "https://example.com/\t", "https://example.com/`id`",
                      "https://example.com/\"x\"", "https://example.com/<x>",
                      "https://example.com/\\x", "https://example.com/é",
                      "https://user:pass@example.com/", "https://example.com@evil.example/",
                      "http://[::1", "https://example.com/" + std::string(3000, 'a')),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DeviceTest, WebAddressesGoToTheOpenerAsOneArgumentWithNoShell) {
    const std::string accepted[] = {
        "https://example.com",        "http://example.com/",
        "HTTPS://EXAMPLE.COM/Path",   "https://lanerush.example.com:8443/rate?x=1&y=2#top",
        "http://[2001:db8::1]:8080/", "https://example.com/a%20b;$(not-a-shell)",
        "http://192.0.2.7/page",
    };
    for (const auto& url : accepted) {
        EXPECT_TRUE(desktop.open_url(url)) << url;
    }
    ASSERT_EQ(spawned.size(), std::size(accepted));
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        EXPECT_EQ(spawned[i], (std::vector<std::string>{"xdg-open", accepted[i]}));
    }
    EXPECT_EQ(log_text().find("Not opening"), std::string::npos);
}

TEST_F(DeviceTest, AFailedSpawnIsReportedAsNotOpened) {
    DesktopDevice failing([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(failing.open_url("https://example.com"));
}

TEST_F(DeviceTest, SecretsInAddressesStayOutOfTheLog) {
    desktop.open_url("https://player:hunter2@example.com/");
    desktop.open_url("https://example.com/cb?token=hunter2");
    desktop.open_url("https://example.com/cb#access_token=hunter2");
    desktop.open_url("javascript:fetch('hunter2')");
    EXPECT_EQ(spawned.size(), 2u);
    std::string text = log_text();
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_NE(text.find("example.com/cb"), std::string::npos) << "enough is left to debug";
}

TEST_F(DeviceTest, TheRealSpawnerPassesTheAddressAsOneArgumentWithoutAShell) {
    TempFolder folder;
    // A shell would split this at the space and run the part after ';'.
    const std::string name = "a b;touch hacked";
    ASSERT_TRUE(DesktopDevice::spawn_detached({"touch", (folder / name).string()}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(folder / name) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(folder / name));
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(std::filesystem::exists(folder / "hacked"));
    EXPECT_FALSE(DesktopDevice::spawn_detached({"lanerush-no-such-program"}));
}

// Children of this process still in the process table: running, or ended and
// not yet waited for.
int children_of_this_process() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = TempFolder::read(entry.path() / "stat");
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        long parent = 0;
        if (rest >> state >> parent && parent == ::getpid()) {
            ++count;
        }
    }
    return count;
}

TEST_F(DeviceTest, TheRealSpawnerReapsEachChildWhenItEnds) {
    TempFolder folder;
    ASSERT_TRUE(DesktopDevice::spawn_detached({"touch", (folder / "done").string()}));
    // Nothing else is opened: the child must not wait for the next open to be reaped.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((children_of_this_process() > 0 || !std::filesystem::exists(folder / "done")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "done"));
    EXPECT_EQ(children_of_this_process(), 0) << "an ended child is left a zombie";
}

// --- network ---------------------------------------------------------------

TEST_F(DeviceTest, NetworkOverridesWinOverTheCheck) {
    struct Case {
        Device::Network mode;
        bool probe;
        bool expected;
        int checks;
    } cases[] = {
        {Device::Network::Auto, true, true, 1},
        {Device::Network::Auto, false, false, 1},
        {Device::Network::Online, false, true, 0},
        {Device::Network::Offline, true, false, 0},
    };
    for (const auto& c : cases) {
        ScriptedDevice device;
        device.set_reachable(c.probe);
        device.set_network_override(c.mode);
        EXPECT_EQ(device.network_reachable(), c.expected) << Device::network_name(c.mode);
        EXPECT_EQ(device.network_checks(), c.checks) << Device::network_name(c.mode);
    }
}

const char* ipv4_header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const char* ipv4_default_eth = "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                               "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
const char* ipv4_subnet_only = "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
const char* ipv4_default_down = "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
const char* ipv4_default_lo = "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
const char* ipv6_lo_reject = "00000000000000000000000000000000 00 00000000000000000000000000000000 "
                             "00 00000000000000000000000000000000 ffffffff 00000001 00000000 "
                             "00200200       lo\n";
const char* ipv6_default_wlan = "00000000000000000000000000000000 00 "
                                "00000000000000000000000000000000 00 "
                                "fe800000000000000000000000000001 00000400 00000001 00000000 "
                                "00450003    wlan0\n";

TEST_F(DeviceTest, DefaultRouteOnARealInterfaceMeansReachable) {
    struct Case {
        const char* label;
        std::string ipv4;
        std::string ipv6;
        bool expected;
    } cases[] = {
        {"ipv4 default", std::string(ipv4_header) + ipv4_default_eth, ipv6_lo_reject, true},
        {"subnet only", std::string(ipv4_header) + ipv4_subnet_only, ipv6_lo_reject, false},
        {"route down", std::string(ipv4_header) + ipv4_default_down, "", false},
        {"loopback", std::string(ipv4_header) + ipv4_default_lo, ipv6_lo_reject, false},
        {"ipv6 default", ipv4_header, ipv6_default_wlan, true},
        {"garbage", "not\na\nroute table\n", "x y z\n", false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        TempFolder::write(folder / "route", c.ipv4);
        TempFolder::write(folder / "ipv6_route", c.ipv6);
        desktop.set_route_tables(folder / "route", folder / "ipv6_route");
        EXPECT_EQ(desktop.network_reachable(), c.expected) << c.label;
    }
    desktop.set_route_tables(folder / "none", folder / "none6");
    EXPECT_FALSE(desktop.network_reachable()) << "no tables at all";
}

TEST_F(DeviceTest, AProbeAddressIsCheckedByConnecting) {
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int port = ntohs(address.sin_port);

    TempFolder folder; // empty route tables: only the probe can say yes
    desktop.set_route_tables(folder / "none", folder / "none6");
    ASSERT_TRUE(desktop.set_probe_address("127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(desktop.network_reachable());
    ::close(server);

    // TEST-NET-1 is never routed: the connect fails or times out.
    DesktopDevice unreachable([](const std::vector<std::string>&) { return true; });
    ASSERT_TRUE(unreachable.set_probe_address("192.0.2.1:9"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(unreachable.network_reachable());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(DeviceTest, ProbeAddressesMustBeNumericHostAndPort) {
    for (const char* bad : {"example.com:443", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0",
                            "127.0.0.1:65536", "127.0.0.1:http", "[::1]443", ":443"}) {
        EXPECT_FALSE(desktop.set_probe_address(bad)) << bad;
    }
    for (const char* good : {"", "203.0.113.5:443", "[2001:db8::1]:443"}) {
        EXPECT_TRUE(desktop.set_probe_address(good)) << good;
    }
}

// --- quitting, screen, sharing --------------------------------------------

TEST_F(DeviceTest, QuitAndScreenRequestsReachTheFrontEnd) {
    int quits = 0;
    std::vector<bool> awake;
    desktop.set_quit_handler([&] { ++quits; });
    desktop.set_screen_awake_handler([&](bool on) { awake.push_back(on); });
    EXPECT_FALSE(desktop.quit_requested());
    desktop.keep_screen_awake(true);
    EXPECT_TRUE(desktop.screen_kept_awake());
    desktop.keep_screen_awake(false);
    EXPECT_FALSE(desktop.screen_kept_awake());
    desktop.quit();
    EXPECT_TRUE(desktop.quit_requested());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(awake, (std::vector<bool>{true, false}));
}

// --- sharing -----------------------------------------------------------------

const Device::ShareRequest invitation{"Lane Rush", "https://lanerush.example.com/get", "text/plain",
                                      "Share Via"};

TEST_F(DeviceTest, DesktopSharingCopiesSubjectAndTextAndLeavesANotice) {
    struct Case {
        const char* what;
        std::string subject;
        std::string text;
        std::string copied;
    };
    for (const Case& c : {Case{"both", "Lane Rush", "https://lanerush.example.com/get",
                               "Lane Rush\nhttps://lanerush.example.com/get"},
                          Case{"no subject", "", "just the text", "just the text"},
                          Case{"no text", "Lane Rush", "", "Lane Rush"}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> clipboard;
        desktop.set_clipboard([&](const std::string& text) {
            clipboard.push_back(text);
            return true;
        });
        EXPECT_TRUE(desktop.share({c.subject, c.text, "text/plain", "Share Via"}));
        EXPECT_EQ(clipboard, std::vector<std::string>{c.copied});
        EXPECT_EQ(desktop.take_notice(), "Copied to clipboard");
        EXPECT_EQ(desktop.notice(), "") << "the notice is shown once";
    }

    desktop.set_clipboard([](const std::string&) { return false; });
    EXPECT_FALSE(desktop.share(invitation));
    EXPECT_EQ(desktop.take_notice(), "Could not copy to clipboard");

    // A system's share sheet answers later, in its own words: nothing is
    // claimed here, and the clipboard is not used behind its back.
    std::vector<Device::ShareRequest> handed;
    bool sheet_works = true;
    desktop.set_clipboard([](const std::string&) {
        ADD_FAILURE() << "the clipboard was used beside the share sheet";
        return true;
    });
    desktop.set_sharer([&](const Device::ShareRequest& request) {
        handed.push_back(request);
        return sheet_works;
    });
    EXPECT_TRUE(desktop.share(invitation));
    EXPECT_EQ(handed, std::vector<Device::ShareRequest>{invitation});
    EXPECT_EQ(desktop.take_notice(), "");
    sheet_works = false;
    EXPECT_FALSE(desktop.share(invitation));
    EXPECT_EQ(desktop.take_notice(), "Could not share");
}

TEST_F(DeviceTest, ScriptedDeviceRecordsWhatTheGameAsked) {
    ScriptedDevice device;
    EXPECT_TRUE(device.share(invitation));
    EXPECT_TRUE(device.open_url("https://social.example.org/lanerush"));
    EXPECT_EQ(device.shares(), std::vector<Device::ShareRequest>{invitation});
    EXPECT_EQ(device.shares()[0].type, "text/plain");
    EXPECT_EQ(device.shares()[0].chooser_title, "Share Via");
    EXPECT_EQ(device.opened(), (std::vector<std::string>{"https://social.example.org/lanerush"}));
}

TEST_F(DeviceTest, ARequestThatIsNoTextIsRefusedWithAReason) {
    struct Case {
        Device::ShareRequest request;
        const char* reason;
    };
    const std::string with_nul("cut\0here", 8);
    for (const Case& c : {
             Case{{"Lane Rush", "text", "image/png", "Share Via"}, "not a text type"},
             Case{{"Lane Rush", "text", "text/", "Share Via"}, "not a text type"},
             Case{{"Lane Rush", "text", "", "Share Via"}, "not a text type"},
             Case{{"Lane Rush", "text", "text/plain; rm", "Share Via"}, "not a text type"},
             Case{{"", "", "text/plain", "Share Via"}, "neither a subject nor a text"},
             Case{{"Lane Rush", with_nul, "text/plain", "Share Via"}, "NUL character"},
         }) {
        SCOPED_TRACE(c.reason);
        engine::Log::instance().clear();
        ScriptedDevice scripted;
        EXPECT_FALSE(scripted.share(c.request));
        EXPECT_TRUE(scripted.shares().empty());
        bool copied = false;
        desktop.set_clipboard([&](const std::string&) { return copied = true; });
        EXPECT_FALSE(desktop.share(c.request));
        EXPECT_FALSE(copied);
        EXPECT_EQ(desktop.take_notice(), "")
            << "a refusal is a bug to log, not news for the player";
        EXPECT_NE(log_text().find("Not sharing"), std::string::npos);
        EXPECT_NE(log_text().find(c.reason), std::string::npos) << log_text();
    }
    EXPECT_FALSE(Device::check_share({"", "text", "TEXT/Plain", ""}))
        << "the type's case does not matter";
}

} // namespace
