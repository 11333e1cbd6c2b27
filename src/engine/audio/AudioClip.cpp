/*
 * Builds shared, read-only clips from a name and a length, flooring the length at 0 so -2.0
 * becomes 0.0.
 */
#include "engine/audio/AudioClip.hpp"

#include <algorithm>

namespace engine {

AudioClip::AudioClip(std::string name, double length_seconds)
    : name_(std::move(name)), length_(std::max(0.0, length_seconds)) {}

std::shared_ptr<const AudioClip> AudioClip::make(std::string name, double length_seconds) {
    return std::make_shared<const AudioClip>(std::move(name), length_seconds);
}

} // namespace engine
