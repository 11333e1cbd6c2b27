// A start of the game in a window: the font cache it keeps in the data
// folder, the samples its context gets and the report of its first frame.
#include "../engine/services/TempFolder.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/World.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopPlatform.hpp"
#include "platform/desktop/SdlMixer.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::TempFolder;

// What one start showed, copied out so it outlives the platform. The defaults of samples and
// makes_sounds are values the tests reject, so a field left unfilled cannot pass.
struct Start {
    bool font_from_cache = false;
    int samples = -1;
    std::vector<platform::StartupStages::Stage> stages;
    bool makes_sounds = true;
};

// Runs a whole life of the game on the given folder: parse, open, one frame, close. Calling it
// again with the same folder acts as the next launch, which is how the cache tests work.
Start start(const TempFolder& folder, std::vector<const char*> extra = {}) {
    auto game = game::hooks();
    platform::DesktopOptions options;
    std::vector<const char*> argv = {"startup_window_test", "--data-dir", folder.path().c_str(),
                                     "--no-sound"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const auto problem = options.parse(static_cast<int>(argv.size()), argv.data(), game);
    EXPECT_FALSE(problem) << *problem;
    options.frames = 1;
    Start seen;
    {
        // The inner scope closes the game before returning, because a running game locks its data
        // folder and the next start may use the same one.
        platform::DesktopPlatform desktop(options, game);
        desktop.frame();
        seen.font_from_cache = desktop.font_from_cache();
        seen.samples = desktop.samples();
        seen.stages = desktop.startup().stages();
        auto* mixer = dynamic_cast<platform::SdlMixer*>(desktop.world().service<engine::Mixer>());
        // Without an SdlMixer this yields true, so the no-sound check passes only when a real
        // mixer says it is silent.
        seen.makes_sounds = mixer == nullptr || mixer->makes_sounds();
    }
    return seen;
}

TEST(StartupWindow, TheFontCacheIsWrittenOnceReadAfterAndRebuiltWhenDamaged) {
    TempFolder folder;
    const auto cache = folder / "font-atlas.cache";
    EXPECT_FALSE(start(folder).font_from_cache);
    ASSERT_TRUE(std::filesystem::exists(cache));
    const std::string written = TempFolder::read(cache);
    EXPECT_TRUE(start(folder).font_from_cache);

    // Keeps the first third, so the file exists and begins correctly but is incomplete.
    TempFolder::write(cache, written.substr(0, written.size() / 3));
    EXPECT_FALSE(start(folder).font_from_cache);
    // The rebuilt cache must match the first byte for byte, so building it has to be repeatable.
    EXPECT_EQ(TempFolder::read(cache), written);
    EXPECT_TRUE(start(folder).font_from_cache);
}

TEST(StartupWindow, WithoutSavingNoCacheIsWritten) {
    TempFolder folder;
    EXPECT_FALSE(start(folder, {"--no-save"}).font_from_cache);
    EXPECT_FALSE(std::filesystem::exists(folder / "font-atlas.cache"));
}

TEST(StartupWindow, TheSoftwareRendererGetsNoSamplesUnlessAsked) {
    TempFolder folder;
    // The other window tests pass --msaa 0; here it is left out on purpose so that the default is
    // what gets measured.
    EXPECT_EQ(start(folder).samples, 0);
    EXPECT_EQ(start(folder, {"--msaa", "4"}).samples, 4);
}

TEST(StartupWindow, TheReportCoversEveryStageToTheFirstFrameAndNoSoundIsMade) {
    TempFolder folder;
    const auto seen = start(folder);
    EXPECT_FALSE(seen.makes_sounds);
    // Must stop the test on failure, as front() and back() on an empty vector are undefined.
    ASSERT_GE(seen.stages.size(), 5u);
    EXPECT_EQ(seen.stages.front().name, "data folder");
    EXPECT_EQ(seen.stages.back().name, "first drawing and swap");
    bool context_is_driver = false;
    for (const auto& stage : seen.stages) {
        EXPECT_GE(stage.ms, 0.0) << stage.name;
        // Once set it stays set, so one matching stage anywhere in the list is enough.
        context_is_driver =
            context_is_driver || (stage.name == "window and GL context" && stage.driver);
    }
    EXPECT_TRUE(context_is_driver);
}

} // namespace
