// Frame cost of a whole run without a window: the rules, physics and
// streaming of "Level_1" with traffic, at the fixed 1/60 s frame.
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/headless/HeadlessPlatform.hpp"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<platform::HeadlessPlatform> started_run(const char* mode) {
    game::LaunchOptions::pending().clear();
    game::LaunchOptions::pending().set("mode", mode);
    auto headless = std::make_unique<platform::HeadlessPlatform>();
    game::register_scenes(headless->world());
    headless->world().open_scene("Level_1");
    return headless;
}

void run_frame(benchmark::State& state, const char* mode) {
    auto headless = started_run(mode);
    headless->run_frames(600); // traffic has filled the road by now
    for (auto _ : state) {
        headless->run_frames(1);
    }
    state.counters["objects"] = static_cast<double>(headless->world().objects().size());
    state.SetItemsProcessed(state.iterations());
}

void BM_OneWayFrame(benchmark::State& state) {
    run_frame(state, "one-way");
}
void BM_TwoWayFrame(benchmark::State& state) {
    run_frame(state, "two-way");
}

void BM_SceneStart(benchmark::State& state) {
    for (auto _ : state) {
        auto headless = started_run("one-way");
        headless->run_frames(1);
        benchmark::DoNotOptimize(headless->world().objects().size());
    }
}

} // namespace

BENCHMARK(BM_OneWayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoWayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneStart)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
