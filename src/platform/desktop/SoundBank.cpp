/*
 * Makes the synthesised clips ahead of use on one worker thread and hands them out as shared,
 * read-only samples. The constructor fills the queue; the worker takes names from its front,
 * synthesises with the mutex released and publishes the result under it. One condition variable
 * carries new work, finished clips and the stop signal, so wake-ups use notify_all.
 */
#include "platform/desktop/SoundBank.hpp"

#include "platform/desktop/SoundSynth.hpp"

#include <algorithm>

namespace platform {

SoundBank::SoundBank() {
    for (auto name : SoundSynth::names()) {
        queue_.emplace_back(name);
    }
#ifndef __EMSCRIPTEN__
    worker_ = std::thread([this] { work(); });
#endif
}

SoundBank::~SoundBank() {
    if (!worker_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between its check and its sleep. A
        // clip in progress is still finished before the join returns.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

SoundBank::Samples SoundBank::find(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto found = made_.find(name); found != made_.end()) {
        return found->second;
    }
    if (!worker_.joinable()) {
        // A browser's page has one thread: the clip is made when first asked for.
        std::erase(queue_, name);
        auto samples = std::make_shared<const std::vector<float>>(SoundSynth::make(name));
        made_.emplace(name, samples);
        return samples;
    }
    if (name != making_) {
        std::erase(queue_, name);
        queue_.push_front(name);
        changed_.notify_all();
    }
    return nullptr;
}

void SoundBank::wait_until_made() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
        queue_.clear(); // each is made when it is asked for
        return;
    }
    changed_.wait(lock, [this] { return queue_.empty() && making_.empty(); });
}

void SoundBank::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        making_ = queue_.front();
        queue_.pop_front();
        lock.unlock();
        // Only this thread writes making_, so it may read it unlocked here.
        auto samples = std::make_shared<const std::vector<float>>(SoundSynth::make(making_));
        lock.lock();
        made_.emplace(making_, std::move(samples));
        making_.clear();
        changed_.notify_all();
    }
}

} // namespace platform
