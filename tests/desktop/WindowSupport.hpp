#pragma once

#include "../engine/services/TempFolder.hpp"
#include "platform/desktop/DesktopPlatform.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace window_support {

// This test process's own data folder, removed when it ends: the game locks
// its data folder, and other runs of the window tests may be going on beside.
inline const std::string& data_dir() {
    static const testing_support::TempFolder folder;
    static const std::string path = folder.path().string();
    return path;
}

// Saves what the window shows now among the window tests' pictures.
inline void save_shot(const platform::DesktopPlatform& desktop, const std::string& name) {
    std::filesystem::create_directories(LANERUSH_SHOT_DIR);
    EXPECT_TRUE(desktop.save_png(std::filesystem::path(LANERUSH_SHOT_DIR) / name));
}

} // namespace window_support
