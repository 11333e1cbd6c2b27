#include "game/replay/FrameRing.hpp"

#include <algorithm>
#include <utility>

namespace game {

FrameRing::FrameRing(int capacity) : capacity_(static_cast<std::size_t>(std::max(0, capacity))) {
    slots_.reserve(capacity_);
}

const Frame& FrameRing::at(int index) const {
    return slots_[slot(static_cast<std::size_t>(index))];
}

void FrameRing::push_back(Frame frame) {
    if (capacity_ == 0) {
        return;
    }
    if (count_ == capacity_) {
        pop_front();
    }
    if (count_ < slots_.size()) {
        slots_[slot(count_)] = std::move(frame);
    } else {
        // Slots are made as they are first needed; the ring is straightened
        // first so the new slot comes right after the newest.
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(oldest_),
                    slots_.end());
        oldest_ = 0;
        slots_.push_back(std::move(frame));
    }
    ++count_;
}

void FrameRing::replace_newest(Frame frame) {
    if (count_ > 0) {
        slots_[slot(count_ - 1)] = std::move(frame);
    }
}

void FrameRing::pop_front() {
    if (count_ == 0) {
        return;
    }
    oldest_ = (oldest_ + 1) % slots_.size();
    --count_;
}

} // namespace game
