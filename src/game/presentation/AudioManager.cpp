/*
 * Keeps one manager alive across scenes and turns game events into calls on its audio sources.
 * Creation claims the shared instance, start loads the volumes and the pitch ceiling, and later
 * calls play, stop or adjust the sources. Audible music gets its loudness from ApplyMusicVolume,
 * which combines MusicVolume with engineRunning, so both must be up to date before it runs. The
 * sound functions at the end go through the instance and do nothing while there is none.
 */
#include "game/presentation/AudioManager.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"

#include <algorithm>

namespace game {

engine::ClassHandle<AudioManager> AudioManager::instance{engine::ResetAt::world_made};

void AudioManager::on_create() {
    // A second manager, such as one brought by a later scene, destroys its whole object and leaves
    // the first in charge with its engine state.
    if (instance) {
        world().destroy(game_object());
        return;
    }
    instance = engine::handle_of(*this);
    world().keep_alive(game_object());
}

void AudioManager::on_start() {
    AdjustVolumes();
    // Car indices from 2 up get a ceiling of 1.5, lower ones 1.0; without the overall manager the
    // index counts as 0.
    const int car = OverAllGameManager::OA_GM ? OverAllGameManager::OA_GM->CarIndex : 0;
    MaximumPitch = car >= 2 ? 1.5f : 1.0f;
}

void AudioManager::AdjustVolumes() {
    const auto* store = world().service<engine::Store>();
    // The music key stands for both settings: without it, or without a store, both volumes become
    // 0.5.
    if (store && store->has_key("music")) {
        MusicVolume = store->get_float("music");
        FXVolume = store->get_float("sound");
    } else {
        MusicVolume = 0.5f;
        FXVolume = 0.5f;
    }
    ApplyMusicVolume();
    for (auto* effect : {&EngineSound, &closeCallSound, &NOSSound, &CollisionSound, &DamageSound,
                         &HornSound, &BrakeSound, &buttonClick, &PickupSound}) {
        if (*effect) {
            (*effect)->set_volume(FXVolume);
        }
    }
}

void AudioManager::PlayMusic() {
    if (!musicAudioSource) {
        return;
    }
    const auto* store = world().service<engine::Store>();
    // Reads the setting again instead of relying on MusicVolume, so a changed value counts without
    // a call to AdjustVolumes first. No store counts as 0.
    const float music = store ? store->get_float("music") : 0.0f;
    MusicVolume = music;
    // Zero pauses rather than stops, so the track keeps its position and can go on from there.
    if (music == 0.0f) {
        musicAudioSource->pause();
        musicAudioSource->set_volume(0);
    } else {
        ApplyMusicVolume();
        if (musicAudioSource->is_paused()) {
            musicAudioSource->unpause();
        } else if (!musicAudioSource->is_playing()) {
            musicAudioSource->play();
        }
    }
}

void AudioManager::ApplyMusicVolume() {
    if (!musicAudioSource) {
        return;
    }
    // Only the applied value is clamped; MusicVolume keeps what was stored. A stored 0.8 plays at
    // 0.8, or at 0.16 while the engine runs.
    const float stored = std::clamp(MusicVolume, 0.0f, 1.0f);
    musicAudioSource->set_volume(engineRunning ? stored / 5 : stored);
}

void AudioManager::Engine(bool flag) {
    // Set before ApplyMusicVolume, which reads it, and set even when there is no engine source, so
    // the music still changes level.
    engineRunning = flag;
    ApplyMusicVolume();
    if (EngineSound) {
        if (flag) {
            EngineSound->play();
        } else {
            EngineSound->stop();
        }
    }
}

namespace {
void play_or_stop(const engine::Handle<engine::AudioSource>& source, bool flag) {
    if (!source) {
        return;
    }
    if (flag) {
        source->play();
    } else {
        source->stop();
    }
}
} // namespace

void AudioManager::Horn(bool flag) {
    play_or_stop(HornSound, flag);
}
void AudioManager::Brake(bool flag) {
    play_or_stop(BrakeSound, flag);
}
void AudioManager::NOS(bool flag) {
    play_or_stop(NOSSound, flag);
}
void AudioManager::Damage() {
    play_or_stop(DamageSound, true);
}
void AudioManager::Pickup() {
    play_or_stop(PickupSound, true);
}
void AudioManager::CloseCall() {
    play_or_stop(closeCallSound, true);
}
void AudioManager::Accident() {
    play_or_stop(CollisionSound, true);
}
void AudioManager::PlayButtonClick() {
    play_or_stop(buttonClick, true);
}

void AudioManager::Accelerate() {
    // The step is per call, not per second: going from 1.0 to 1.5 takes about 500 calls. The test
    // comes before the step, so the last one can end slightly above the ceiling.
    if (EngineSound && EngineSound->pitch() < MaximumPitch) {
        EngineSound->set_pitch(EngineSound->pitch() + 0.001f);
    }
}

void AudioManager::StopAccelerate() {
    // Only trims what Accelerate() overshot; the car sets the pitch itself.
    if (EngineSound && EngineSound->pitch() > MaximumPitch) {
        EngineSound->set_pitch(EngineSound->pitch() - 0.003f);
    }
}

void AudioManager::describe(engine::TypeBuilder<AudioManager>& type) {
    type.method("AdjustVolumes", &AudioManager::AdjustVolumes)
        .method("PlayMusic", &AudioManager::PlayMusic)
        .method("Engine", &AudioManager::Engine)
        .method("Horn", &AudioManager::Horn)
        .method("Brake", &AudioManager::Brake)
        .method("NOS", &AudioManager::NOS)
        .method("Damage", &AudioManager::Damage)
        .method("Pickup", &AudioManager::Pickup)
        .method("CloseCall", &AudioManager::CloseCall)
        .method("Accident", &AudioManager::Accident)
        .method("PlayButtonClick", &AudioManager::PlayButtonClick)
        .method("Accelerate", &AudioManager::Accelerate)
        .method("StopAccelerate", &AudioManager::StopAccelerate)
        .field("MaximumPitch", &AudioManager::MaximumPitch)
        .field("MusicVolume", &AudioManager::MusicVolume)
        .field("FXVolume", &AudioManager::FXVolume)
        .field("engineRunning", &AudioManager::engineRunning)
        .property("music_volume",
                  [](const AudioManager& self) {
                      // Reports the level the source really has, ducking included, unlike the
                      // MusicVolume field.
                      return self.musicAudioSource ? self.musicAudioSource->volume() : 0.0f;
                  })
        .property("engine_pitch", [](const AudioManager& self) {
            return self.EngineSound ? self.EngineSound->pitch() : 0.0f;
        });
}

namespace sound {

void click() {
    if (auto* audio = AudioManager::instance.get()) {
        audio->PlayButtonClick();
    }
}

// The caller picks the source by pointer to member, such as &AudioManager::NOSSound. A missing
// manager or an empty handle makes the call do nothing.
void play(engine::Handle<engine::AudioSource> AudioManager::*source) {
    if (auto* audio = AudioManager::instance.get(); audio && audio->*source) {
        (audio->*source)->play();
    }
}

void stop(engine::Handle<engine::AudioSource> AudioManager::*source) {
    if (auto* audio = AudioManager::instance.get(); audio && audio->*source) {
        (audio->*source)->stop();
    }
}

void engine(bool on) {
    if (auto* audio = AudioManager::instance.get()) {
        // Goes through Engine instead of the source alone, so the music is ducked or restored as
        // well.
        audio->Engine(on);
    }
}

} // namespace sound
} // namespace game
