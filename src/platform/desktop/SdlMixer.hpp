#pragma once

#include "engine/audio/Mixer.hpp"

#include <SDL.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SoundBank;

// The engine's mixer on an SDL audio device: each voice plays its clip's
// synthesised samples at its own volume and pitch (resampled), looping or
// not, pausable; the sum is clamped so no pile-up of voices can clip past
// full scale. The clips are made on a worker once the device is open; a voice
// whose clip is not made yet waits for it. When no device opens (no sound
// card, or a dummy driver that refuses) nothing is synthesised and voices
// still run on the frame clock, silently, so the game behaves the same; so
// they do in a browser's page until its sound may start.
class SdlMixer : public engine::Mixer {
public:
    enum class Device {
        Open,      // the default device, or silence when none opens
        None,      // silence: voices run on the frame clock
        Simulated, // no device, but clips are made and mix() plays them (tests)
    };
    explicit SdlMixer(Device device = Device::Open);
    ~SdlMixer() override;

    bool has_device() const { return device_ != 0; }
    // Whether clips are synthesised at all.
    bool makes_sounds() const { return bank_ != nullptr; }
    // Blocks until every clip asked for so far is made (tests).
    void wait_until_made();
    // Fills `frames` stereo frames (interleaved) and advances every voice; the
    // device callback calls this, tests may too.
    void mix(float* out, int frames);
    std::size_t voice_count() const;
    void update(double real_seconds) override;

protected:
    engine::VoiceId start_voice(const engine::AudioClip& clip, float volume, float pitch,
                                bool loop) override;
    void stop_voice(engine::VoiceId voice) override;
    void pause_voice(engine::VoiceId voice) override;
    void resume_voice(engine::VoiceId voice) override;
    void set_voice_volume(engine::VoiceId voice, float volume) override;
    void set_voice_pitch(engine::VoiceId voice, float pitch) override;
    void set_voice_loop(engine::VoiceId voice, bool loop) override;
    bool voice_playing(engine::VoiceId voice) const override;
    bool voice_paused(engine::VoiceId voice) const override;

private:
    struct Voice {
        std::string clip;
        std::shared_ptr<const std::vector<float>> samples; // null until made
        double length = 0;                                 // in samples, known before they are made
        double position = 0;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        bool ended = false;
    };

    void open_device();
    // Whether the open device is playing, so that the callback moves the voices on.
    bool device_running() const;
    // False while the voice's clip is still being made.
    bool has_samples(Voice& voice) const;
    void advance(Voice& voice, double frames) const;
    static void callback(void* self, Uint8* stream, int bytes);

    mutable std::mutex mutex_;
    std::unique_ptr<SoundBank> bank_;
    std::map<engine::VoiceId, Voice> voices_;
    engine::VoiceId next_id_ = 1;
    SDL_AudioDeviceID device_ = 0;
    int device_rate_ = 44100;
};

} // namespace platform
