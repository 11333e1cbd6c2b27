/*
 * Runs the headless command line on a real temporary folder and checks what ends up on disk and
 * when a folder is refused. Each run() is a complete session within one call, so cash passes from
 * one run to the next only through the saved file. To play the copy that is already running, the
 * test takes the folder's lock itself.
 */
#include "../engine/services/TempFolder.hpp"
#include "engine/core/World.hpp"
#include "engine/services/DataFolderLock.hpp"
#include "engine/services/FileStore.hpp"
#include "engine/services/Store.hpp"
#include "platform/headless/HeadlessCli.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::TempFolder;

struct Answer {
    int code;
    std::string err;
};

// A scene that earns cash the way a results panel does: written, then flushed.
Answer run(std::vector<const char*> args) {
    engine::GameHooks game;
    game.register_scenes = [](engine::World& world) {
        world.register_scene("Earn", [](engine::World& w) {
            auto& store = *w.service<engine::Store>();
            // Adds to what the store already holds, so the total counts the runs that saved: 0,
            // then 100, then 200.
            store.set_int("Cash", store.get_int("Cash") + 100);
            store.flush();
        });
    };
    args.insert(args.begin(), "lanerush-headless");
    std::vector<char*> argv;
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = platform::run_headless_cli(static_cast<int>(argv.size()), argv.data(), game);
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    return {code, std::move(err)};
}

int cash_in(const TempFolder& folder) {
    // Opens the file anew on each call, so the figure is what reached the disk and not something a
    // finished run had in memory.
    return engine::FileStore(folder / "progress.json").get_int("Cash");
}

TEST(HeadlessDataFolder, KeepsProgressInTheFolderAndRefusesASecondCopyWithExitTwo) {
    TempFolder folder;
    const std::vector<const char*> earn = {"--scene", "Earn",       "--frames",
                                           "1",       "--data-dir", folder.path().c_str()};
    ASSERT_EQ(run(earn).code, 0);
    ASSERT_EQ(run(earn).code, 0);
    EXPECT_EQ(cash_in(folder), 200) << "each run found the last one's cash";

    // Held to the end of the test, so both the refused run and the one without saving meet a
    // locked folder.
    engine::DataFolderLock running(folder.path());
    ASSERT_TRUE(running.held());
    const auto refused = run(earn);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("already running with the data folder"), std::string::npos)
        << refused.err;

    auto reader = earn;
    reader.push_back("--no-save");
    // The scene still adds its 100, but only in that run's store; had it been saved, the file
    // would say 300.
    EXPECT_EQ(run(reader).code, 0);
    EXPECT_EQ(cash_in(folder), 200) << "a copy without saving writes nothing";
}

TEST(HeadlessDataFolder, GoesWithAScene) {
    // The option clash decides the result, so neither the scenario nor the folder has to be
    // usable.
    const auto answer = run({"--scenario", "x.scenario", "--data-dir", "/tmp"});
    EXPECT_EQ(answer.code, 2);
    EXPECT_NE(answer.err.find("--data-dir goes with --scene"), std::string::npos) << answer.err;
}

} // namespace
