/*
 * Writes analytics events to a file in a temporary folder and checks what ends up on disk. Tests
 * that look at recorded events mostly go through read_lines, which turns a garbled line into an
 * exception and so into a failed test. The other cases cover what must not happen: swallowing an
 * event after a cut line, following a symbolic link, or repeating the same complaint. The log is
 * one object shared by the whole process, so a test that silences its echo has to switch it back
 * on.
 */
#include "engine/services/FileAnalytics.hpp"

#include "TempFolder.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace {

using engine::FileAnalytics;
using testing_support::TempFolder;
using namespace std::chrono;

// An empty line throws too, since it is not valid JSON. A last line without a newline is still
// returned, so this helper does not notice a missing final newline.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
    std::istringstream in(TempFolder::read(file));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line)); // throws on a garbled line
    }
    return lines;
}

// 2024-03-09T16:05:07.042Z
const system_clock::time_point fixed_time =
    system_clock::time_point(seconds(1710000307)) + milliseconds(42);

TEST(FileAnalytics, WritesOneTimestampedJsonLinePerEvent) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    auto now = fixed_time;
    {
        // The clock lambda holds now by reference, so moving now between events moves the next
        // stamp: 07.042 s plus 1500 ms gives 08.542 s.
        FileAnalytics analytics(file, true, [&] { return now; });
        analytics.custom_event("MoreGames");
        now += milliseconds(1500);
        analytics.custom_event("say \"hi\"\nand leave");
    }
    auto lines = read_lines(file);
    ASSERT_EQ(lines.size(), 2u) << "a newline in a name must not split its line";
    EXPECT_EQ(lines[0],
              (nlohmann::json{{"time", "2024-03-09T16:05:07.042Z"}, {"event", "MoreGames"}}));
    EXPECT_EQ(lines[1]["time"], "2024-03-09T16:05:08.542Z");
    EXPECT_EQ(lines[1]["event"], "say \"hi\"\nand leave");
}

TEST(FileAnalytics, AppendsToEarlierSessions) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    // Each temporary is destroyed at the end of its statement, so these two lines act as two
    // sessions that do not overlap.
    FileAnalytics(file).custom_event("Quit");
    FileAnalytics(file).custom_event("Gift");
    auto lines = read_lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Quit");
    EXPECT_EQ(lines[1]["event"], "Gift");
}

TEST(FileAnalytics, ALineACrashCutShortNeverSwallowsTheNextSessionsFirstEvent) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    const std::string cut = R"({"time":"2024-03-09T16:05:07.042Z","event":"Qu)";
    // The file ends without a newline, so a plain append would glue the next event onto the cut
    // line and spoil both.
    TempFolder::write(file, "{\"event\":\"Quit\"}\n" + cut);
    FileAnalytics(file).custom_event("Gift");
    FileAnalytics(file).custom_event("Rate");
    std::istringstream in(TempFolder::read(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The four are the whole Quit line, the cut line, Gift and Rate. A blank line added before
    // Rate, whose session starts on a properly ended file, would make five.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], cut) << "the cut line is kept as it was, on its own";
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "Gift");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "Rate");
}

TEST(FileAnalytics, NeverWritesThroughALinkAtItsName) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    TempFolder::write(folder / "elsewhere", "keep me");
    // An append that followed this link would put the event after "keep me" in the other file.
    std::filesystem::create_symlink(folder / "elsewhere", file);
    engine::Log::instance().set_echo(false);
    FileAnalytics(file).custom_event("Gift");
    engine::Log::instance().set_echo(true);
    EXPECT_EQ(TempFolder::read(folder / "elsewhere"), "keep me");
}

TEST(FileAnalytics, SwitchedOffWritesNothingAtAll) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    FileAnalytics analytics(file, false);
    analytics.custom_event("Quit");
    EXPECT_FALSE(std::filesystem::exists(file)) << "not even an empty file";
    // Switching on has to work on an object that was built switched off and has made no file yet.
    // Of the three events only Gift falls between the two switches.
    analytics.set_enabled(true);
    analytics.custom_event("Gift");
    analytics.set_enabled(false);
    analytics.custom_event("Revive");
    auto lines = read_lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "Gift");
}

TEST(FileAnalytics, EventsFromManyThreadsStayWholeLines) {
    TempFolder folder;
    auto file = folder / "analytics.jsonl";
    constexpr int threads = 4;
    constexpr int per_thread = 200;
    {
        // The workers use this object by reference, so they are joined before the block ends and
        // destroys it.
        FileAnalytics analytics(file);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < per_thread; ++i) {
                    analytics.custom_event("event-" + std::to_string(t));
                }
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
    }
    auto lines = read_lines(file);
    ASSERT_EQ(lines.size(), std::size_t(threads * per_thread));
    // 4 threads times 200 events give 800 lines, but that total would still hold if one thread's
    // event were lost and another's written twice. Counting by name catches that.
    std::map<std::string, int> counts;
    for (const auto& line : lines) {
        ++counts[line["event"].get<std::string>()];
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(counts["event-" + std::to_string(t)], per_thread);
    }
}

TEST(FileAnalytics, AnUnwritableFileIsReportedOnceNotPerEvent) {
    TempFolder folder;
    engine::Log::instance().set_echo(false);
    // Reports left by earlier tests would be counted below.
    engine::Log::instance().clear();
    // Nothing creates the folder "missing", so the file cannot be opened for any of the three
    // events.
    FileAnalytics analytics(folder / "missing" / "analytics.jsonl");
    for (int i = 0; i < 3; ++i) {
        analytics.custom_event("Quit");
    }
    int reports = 0;
    for (const auto& line : engine::Log::instance().lines()) {
        // The comparison yields 0 or 1, so a line counts once however often it holds the text.
        reports += line.text.find("Analytics events are not recorded") != std::string::npos;
    }
    engine::Log::instance().set_echo(true);
    EXPECT_EQ(reports, 1);
}

} // namespace
