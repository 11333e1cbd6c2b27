#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/System.hpp"

#include <memory>
#include <vector>

namespace engine {

class AudioSource;
class Mixer;
class World;

// Keeps the world's sound in step with its objects: at the end of every frame
// it stops the voices of sources that were disabled or whose object went
// inactive, and lets a frame-clocked mixer advance by the real frame time.
// Only sources that hold a voice are visited.
class AudioSystem : public System {
public:
    // Makes the mixer the world's Mixer service and adds the system once.
    static AudioSystem& install(World& world, std::shared_ptr<Mixer> mixer);

    void track(Handle<AudioSource> source);
    std::size_t tracked_count() const { return sources_.size(); }

    void end_frame(World& world) override;

private:
    std::vector<Handle<AudioSource>> sources_;
};

} // namespace engine
