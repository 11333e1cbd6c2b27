#include "engine/services/DataFolder.hpp"

#include "TempFolder.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <map>

namespace {

using engine::DataFolder;
using testing_support::TempFolder;

DataFolder with_environment(std::map<std::string, std::string> variables) {
    return DataFolder::from_environment(
        [variables](const char* name) -> std::optional<std::string> {
            auto found = variables.find(name);
            if (found == variables.end()) {
                return std::nullopt;
            }
            return found->second;
        });
}

TEST(DataFolder, FollowsTheXdgRules) {
    engine::Log::instance().set_echo(false);
    struct Case {
        const char* label;
        std::map<std::string, std::string> environment;
        const char* data;
        const char* config;
    } cases[] = {
        {"xdg set",
         {{"XDG_DATA_HOME", "/x/data"}, {"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/h"}},
         "/x/data/lanerush",
         "/x/conf/lanerush"},
        {"home only", {{"HOME", "/h"}}, "/h/.local/share/lanerush", "/h/.config/lanerush"},
        {"empty xdg",
         {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/share/lanerush",
         "/h/.config/lanerush"},
        {"relative xdg",
         {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "./c"}, {"HOME", "/h"}},
         "/h/.local/share/lanerush",
         "/h/.config/lanerush"},
    };
    for (const auto& c : cases) {
        DataFolder folder = with_environment(c.environment);
        EXPECT_EQ(folder.data_dir(), c.data) << c.label;
        EXPECT_EQ(folder.config_dir(), c.config) << c.label;
    }
    // Without HOME the password entry still names a home folder.
    EXPECT_TRUE(with_environment({}).data_dir().is_absolute());
    engine::Log::instance().set_echo(true);
}

TEST(DataFolder, FoldersAreCreatedOnlyWhenAFileIsAskedFor) {
    TempFolder temp;
    DataFolder folder(temp / "data" / "lanerush", temp / "config" / "lanerush");
    EXPECT_FALSE(std::filesystem::exists(folder.data_dir()));
    EXPECT_EQ(folder.data_file("progress.json"), temp / "data" / "lanerush" / "progress.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder.data_dir()));
    EXPECT_FALSE(std::filesystem::exists(folder.config_dir()));
    folder.config_file("settings.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder.config_dir()));

    folder.set_data_dir(temp / "override");
    folder.data_file("progress.json");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "override"));
}

// Once per folder, however many files are asked for in it, naming what is
// in the way or the system's reason.
TEST(DataFolder, AFolderThatCannotBeMadeIsReportedOnceWithItsCause) {
    TempFolder temp;
    TempFolder::write(temp / "blocked", "x");
    const std::string blocked = (temp / "blocked").string();
    struct Case {
        std::filesystem::path dir;
        std::string message;
    };
    const Case cases[] = {
        {temp / "blocked",
         "Cannot create the folder " + blocked + ": " + blocked + " is a file, not a folder"},
        {temp / "blocked" / "lanerush", "Cannot create the folder " + blocked +
                                            "/lanerush: " + blocked + " is a file, not a folder"},
        {temp / std::string(300, 'x'), "Cannot create the folder " +
                                           (temp / std::string(300, 'x')).string() +
                                           ": File name too long"},
    };
    engine::Log::instance().set_echo(false);
    for (const auto& c : cases) {
        engine::Log::instance().clear();
        DataFolder folder(c.dir, c.dir);
        EXPECT_FALSE(DataFolder::ensure_folder(c.dir));
        folder.data_file("progress.json");
        folder.data_file("analytics.jsonl");
        folder.config_file("settings.json");
        const auto lines = engine::Log::instance().lines();
        ASSERT_EQ(lines.size(), 1u) << c.dir;
        EXPECT_EQ(lines[0].level, engine::Log::Level::Error);
        EXPECT_EQ(lines[0].text, c.message);
    }
    engine::Log::instance().set_echo(true);
}

} // namespace
