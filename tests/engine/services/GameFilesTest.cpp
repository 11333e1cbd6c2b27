/*
 * Opens one data folder through several GameFiles objects to check who may write there. The first
 * copy takes the folder. A later one is refused when its second argument is false, and reads the
 * progress without saving when it is true. Comparing the folder's content before and after shows
 * that such a reader leaves no trace, and a last case checks that untouched access creates
 * nothing.
 */
#include "engine/services/GameFiles.hpp"

#include "TempFolder.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

namespace {

using engine::DataFolder;
using engine::GameFiles;
using testing_support::TempFolder;

class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::instance().set_echo(false); }
    void TearDown() override {
        engine::Log::instance().set_echo(true);
        engine::Log::instance().clear();
    }
    TempFolder folder;
    // Declared after folder because members are built in order and this one reads folder's path.
    DataFolder folders{folder.path(), folder.path()};
};

TEST_F(GameFilesTest, TwoCopiesOnOneFolderTheSecondIsToldOrReadsWithoutWritingAFile) {
    GameFiles first(folders, false);
    ASSERT_FALSE(first.busy());
    ASSERT_TRUE(first.saving());
    first.store()->set_int("Cash", 700);
    ASSERT_TRUE(first.store()->save());
    first.analytics(true)->custom_event("Quit");
    engine::log_info("first copy");

    GameFiles refused(folders, false);
    EXPECT_TRUE(refused.busy());
    EXPECT_EQ(refused.store(), nullptr) << "a refused copy opens nothing";
    EXPECT_NE(refused.problem().find("already running"), std::string::npos);
    EXPECT_NE(refused.problem().find(folder.path().string()), std::string::npos);

    // Maps each file name to its content, so comparing two results shows files that were added,
    // removed or changed.
    const auto names = [&] {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            all[entry.path().filename().string()] = TempFolder::read(entry.path());
        }
        return all;
    };
    const auto before = names();
    {
        GameFiles reader(folders, true);
        EXPECT_FALSE(reader.busy());
        EXPECT_FALSE(reader.saving());
        EXPECT_FALSE(reader.start_notice().empty());
        EXPECT_EQ(reader.store()->get_int("Cash"), 700) << "the player still sees the progress";
        // The reader's store takes the change in memory, but neither the flush nor the event below
        // may reach the disk.
        reader.store()->set_int("Cash", 1);
        reader.store()->flush();
        reader.analytics(true)->custom_event("Gift");
    }
    engine::log_info("first copy still logging");
    auto after = names();
    EXPECT_NE(after["lanerush.log"].find("first copy still logging"), std::string::npos)
        << "the reader took the log file from nobody";
    // The first copy has just added a line to its log, so that file differs for a good reason and
    // is left out on both sides.
    after.erase("lanerush.log");
    auto expected = before;
    expected.erase("lanerush.log");
    EXPECT_EQ(after, expected);
}

TEST_F(GameFilesTest, TheFolderIsFreeAgainOnceTheFirstCopyHasGone) {
    { GameFiles first(folders, false); }
    // The block above has destroyed the first copy, which must release the folder while the
    // process keeps running.
    GameFiles second(folders, false);
    EXPECT_FALSE(second.busy());
    EXPECT_TRUE(second.saving());
}

} // namespace

namespace {

// Showing a recorded run reads the progress where it is, if it is there, and
// makes nothing: no folder, no lock, no log.
TEST(GameFilesUntouched, MakesNoFolderAndTakesNoLock) {
    TempFolder folder;
    const auto data = folder / "data";
    GameFiles files(DataFolder{data, folder / "config"}, GameFiles::Access::Untouched);
    EXPECT_FALSE(files.busy());
    EXPECT_FALSE(files.saving());
    ASSERT_NE(files.store(), nullptr);
    // Gives the flush something to write, so the missing folders below show that it was held back
    // and not merely idle.
    files.store()->set_int("Cash", 5);
    files.store()->flush();
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(folder / "config"));
}

} // namespace
