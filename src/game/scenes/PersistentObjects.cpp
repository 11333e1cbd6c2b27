/*
 * Builds the objects in a fixed order: session settings, audio manager, ads manager. The static
 * OA_GM decides how the settings start: when it is empty on entry, the progress is seeded and the
 * launch options are written into the new session, and otherwise both steps are skipped. The audio
 * part is driven by a table whose rows pair a clip with the AudioManager field that gets its
 * source.
 */
#include "game/scenes/PersistentObjects.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"
#include "game/scenes/LaunchOptions.hpp"

namespace game {
namespace {

struct Sound {
    // A pointer to a member of AudioManager, so that one loop can fill a different field for each
    // row.
    engine::Handle<engine::AudioSource> AudioManager::*source;
    const char* clip;
    double length;
    bool loop;
};

// The desktop mixer synthesises each clip from its name.
constexpr Sound sounds[] = {
    {&AudioManager::musicAudioSource, "music", 32.0, true},
    {&AudioManager::EngineSound, "engine", 2.0, true},
    {&AudioManager::closeCallSound, "close_call", 0.6, false},
    {&AudioManager::NOSSound, "boost", 2.0, true},
    {&AudioManager::CollisionSound, "crash", 1.2, false},
    {&AudioManager::DamageSound, "scrape", 0.5, false},
    {&AudioManager::HornSound, "horn", 1.0, true},
    {&AudioManager::BrakeSound, "brake", 1.0, true},
    {&AudioManager::buttonClick, "click", 0.08, false},
    {&AudioManager::PickupSound, "pickup", 0.4, false},
};

// Whichever scene comes first, the progress is seeded before it runs and the
// session holds its constructor values plus what the launch options name.
void start_session(engine::World& world, OverAllGameManager& session, bool run_scene) {
    if (auto* store = world.service<engine::Store>()) {
        ProgressKeys::seed_first_run(*store);
    }
    LaunchOptions::pending().apply(session, run_scene);
}

} // namespace

OverAllGameManager& add_persistent_objects(engine::World& world, bool run_scene) {
    // Taken before the component is added, because adding it may set OA_GM and a first session
    // would then look like a later one.
    const bool starting = !OverAllGameManager::OA_GM;
    auto& settings = world.create_object("OverAllGameManager");
    auto& session = settings.add_component<OverAllGameManager>();
    if (starting) {
        start_session(world, session, run_scene);
    }

    auto& audio_object = world.create_object("AudioManager");
    auto& audio = audio_object.add_component<AudioManager>();
    for (const auto& sound : sounds) {
        auto& holder = world.create_object(std::string("Sound ") + sound.clip, &audio_object);
        auto& source = holder.add_component<engine::AudioSource>();
        source.set_clip(engine::AudioClip::make(sound.clip, sound.length));
        source.set_loop(sound.loop);
        // The "horn" row, for example, ends as a looping source on the child "Sound horn", with
        // its handle stored in audio.HornSound.
        audio.*sound.source = engine::handle_of(source);
    }
    // The music starts with the first scene; the menus apply its volume.
    audio.musicAudioSource->set_play_on_awake(true);

    world.create_object("MyAds_Manager").add_component<MyAds_Manager>();
    return OverAllGameManager::OA_GM ? *OverAllGameManager::OA_GM : session;
}

} // namespace game
