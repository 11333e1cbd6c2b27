#pragma once

#include "game/replay/Frame.hpp"

#include <cstddef>
#include <vector>

namespace game {

// The snapshots of one recorder, oldest first, in a ring of fixed capacity:
// dropping the oldest and adding a newest moves no other snapshot.
class FrameRing {
public:
    explicit FrameRing(int capacity = 0);

    int size() const { return static_cast<int>(count_); }
    bool empty() const { return count_ == 0; }
    // Index 0 is the oldest held, size() - 1 the newest.
    const Frame& at(int index) const;
    // A full ring drops its oldest first; with a capacity of 0 or less
    // nothing is held.
    void push_back(Frame frame);
    void pop_front();
    // Nothing happens when the ring is empty.
    void replace_newest(Frame frame);

private:
    std::size_t slot(std::size_t index) const { return (oldest_ + index) % slots_.size(); }

    std::vector<Frame> slots_;
    std::size_t capacity_ = 0;
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
};

} // namespace game
