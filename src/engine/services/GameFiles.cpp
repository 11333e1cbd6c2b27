/*
 * Opens the lock, log and progress store of one data folder as the requested access allows, and
 * picks the analytics to match. The constructor settles saving_ once; the log file, the store's
 * read-only flag and the kind of analytics follow from it. When another copy holds the folder and
 * saving was asked for, it stops early and store() stays null, so callers check busy() first.
 */
#include "engine/services/GameFiles.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/FileAnalytics.hpp"

namespace engine {

namespace {

// Takes events and keeps none: for a copy that saves nothing.
class NoAnalytics : public Analytics {
public:
    void custom_event(const std::string&) override {}
};

} // namespace

GameFiles::GameFiles(const DataFolder& folders, bool without_saving)
    : GameFiles(folders, without_saving ? Access::WithoutSaving : Access::Save) {}

GameFiles::GameFiles(const DataFolder& folders, Access access) : folders_(folders) {
    const auto& folder = folders.data_dir();
    if (access == Access::Untouched) {
        saving_ = false;
        store_ =
            std::make_shared<FileStore>(folder / store_name, FileStore::Options{.read_only = true});
        return;
    }
    const bool without_saving = access == Access::WithoutSaving;
    DataFolder::ensure_folder(folder);
    lock_ = std::make_unique<DataFolderLock>(folder);
    switch (lock_->state()) {
    case DataFolderLock::State::Held:
        break;
    case DataFolderLock::State::Busy:
        problem_ = lock_->problem();
        if (!without_saving) {
            busy_ = true;
            return;
        }
        // A copy that writes nothing can go on beside the holder; problem_ keeps the lock's
        // message although busy_ stays false.
        break;
    case DataFolderLock::State::Failed:
        // Nothing else can keep two copies apart here; the saves report their own failures.
        problem_ = lock_->problem();
        log_warning("Not guarding the data folder against a second copy of the game: {}", problem_);
        break;
    }
    saving_ = !without_saving;
    if (saving_) {
        // Set only after the lock was tried, so a copy turned away as busy leaves the first one's
        // log alone.
        Log::instance().set_file(folder / log_name);
        log_opened_ = true;
    } else {
        start_notice_ = "Playing without saving: progress made now is not kept.";
        log_warning("Running without saving: {} and every other file in {} stay as they are",
                    store_name, folder.string());
    }
    store_ =
        std::make_shared<FileStore>(folder / store_name, FileStore::Options{.read_only = !saving_});
}

GameFiles::~GameFiles() {
    // This body runs before the members are destroyed, so lock_ still exists while the log's file
    // is reset.
    if (log_opened_) {
        Log::instance().set_file({});
    }
}

std::shared_ptr<Analytics> GameFiles::analytics(bool enabled) const {
    if (!saving_) {
        return std::make_shared<NoAnalytics>();
    }
    return std::make_shared<FileAnalytics>(folders_.data_dir() / analytics_name, enabled);
}

} // namespace engine
