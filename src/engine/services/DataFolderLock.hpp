#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// One copy of the game per data folder: an advisory lock on a file in the
// folder, held as long as this object lives. The system drops the lock with
// the process, so a crash or a kill never leaves the folder locked.
class DataFolderLock {
public:
    static constexpr std::string_view file_name = "lanerush.lock";

    enum class State {
        Held,   // this copy has the folder to itself
        Busy,   // another copy of the game holds it
        Failed, // no lock could be had (a read-only folder, a file system without locks)
    };

    // Tries once, without waiting.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Why the lock is not held, in words for the player; empty when it is.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string problem_;
};

} // namespace engine
