/*
 * Connects a world to its mixer and, at each frame's end, settles the tracked sources before
 * advancing the mixer. A voice that ends during that advance is therefore let go a frame later.
 */
#include "engine/audio/AudioSystem.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/World.hpp"

namespace engine {

AudioSystem& AudioSystem::install(World& world, std::shared_ptr<Mixer> mixer) {
    // Runs before the check below, so a repeated install swaps the mixer but keeps the system.
    world.set_service<Mixer>(std::move(mixer));
    if (auto* existing = world.system<AudioSystem>()) {
        return *existing;
    }
    auto system = std::make_shared<AudioSystem>();
    AudioSystem& result = *system;
    world.add_system(std::move(system));
    return result;
}

void AudioSystem::track(Handle<AudioSource> source) {
    sources_.push_back(std::move(source));
}

void AudioSystem::end_frame(World& world) {
    std::erase_if(sources_, [](const Handle<AudioSource>& handle) {
        AudioSource* source = handle.get();
        return !source || !source->settle();
    });
    if (auto* mixer = world.service<Mixer>()) {
        mixer->update(world.time().unscaled_delta_time);
    }
}

} // namespace engine
