// The rules' cost of a frame with the road full of traffic, without a window.
//
//   headless_run [--frames N] [--warmup N] [--mode NAME]...
//
// For each open mode (one-way, two-way, time-attack, free-ride; or those
// named by --mode) it starts "Level_1", holds accelerate and lets the run
// settle for the warm-up frames (default 3600, a minute of game time), then
// times each of the next N displayed frames of 1/60 s (default 20000) on its
// own. The player's body passes through the traffic (its solid box is made a
// trigger), so no crash ends the run and the traffic stays at its cap of 20
// cars while the contacts are still worked out every step. A time attack gets
// an hour on its clock for the same reason.
//
// One JSON line per mode on standard output, times in microseconds:
//   {"bench":"rules","mode":"one-way","frames":20000,"speed":106.0,
//    "cars_mean":19.9,"cars_min":19,"cars_max":20,"objects":..,"colliders":..,
//    "mean_us":..,"p50_us":..,"p99_us":..,"max_us":..,
//    "frames_over_330us":..,"frames_over_50ms":..,"cpu_mean_us":..}
// The frame times are wall-clock; cpu_mean_us is the thread's processor time
// over the same frames, which a busy machine's other work does not inflate.
// The budget: mean at most 33 us, p99 at most 330 us, no frame over 50 ms.
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/vehicle/PlayerMovement.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

namespace {

// Far enough ahead that a car lives long enough at full speed for the
// traffic to reach its cap.
constexpr float spawning_distance = 1600.0f;

struct Options {
    long long frames = 20000;
    long long warmup = 3600;
    std::vector<std::string> modes;
};

struct Figures {
    std::vector<double> frame_us;
    std::vector<int> cars;
    float speed = 0;
    std::size_t objects = 0;
    std::size_t colliders = 0;
    double cpu_us = 0;
};

double thread_cpu_us() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

void usage_and_exit(const char* why) {
    std::fprintf(stderr,
                 "headless_run: %s\n"
                 "usage: headless_run [--frames N] [--warmup N] [--mode "
                 "one-way|two-way|time-attack|free-ride]...\n",
                 why);
    std::exit(2);
}

long long count_argument(std::string_view text) {
    char* end = nullptr;
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || value < 1 || value > 10'000'000) {
        usage_and_exit("a count must be a whole number from 1 to 10000000");
    }
    return value;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (i + 1 >= argc) {
            usage_and_exit("every option takes a value");
        }
        const std::string_view value = argv[++i];
        if (word == "--frames") {
            options.frames = count_argument(value);
        } else if (word == "--warmup") {
            options.warmup = count_argument(value);
        } else if (word == "--mode") {
            options.modes.emplace_back(value);
        } else {
            usage_and_exit("unknown option");
        }
    }
    if (options.modes.empty()) {
        options.modes = {"one-way", "two-way", "time-attack", "free-ride"};
    }
    return options;
}

std::unique_ptr<platform::HeadlessPlatform> started_run(const std::string& mode) {
    auto& launch = game::LaunchOptions::pending();
    launch.clear();
    if (auto problem = launch.set("mode", mode)) {
        usage_and_exit(problem->c_str());
    }
    if (mode == "time-attack") {
        launch.set("timer", "3600");
    }
    auto headless = std::make_unique<platform::HeadlessPlatform>();
    game::register_scenes(headless->world());
    headless->world().open_scene("Level_1");
    headless->run_frames(1);
    return headless;
}

void hold_accelerate_through_traffic(engine::World& world) {
    if (auto* run = game::GameManager::GM.get()) {
        run->ToggleAcceleration(true);
        run->SpawningDistanceFromPlayer = spawning_distance;
    }
    if (auto* player = world.find_component<game::PlayerMovement>()) {
        if (auto* body = player->game_object().get_component<engine::BoxCollider>()) {
            body->set_trigger(true);
        }
    }
}

int live_cars() {
    auto* run = game::GameManager::GM.get();
    return run ? run->NumberOfCarsInTrafic : 0;
}

Figures measure(const std::string& mode, const Options& options) {
    auto headless = started_run(mode);
    hold_accelerate_through_traffic(headless->world());
    headless->run_frames(options.warmup);
    Figures figures;
    figures.frame_us.reserve(static_cast<std::size_t>(options.frames));
    figures.cars.reserve(static_cast<std::size_t>(options.frames));
    using clock = std::chrono::steady_clock;
    const double cpu_before = thread_cpu_us();
    for (long long i = 0; i < options.frames; ++i) {
        const auto before = clock::now();
        headless->run_frames(1);
        const auto after = clock::now();
        figures.frame_us.push_back(
            std::chrono::duration<double, std::micro>(after - before).count());
        figures.cars.push_back(live_cars());
    }
    figures.cpu_us = thread_cpu_us() - cpu_before;
    if (auto* run = game::GameManager::GM.get()) {
        figures.speed = run->_speed;
    }
    figures.objects = headless->world().objects().size();
    if (auto* physics = headless->world().service<engine::PhysicsSystem>()) {
        figures.colliders = physics->collider_count();
    }
    return figures;
}

double percentile(std::vector<double> sorted, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

void report(const std::string& mode, Figures figures) {
    auto& times = figures.frame_us;
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    const auto over = [&times](double limit) {
        return std::count_if(times.begin(), times.end(), [limit](double t) { return t > limit; });
    };
    const double cars_mean = std::accumulate(figures.cars.begin(), figures.cars.end(), 0.0) /
                             double(figures.cars.size());
    const auto [cars_min, cars_max] = std::minmax_element(figures.cars.begin(), figures.cars.end());
    const long long over_budget = over(330.0);
    const long long over_limit = over(50'000.0);
    std::sort(times.begin(), times.end());
    fmt::print("{{\"bench\":\"rules\",\"mode\":\"{}\",\"frames\":{},\"speed\":{:.1f},"
               "\"cars_mean\":{:.1f},\"cars_min\":{},\"cars_max\":{},\"objects\":{},"
               "\"colliders\":{},\"mean_us\":{:.1f},\"p50_us\":{:.1f},\"p99_us\":{:.1f},"
               "\"max_us\":{:.1f},\"frames_over_330us\":{},\"frames_over_50ms\":{},"
               "\"cpu_mean_us\":{:.1f}}}\n",
               mode, times.size(), figures.speed, cars_mean, *cars_min, *cars_max, figures.objects,
               figures.colliders, mean, percentile(times, 0.5), percentile(times, 0.99),
               times.back(), over_budget, over_limit, figures.cpu_us / double(times.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    for (const auto& mode : options.modes) {
        report(mode, measure(mode, options));
    }
    return 0;
}
