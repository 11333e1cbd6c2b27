/*
 * Turns a component's play, pause and setting calls into voices on the world's Mixer. voice_ holds
 * the clip's voice and one_shots_ the overlaid ones; starting either registers the source through
 * track, and the AudioSystem then calls settle each frame until no voice is left. Without a mixer,
 * settings are still stored and playback calls do nothing.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace engine {

// Voice members keep their defaults and tracked_ stays false, so the copy registers itself when it
// first starts a sound.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), pitch_(other.pitch_),
      loop_(other.loop_), play_on_awake_(other.play_on_awake_) {}

Mixer* AudioSource::mixer() const {
    return world().service<Mixer>();
}

void AudioSource::set_clip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) {
        return;
    }
    clip_ = std::move(clip);
    // Only the clip's voice is cut; one-shots hold their own voices and play on.
    if (Mixer* m = mixer(); m && voice_ != 0) {
        m->stop(voice_);
        voice_ = 0;
    }
}

void AudioSource::set_volume(float volume) {
    volume_ = volume;
    if (Mixer* m = mixer()) {
        m->set_volume(voice_, volume_);
        for (const auto& shot : one_shots_) {
            // The stored scale lets a running one-shot follow the source: volume 0.5 with scale
            // 0.5 gives 0.25.
            m->set_volume(shot.voice, volume_ * shot.scale);
        }
    }
}

void AudioSource::set_pitch(float pitch) {
    pitch_ = pitch;
    if (Mixer* m = mixer()) {
        m->set_pitch(voice_, pitch_);
        for (const auto& shot : one_shots_) {
            m->set_pitch(shot.voice, pitch_);
        }
    }
}

void AudioSource::set_loop(bool loop) {
    loop_ = loop;
    if (Mixer* m = mixer()) {
        m->set_loop(voice_, loop_);
    }
}

void AudioSource::play() {
    Mixer* m = mixer();
    if (!m || !clip_ || !is_active_and_enabled()) {
        return;
    }
    m->stop(voice_);
    voice_ = m->start(*clip_, volume_, pitch_, loop_);
    track();
}

void AudioSource::stop() {
    if (Mixer* m = mixer()) {
        stop_voices(*m);
    }
}

void AudioSource::pause() {
    if (Mixer* m = mixer()) {
        m->pause(voice_);
        for (const auto& shot : one_shots_) {
            m->pause(shot.voice);
        }
    }
}

void AudioSource::unpause() {
    Mixer* m = mixer();
    if (!m || !is_active_and_enabled()) {
        return;
    }
    m->resume(voice_);
    for (const auto& shot : one_shots_) {
        m->resume(shot.voice);
    }
}

void AudioSource::play_one_shot(std::shared_ptr<const AudioClip> clip, float volume_scale) {
    Mixer* m = mixer();
    if (!m || !clip || !is_active_and_enabled()) {
        return;
    }
    // Dropping ended voices here keeps the list from piling up when many one-shots start before
    // the next settle.
    forget_ended(*m);
    one_shots_.push_back({m->start(*clip, volume_ * volume_scale, pitch_, false), volume_scale});
    track();
}

bool AudioSource::is_playing() const {
    const Mixer* m = mixer();
    return m && is_active_and_enabled() && m->is_playing(voice_);
}

bool AudioSource::is_paused() const {
    const Mixer* m = mixer();
    return m && is_active_and_enabled() && m->is_paused(voice_);
}

void AudioSource::on_create() {
    if (play_on_awake_) {
        play();
    }
}

void AudioSource::on_destroy() {
    // The AudioSystem drops a dead handle without settling it, so the voices have to be silenced
    // here.
    stop();
}

void AudioSource::track() {
    // tracked_ stays set after stop() until the next settle, so stopping and replaying within a
    // frame does not register the source twice.
    if (tracked_) {
        return;
    }
    if (auto* system = world().system<AudioSystem>()) {
        system->track(handle_of(*this));
        tracked_ = true;
    }
}

void AudioSource::stop_voices(Mixer& m) {
    m.stop(voice_);
    voice_ = 0;
    for (const auto& shot : one_shots_) {
        m.stop(shot.voice);
    }
    one_shots_.clear();
}

void AudioSource::forget_ended(Mixer& m) {
    // Paused voices are not playing either, so both checks are needed to keep them resumable.
    auto ended = [&](VoiceId voice) { return !m.is_playing(voice) && !m.is_paused(voice); };
    if (ended(voice_)) {
        voice_ = 0;
    }
    std::erase_if(one_shots_, [&](const OneShot& shot) { return ended(shot.voice); });
}

bool AudioSource::settle() {
    Mixer* m = mixer();
    // With no mixer left the ids refer to nothing and are simply forgotten.
    if (!m) {
        voice_ = 0;
        one_shots_.clear();
    } else if (!is_active_and_enabled()) {
        stop_voices(*m);
    } else {
        forget_ended(*m);
    }
    // The result decides whether the AudioSystem keeps its handle, so flag and list membership
    // change together.
    tracked_ = voice_ != 0 || !one_shots_.empty();
    return tracked_;
}

} // namespace engine
