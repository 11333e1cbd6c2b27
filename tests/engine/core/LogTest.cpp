/*
 * Checks where log lines go: the terminal shows those at or above a set level, while the file
 * takes every level. Log is one instance shared by the whole test program, so the fixture turns
 * the echo on before each test and afterwards resets the file, the level and the stored lines.
 * Each test captures the error stream around its log calls and then reads the file back.
 */
#include "engine/core/Log.hpp"

#include "../services/TempFolder.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Log;

class LogTest : public ::testing::Test {
protected:
    // Other suites in this binary turn the echo off; this one is about the terminal.
    void SetUp() override { Log::instance().set_echo(true); }
    void TearDown() override {
        // Runs before the folder member is destroyed, so the log has let go of its file by then.
        Log::instance().set_file({});
        Log::instance().set_terminal_level(Log::Level::Warning);
        Log::instance().clear();
    }
    testing_support::TempFolder folder;
};

TEST_F(LogTest, TheTerminalShowsWarningsUnlessVerboseWhileTheFileKeepsAll) {
    const auto file = folder / "lanerush.log";
    Log::instance().set_file(file);

    ::testing::internal::CaptureStderr();
    engine::log_info("Ad partner {} is ready", "A");
    engine::log_warning("Settings file {}: unknown field", "s.json");
    engine::log_error("cannot save");
    const std::string quiet = ::testing::internal::GetCapturedStderr();
    // Compared as a whole, so an info line slipping through would fail it.
    EXPECT_EQ(quiet, "[warning] Settings file s.json: unknown field\n[error] cannot save\n");

    Log::instance().set_terminal_level(Log::Level::Info);
    ::testing::internal::CaptureStderr();
    engine::log_info("shown when verbose");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] shown when verbose\n");

    // Takes the file away from the log before it is read back.
    Log::instance().set_file({});
    const std::string kept = testing_support::TempFolder::read(file);
    EXPECT_NE(kept.find("[info] Ad partner A is ready\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("[error] cannot save\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("[info] shown when verbose\n"), std::string::npos) << kept;
}

TEST_F(LogTest, NeverWritesThroughALinkAtTheLogsName) {
    const auto file = folder / "lanerush.log";
    testing_support::TempFolder::write(folder / "elsewhere", "keep me");
    std::filesystem::create_symlink(folder / "elsewhere", file);
    ::testing::internal::CaptureStderr();
    // The capture is already running here, so the refusal is caught whether it is reported now or
    // at the first line logged.
    Log::instance().set_file(file);
    engine::log_error("cannot save");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("lanerush.log is not kept: it is a link"), std::string::npos) << said;
    EXPECT_EQ(testing_support::TempFolder::read(folder / "elsewhere"), "keep me");
}

} // namespace
