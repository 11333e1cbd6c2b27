#pragma once

#include <memory>
#include <string>

namespace engine {

// A sound asset as the game sees it: a name the backend resolves to samples
// (the desktop front end synthesises them by name) and a length in seconds at
// pitch 1. Sources share clips, so they are handed around as shared_ptr<const>.
class AudioClip {
public:
    AudioClip(std::string name, double length_seconds);

    static std::shared_ptr<const AudioClip> make(std::string name, double length_seconds);

    const std::string& name() const { return name_; }
    double length() const { return length_; }

private:
    std::string name_;
    double length_;
};

} // namespace engine
