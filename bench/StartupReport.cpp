// The game's start in a window: milliseconds from main() to the first
// presented frame, stage by stage, and the memory then and after a while of
// play, the game's own heap told apart from the graphics driver's. The
// arguments are the game's own (say, --data-dir and a run's options); with
// --frames N it plays N frames more before the second memory reading.
// Prints one line of JSON.
#include "engine/core/World.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"
#include "platform/desktop/MemoryUse.hpp"
#include "platform/desktop/SoundSynth.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

double mib(double bytes) {
    return std::round(bytes / (1024.0 * 1024.0) * 100.0) / 100.0;
}

// What the synthesised clips take once made; a run with a sound device holds them all.
double sound_bytes() {
    double total = 0;
    for (auto name : platform::SoundSynth::names()) {
        total += static_cast<double>(platform::SoundSynth::length(name) * sizeof(float));
    }
    return total;
}

double cpu_ms(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    auto game = game::hooks();
    platform::DesktopOptions options;
    if (auto problem = options.parse(argc, argv, game)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 2;
    }
    const long long more_frames = std::max(0LL, options.frames - 1);
    options.frames = 1; // fixed frame clock and no vsync
    platform::DesktopPlatform desktop(options, game);
    desktop.frame();
    const double first_frame_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Time on the processor wavers less than the clock on a busy machine.
    const double main_thread_cpu_ms = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    const double process_cpu_ms = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    const auto& startup = desktop.startup();
    const double driver_heap = static_cast<double>(startup.driver_heap());
    const double libraries = static_cast<double>(platform::MemoryUse::driver_library_resident());
    const double resident = static_cast<double>(platform::MemoryUse::resident());

    for (long long i = 0; i < more_frames; ++i) {
        desktop.frame();
    }
    // Whatever the driver allocates after the first frame counts as the
    // game's here: the figure errs on the game's side.
    const double heap_after = static_cast<double>(platform::MemoryUse::heap_in_use());
    const double sounds = options.sound ? 0.0 : sound_bytes();

    nlohmann::json out;
    out["first_frame_ms"] = std::round(first_frame_ms * 10) / 10;
    out["main_thread_cpu_ms"] = std::round(main_thread_cpu_ms * 10) / 10;
    out["process_cpu_ms"] = std::round(process_cpu_ms * 10) / 10;
    out["startup"] = nlohmann::json::parse(startup.json());
    out["font_from_cache"] = desktop.font_from_cache();
    out["renderer"] = desktop.renderer();
    out["samples"] = desktop.samples();
    out["memory_mib"] = {
        {"game_heap_first_frame", mib(static_cast<double>(startup.game_heap()))},
        {"driver_heap_first_frame", mib(driver_heap)},
        {"driver_libraries_resident", mib(libraries)},
        {"resident_first_frame", mib(resident)},
        {"frames_played", more_frames + 1},
        {"game_heap_after", mib(heap_after - driver_heap)},
        {"sounds_not_made_here", mib(sounds)},
        {"game_total", mib(heap_after - driver_heap + sounds)},
        {"resident_after", mib(static_cast<double>(platform::MemoryUse::resident()))},
    };
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
