/*
 * Runs the desktop command line inside the test process and judges it by its exit code and its two
 * text streams. The tests go through run(), except where the help test also hands each option
 * straight to the parser. In the cases here code 0 is an answer, 2 a refused command line or a
 * busy data folder, and 1 a settings file that could not be written. The last two tests work on
 * real folders, named after the process id so that parallel runs do not meet.
 */
#include "platform/desktop/DesktopCli.hpp"

#include "engine/services/DataFolderLock.hpp"
#include "engine/services/Settings.hpp"
#include "game/scenes/LaunchOptions.hpp"
#include "game/scenes/Scenes.hpp"
#include "platform/desktop/DesktopOptions.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Answer {
    int code;
    std::string out;
    std::string err;
};

// Only command lines that answer without a window.
Answer run(std::vector<const char*> args) {
    // The pending options are reached through a static call and so outlast a run. They are emptied
    // on both sides, so that neither an earlier test nor this run leaks a choice into the next.
    game::LaunchOptions::pending().clear();
    // The parser expects the program name in args[0], so the words under test start at index 1.
    args.insert(args.begin(), "lanerush");
    std::ostringstream out;
    std::ostringstream err;
    const int code = platform::run_desktop_cli(static_cast<int>(args.size()), args.data(),
                                               game::hooks(), out, err);
    game::LaunchOptions::pending().clear();
    return {code, out.str(), err.str()};
}

TEST(DesktopCli, AnswersWithoutAWindow) {
    struct Case {
        std::vector<const char*> args;
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "lanerush 0.3.0\n", ""},
        {{"--bogus"}, 2, "", "lanerush: unknown option --bogus; did you mean --"},
        {{"--fulscreen"},
         2,
         "",
         "lanerush: unknown option --fulscreen; did you mean --fullscreen?"},
        {{"--wether", "rain"}, 2, "", "unknown option --wether; did you mean --weather?"},
        {{"--level=3"}, 2, "", "write --level 3, with a space, not --level=3"},
        {{"-fullscreen"}, 2, "", "unknown option -fullscreen; did you mean --fullscreen?"},
        {{"-"}, 2, "", "unknown option -; did you mean --"},
        {{"fullscreen"}, 2, "", "unknown argument \"fullscreen\" (options start with --)"},
        {{"--map", "9"}, 2, "", "option map takes a map number from 1 to 4, not \"9\""},
        {{"--seed"}, 2, "", "option --seed needs a value (S)"},
        {{"--mission-type", "combo"}, 2, "", "mission-type needs mode mission"},
        // Settings are written before any window: a bad run still refuses first.
        {{"--write-settings", "--msaa", "3"}, 2, "", "--msaa needs 0, 2, 4 or 8"},
    };
    for (const auto& c : cases) {
        const auto answer = run(c.args);
        EXPECT_EQ(answer.code, c.code) << c.args[0];
        // A search from the end that starts at position 0 can match only there, so out is compared
        // as a prefix. The text for err may stand anywhere.
        EXPECT_EQ(answer.out.rfind(c.out, 0), 0u) << answer.out;
        EXPECT_NE(answer.err.find(c.err), std::string::npos) << answer.err;
        if (c.code == 2) {
            EXPECT_NE(answer.err.find("lanerush --help"), std::string::npos) << answer.err;
        }
    }
}

