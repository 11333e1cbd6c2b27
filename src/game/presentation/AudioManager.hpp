#pragma once

#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"

namespace game {

// The game's one sound component: music, engine loop and effects. Survives
// scene loads; applies the saved volumes and ducks the music while the engine
// runs. The ducking is a state, not a running product: the music plays at its
// stored volume (at most 1), a fifth of it while the engine runs, however the
// engine calls pair up and in whatever order the run and this manager start.
class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)
public:
    // It survives scene loads, so only a new world forgets it.
    static engine::ClassHandle<AudioManager> instance;

    engine::Handle<engine::AudioSource> musicAudioSource;
    engine::Handle<engine::AudioSource> EngineSound;
    engine::Handle<engine::AudioSource> closeCallSound;
    engine::Handle<engine::AudioSource> NOSSound;
    engine::Handle<engine::AudioSource> CollisionSound;
    engine::Handle<engine::AudioSource> DamageSound;
    engine::Handle<engine::AudioSource> HornSound;
    engine::Handle<engine::AudioSource> BrakeSound;
    engine::Handle<engine::AudioSource> buttonClick;
    engine::Handle<engine::AudioSource> PickupSound;
    float MaximumPitch = 1;

    void on_create() override;
    void on_start() override;

    void AdjustVolumes();
    void PlayMusic();
    void Engine(bool flag);
    void Horn(bool flag);
    void Brake(bool flag);
    void NOS(bool flag);
    void Damage();
    void Pickup();
    void CloseCall();
    void Accident();
    void PlayButtonClick();
    void Accelerate();
    void StopAccelerate();

    static void describe(engine::TypeBuilder<AudioManager>& type);

    bool engine_running() const { return engineRunning; }

private:
    float MusicVolume = 0;
    float FXVolume = 0;
    bool engineRunning = false;

    void ApplyMusicVolume();
};

// Shorthands for the many places that play a sound if the manager is there.
namespace sound {
void click();
void play(engine::Handle<engine::AudioSource> AudioManager::*source);
void stop(engine::Handle<engine::AudioSource> AudioManager::*source);
void engine(bool on);
} // namespace sound

} // namespace game
