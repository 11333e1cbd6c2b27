/*
 * Forms the checked front of every mixer: public calls filter out voice 0 and clamp the volume,
 * then forward to the backend's virtual functions. Callers can thus pass an unset voice id without
 * testing it first.
 */
#include "engine/audio/Mixer.hpp"

namespace engine {

float Mixer::effective_volume(float requested) {
    // Written as a negated comparison because a NaN fails every ordering test and so lands here as
    // 0; 2.5 passes and is cut to 1 below.
    if (!(requested > 0.0f)) {
        return 0.0f;
    }
    return requested < 1.0f ? requested : 1.0f;
}

VoiceId Mixer::start(const AudioClip& clip, float volume, float pitch, bool loop) {
    return start_voice(clip, effective_volume(volume), pitch, loop);
}

void Mixer::stop(VoiceId voice) {
    if (voice != 0) {
        stop_voice(voice);
    }
}

void Mixer::pause(VoiceId voice) {
    if (voice != 0) {
        pause_voice(voice);
    }
}

void Mixer::resume(VoiceId voice) {
    if (voice != 0) {
        resume_voice(voice);
    }
}

void Mixer::set_volume(VoiceId voice, float volume) {
    if (voice != 0) {
        set_voice_volume(voice, effective_volume(volume));
    }
}

void Mixer::set_pitch(VoiceId voice, float pitch) {
    if (voice != 0) {
        set_voice_pitch(voice, pitch);
    }
}

void Mixer::set_loop(VoiceId voice, bool loop) {
    if (voice != 0) {
        set_voice_loop(voice, loop);
    }
}

bool Mixer::is_playing(VoiceId voice) const {
    return voice != 0 && voice_playing(voice);
}

bool Mixer::is_paused(VoiceId voice) const {
    return voice != 0 && voice_paused(voice);
}

} // namespace engine
