#pragma once

#include "engine/audio/AudioClip.hpp"

#include <cstdint>

namespace engine {

// Identifies one playing sound inside a mixer; 0 is "no voice".
using VoiceId = std::uint64_t;

// What an audio backend implements: voices that start, stop, pause and resume,
// with a volume, a pitch and a loop flag. The public calls clamp the volume to
// 0..1 before a backend sees it, so no backend can be driven past full scale
// (the music ducking of a run can ask for 2.5). Calls with voice 0 or a voice
// that has ended are ignored. Main thread only.
class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    virtual ~Mixer() = default;

    VoiceId start(const AudioClip& clip, float volume, float pitch, bool loop);
    void stop(VoiceId voice);
    void pause(VoiceId voice);
    void resume(VoiceId voice);
    void set_volume(VoiceId voice, float volume);
    void set_pitch(VoiceId voice, float pitch);
    void set_loop(VoiceId voice, bool loop);
    // Audible now: started, not paused, not stopped and not run to its end.
    bool is_playing(VoiceId voice) const;
    bool is_paused(VoiceId voice) const;

    // Advances voices that play by the frame clock (headless); a real device
    // plays on its own and ignores this.
    virtual void update(double /*real_seconds*/) {}

    // Never below 0 or above 1; anything that is not a number is silence.
    static float effective_volume(float requested);

protected:
    virtual VoiceId start_voice(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop_voice(VoiceId voice) = 0;
    virtual void pause_voice(VoiceId voice) = 0;
    virtual void resume_voice(VoiceId voice) = 0;
    virtual void set_voice_volume(VoiceId voice, float volume) = 0;
    virtual void set_voice_pitch(VoiceId voice, float pitch) = 0;
    virtual void set_voice_loop(VoiceId voice, bool loop) = 0;
    virtual bool voice_playing(VoiceId voice) const = 0;
    virtual bool voice_paused(VoiceId voice) const = 0;
};

} // namespace engine