TEST(DesktopCli, HelpListsEveryOptionTheParserAccepts) {
    const auto answer = run({"--help"});
    ASSERT_EQ(answer.code, 0);
    const auto hooks = game::hooks();
    const auto table = platform::DesktopOptions::table(hooks);
    // The table joins the game's options with the desktop's own, so it must exceed the game's list
    // by more than ten.
    ASSERT_GT(table.all().size(), hooks.options.size() + 10);
    for (const auto& option : hooks.options) {
        EXPECT_NE(table.find(option.name), nullptr) << option.name;
    }
    for (const auto& option : table.all()) {
        // This string must outlive args below, which keeps only the pointer from c_str().
        const std::string flag = "--" + option.name;
        const std::string head = flag + (option.values.empty() ? "" : " " + option.values);
        // The two leading spaces tie the match to an indented entry, so a flag mentioned in the
        // middle of a sentence does not count as listed.
        EXPECT_NE(answer.out.find("  " + head), std::string::npos) << head;
        EXPECT_FALSE(option.meaning.empty()) << head;
        // Each listed option reaches a parser that knows it: a value it
        // refuses is refused by name, never as an unknown option.
        std::vector<const char*> args = {"lanerush", flag.c_str()};
        if (!option.values.empty()) {
            args.push_back("?");
        }
        // Fresh options and an empty pending list for each flag keep one option's outcome from
        // deciding the next one's.
        platform::DesktopOptions options;
        game::LaunchOptions::pending().clear();
        if (const auto problem = options.parse(static_cast<int>(args.size()), args.data(), hooks)) {
            EXPECT_EQ(problem->find("unknown"), std::string::npos) << *problem;
            EXPECT_EQ(problem->find("there is no option"), std::string::npos) << *problem;
        }
    }
    game::LaunchOptions::pending().clear();
}

TEST(DesktopCli, AnOptionWithoutEffectIsAWarningNotARefusal) {
    // Writing into a folder that cannot be made ends before any window opens.
    const auto answer = run({"--level", "3", "--write-settings", "--data-dir", "/proc/none"});
    // The 1 comes from the failed write; a refusal of --level would give 2. The warning must still
    // be printed although the run fails afterwards.
    EXPECT_EQ(answer.code, 1);
    EXPECT_NE(answer.err.find("cannot write"), std::string::npos) << answer.err;
    EXPECT_NE(answer.err.find("lanerush: warning: --level has no effect without --mode mission"),
              std::string::npos)
        << answer.err;
}

TEST(DesktopCli, WritesTheSettingsExampleOnceIntoTheConfigFolder) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("lanerush-cli-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make the first write end with
    // "already exists".
    std::filesystem::remove_all(folder);
    const auto file = folder / "settings.json";

    const auto first = run({"--write-settings", "--data-dir", folder.c_str()});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find(file.string()), std::string::npos) << first.out;
    std::vector<std::string> problems;
    EXPECT_EQ(engine::Settings::load(file, &problems), engine::Settings());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();

    // The temporary stream closes at the end of this statement, so the edited text is on disk
    // before the second run. That run must refuse and leave the edit readable.
    std::ofstream(file, std::ios::trunc) << "{\"network\": \"offline\"}";
    const auto second = run({"--write-settings", "--data-dir", folder.c_str()});
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("already exists"), std::string::npos) << second.err;
    EXPECT_EQ(engine::Settings::load(file).network, engine::Device::Network::Offline);
    std::filesystem::remove_all(folder);
}

TEST(DesktopCli, ASecondCopyOnABusyDataFolderEndsBeforeAnyWindowAndSaysHowToGoOn) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("lanerush-busy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The lock object lives to the end of this block, so run() meets a folder that is taken,
        // and the object is gone before the folder is removed.
        engine::DataFolderLock first_copy(folder);
        ASSERT_TRUE(first_copy.held()) << first_copy.problem();
        const auto answer = run({"--data-dir", folder.c_str(), "--frames", "1"});
        EXPECT_EQ(answer.code, 2);
        EXPECT_NE(answer.err.find("already running with the data folder " + folder.string()),
                  std::string::npos)
            << answer.err;
        EXPECT_NE(answer.err.find("--no-save"), std::string::npos) << answer.err;
        // The folder belongs to the first copy, so the refusal has to come before the second one
        // creates its log there.
        EXPECT_FALSE(std::filesystem::exists(folder / "lanerush.log")) << "not even the log";
    }
    std::filesystem::remove_all(folder);
}

} // namespace
