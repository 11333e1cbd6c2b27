#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bad input never crashes the game, and what it writes it reads back. Each
// target feeds its bytes to one reader and checks that; the fault it finds,
// if any, is returned in words. libFuzzer's programs abort on a fault, the
// replay test reports it.
namespace fuzz {

using Fault = std::optional<std::string>;

// The progress file's bytes: parsed, written and parsed again to the same values.
Fault store_loader(std::string_view bytes);
// A settings file: applied, written out and applied again to the same settings.
Fault settings_reader(std::string_view bytes);
// A scenario: run with the real game, stopping with FILE:LINE or printing JSON.
Fault scenario_parser(std::string_view bytes);
// A font cache: refused unless whole and sealed; what it reads writes back the same.
Fault font_cache(std::string_view bytes);
// A recorded run: refused with a reason, or written and read again the same.
Fault run_recording(std::string_view bytes);

struct Target {
    const char* name;
    Fault (*check)(std::string_view bytes);
};

inline constexpr Target targets[] = {
    {"store_loader", store_loader},       {"settings_reader", settings_reader},
    {"scenario_parser", scenario_parser}, {"font_cache", font_cache},
    {"run_recording", run_recording},
};

} // namespace fuzz
