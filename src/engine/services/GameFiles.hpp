#pragma once

#include "engine/services/Analytics.hpp"
#include "engine/services/DataFolder.hpp"
#include "engine/services/DataFolderLock.hpp"
#include "engine/services/FileStore.hpp"

#include <memory>
#include <string>

namespace engine {

// The files one copy of the game keeps in its data folder, opened in the order
// that keeps two copies apart: the folder's lock first, then the log, the
// progress store and the analytics. The lock is held as long as this lives,
// so it must outlive the last flush of the store.
//
// When another copy holds the folder, nothing is opened and busy() says so;
// asked to run without saving, this copy reads the progress instead and writes
// no file at all (no log file, no analytics, no flush). Untouched (showing a
// recorded run) goes further: no folder is made and no lock taken either.
class GameFiles {
public:
    static constexpr std::string_view store_name = "progress.json";
    static constexpr std::string_view log_name = "lanerush.log";
    static constexpr std::string_view analytics_name = "analytics.jsonl";

    enum class Access { Save, WithoutSaving, Untouched };

    GameFiles(const DataFolder& folders, bool without_saving);
    GameFiles(const DataFolder& folders, Access access);
    ~GameFiles();
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    // Another copy of the game runs with this folder and this one may not start.
    bool busy() const { return busy_; }
    // What to tell the player when busy, or why the folder is not locked.
    const std::string& problem() const { return problem_; }
    bool saving() const { return saving_; }
    // Null when busy.
    const std::shared_ptr<FileStore>& store() const { return store_; }
    // Events go to the data folder when saving and `enabled`; nowhere otherwise.
    std::shared_ptr<Analytics> analytics(bool enabled) const;
    // A line for the screen at start (running without saving), or empty.
    const std::string& start_notice() const { return start_notice_; }

private:
    DataFolder folders_;
    std::unique_ptr<DataFolderLock> lock_;
    std::shared_ptr<FileStore> store_;
    std::string problem_;
    std::string start_notice_;
    bool busy_ = false;
    bool saving_ = true;
    bool log_opened_ = false;
};

} // namespace engine
