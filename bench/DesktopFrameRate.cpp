// Frames per second of a day run at 1280x720 with 20 traffic cars in view,
// the CPU time a frame costs (the whole process, with the driver's threads,
// and the game's main thread alone), the time from start to the first
// presented frame, and peak resident memory. Prints one line of JSON.
// Usage: desktop_frame_rate [--msaa N] [--seconds S] [any game option ...]
#include "engine/core/World.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using engine::MeshShape;

// Builds one car as a parent object with eight child parts: two body boxes, four wheels and two
// tail lights. Moving the parent is enough to move the whole car, which is what place_cars in main
// relies on.
engine::GameObject& bench_car(engine::World& world, int index) {
    const glm::vec4 paints[] = {{0.9f, 0.9f, 0.92f, 1},
                                {0.2f, 0.5f, 0.9f, 1},
                                {0.95f, 0.8f, 0.1f, 1},
                                {0.15f, 0.6f, 0.3f, 1},
                                {0.5f, 0.5f, 0.55f, 1}};
    auto& car = world.create_object("Bench traffic " + std::to_string(index));
    car.set_tag("Traffic");
    // Paints repeat every five cars, so the 20 cars of the run use each paint four times: cars 0,
    // 5, 10 and 15 share the first.
    const glm::vec4 paint = paints[index % 5];
    auto part = [&](MeshShape shape, glm::vec3 at, glm::vec3 size, glm::vec4 colour, bool glow) {
        auto& object = world.create_object("Part", &car);
        object.set_local_position(at);
        object.add_component<engine::MeshRenderer>(shape, size, colour).emissive = glow;
        return &object;
    };
    part(MeshShape::Box, {0, 0.7f, 0}, {1.8f, 0.7f, 4.2f}, paint, false);
    part(MeshShape::Box, {0, 1.35f, -0.3f}, {1.6f, 0.6f, 2.1f}, paint * 0.9f, false);
    for (float x : {-0.85f, 0.85f}) {
        for (float z : {-1.3f, 1.3f}) {
            // The cylinder's 0.3 thickness lies along its own y axis; the 90 degree turn about z
            // lays that axis across the car. A centre height of 0.34, half the 0.68 diameter, puts
            // the tyre on the ground at y = 0.
            part(MeshShape::Cylinder, {x, 0.34f, z}, {0.68f, 0.3f, 0.68f}, {0.1f, 0.1f, 0.1f, 1},
                 false)
                ->set_local_euler_angles({0, 0, 90});
        }
        // The body's rear face is at z = -2.1, half of 4.2, so a light centred at -2.11 stands out
        // of it instead of being hidden inside.
        part(MeshShape::Box, {x * 0.7f, 0.8f, -2.11f}, {0.4f, 0.15f, 0.05f}, {1, 0.1f, 0.1f, 1},
             true);
    }
    return car;
}

// Only the difference between two readings of the same clock is used.
double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    auto game = game::hooks();
    platform::DesktopOptions options;
    // A game option opens a run; without one the main menu would be measured.
    std::vector<const char*> args = {"desktop_frame_rate",
                                     "--screensize=1280x720",
                                     "--no-sound",
                                     "--data-dir",
                                     "/tmp/lanerush-bench",
                                     "--seed",
                                     "5",
                                     "--weather",
                                     "day",
                                     "--map",
                                     "1"};
    double seconds = 6.0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    if (auto problem = options.parse(static_cast<int>(args.size()), args.data(), game)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 2;
    }
    // Set after parsing, so no argument can override it.
    options.frames = 1; // fixed frame clock and no vsync
    platform::DesktopPlatform desktop(options, game);
    // Drawn before the bench cars exist, so the first-frame time holds only the game's own start.
    desktop.frame();
    const double first_frame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    auto& world = desktop.world();
    std::vector<engine::GameObject*> cars;
    for (int i = 0; i < 20; ++i) {
        cars.push_back(&bench_car(world, i));
    }
    // Run before every frame, because the player moves on: the cars keep the same places relative
    // to it and stay in view. Only an active "Player" object without a parent counts; if there is
    // none, the cars are placed from the origin.
    auto place_cars = [&] {
        glm::vec3 player(0.0f);
        for (auto* car : world.find_all_with_tag("Player")) {
            if (car->active_in_hierarchy() && !car->parent()) {
                player = car->position();
            }
        }
        const float lanes[] = {-7.5f, -2.5f, 2.5f, 7.5f};
        for (int i = 0; i < 20; ++i) {
            // Car 0 stands in lane -7.5, 14 units ahead; car 19 in lane 7.5 (19 % 4 = 3), 14 + 6 *
            // 19 = 128 units ahead.
            cars[i]->set_position(
                {lanes[i % 4], 0, player.z + 14.0f + 6.0f * static_cast<float>(i)});
        }
    };
    // Untimed frames, so that the one-off costs of first drawing the new cars stay out of the
    // averages.
    for (int i = 0; i < 30; ++i) {
        place_cars();
        desktop.frame();
    }
    const auto begin = std::chrono::steady_clock::now();
    const double process_begin = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread_begin = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    int frames = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        place_cars();
        desktop.frame();
        ++frames;
        // The last frame may run past the requested seconds, so the rate is worked out from this
        // measured time.
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    // Sums all threads, so it can exceed the wall-clock time of a frame. For example, 3 s of
    // processor time over 600 frames gives 5 ms.
    const double process_ms =
        (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_begin) * 1000.0 / frames;
    const double thread_ms =
        (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_begin) * 1000.0 / frames;
    // Linux gives ru_maxrss in kibibytes, hence the single division by 1024 below; the peak covers
    // the whole process life, start included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const glm::ivec2 size = desktop.drawable_size();
    std::printf("{\"width\":%d,\"height\":%d,\"msaa\":%d,\"traffic_cars\":20,\"frames\":%d,"
                "\"fps\":%.1f,\"cpu_ms_per_frame\":%.2f,\"main_thread_cpu_ms_per_frame\":%.2f,"
                "\"first_frame_s\":%.3f,\"peak_rss_mib\":%.1f}\n",
                size.x, size.y, options.msaa, frames, frames / elapsed, process_ms, thread_ms,
                first_frame, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
