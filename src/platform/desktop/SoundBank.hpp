#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The synthesised clips, made on a worker thread so that none of them is on
// the first frame's path. The game's own clips are made in the order a
// session needs them; a clip asked for before its turn goes to the front.
// In a browser's page, which has one thread, each is made when first asked for.
class SoundBank {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // The clip's samples, or null while they are still being made (the clip
    // is then made next). Any thread.
    Samples find(const std::string& name);
    // Blocks until every clip asked for so far is made.
    void wait_until_made();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Samples> made_;
    std::deque<std::string> queue_;
    std::string making_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace platform
