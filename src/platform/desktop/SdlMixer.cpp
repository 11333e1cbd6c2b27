/*
 * Adds the samples of the engine's voices into one stereo stream, or moves the voices on silently
 * while no device plays. The game's calls and the audio callback meet in the voice table, so it is
 * touched only under the mutex. A voice is moved on by mix() or update(), and whichever sees it
 * reach its end erases it. Calls with the id of a voice that is gone do nothing.
 */
#include "platform/desktop/SdlMixer.hpp"

#include "engine/core/Log.hpp"
#include "platform/desktop/SoundBank.hpp"
#include "platform/desktop/SoundSynth.hpp"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
extern "C" int lanerush_audio_running(); // the page's, in web/library.js
#endif

namespace platform {

SdlMixer::SdlMixer(Device device) {
    // The device id stays 0 here, so update() moves these voices on as well as mix().
    if (device == Device::Simulated) {
        bank_ = std::make_unique<SoundBank>();
    } else if (device == Device::Open) {
        open_device();
    }
}

void SdlMixer::open_device() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log_warning("no sound: {}", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = SoundSynth::sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlMixer::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate may differ from the one asked for. SDL converts the format and channels
    // itself, so mix() can count on interleaved stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        engine::log_warning("no sound: no audio device opens ({})", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused, so the rate and the bank are in place before the first callback
    // reads them. Unpausing has to stay last.
    device_rate_ = have.freq;
    bank_ = std::make_unique<SoundBank>();
    SDL_PauseAudioDevice(device_, 0);
}

SdlMixer::~SdlMixer() {
    if (device_) {
        // The callback reads the bank: the device goes first.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlMixer::wait_until_made() {
    if (bank_) {
        bank_->wait_until_made();
    }
}

// Keeps what the bank finds in the voice, so the lookup stops once the clip is there. Without a
// bank the answer stays false.
bool SdlMixer::has_samples(Voice& voice) const {
    if (!voice.samples && bank_) {
        voice.samples = bank_->find(voice.clip);
    }
    return voice.samples != nullptr;
}

void SdlMixer::callback(void* self, Uint8* stream, int bytes) {
    auto* mixer = static_cast<SdlMixer*>(self);
    // A stereo frame is two 4-byte floats, so 8192 bytes make 1024 frames.
    mixer->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// Moves a voice on without reading its samples; the caller holds the mutex. Positions count
// samples at the synthesiser's rate, hence the ratio of the two rates. A loop keeps its overshoot:
// with a length of 100, position 250 becomes 50.
void SdlMixer::advance(Voice& voice, double frames) const {
    const double length = voice.length;
    voice.position += frames * voice.pitch * SoundSynth::sample_rate / device_rate_;
    if (voice.position >= length) {
        if (voice.loop && length > 0) {
            voice.position = std::fmod(voice.position, length);
        } else {
            voice.ended = true;
        }
    }
}

void SdlMixer::mix(float* out, int frames) {
    // Voices are added on top of what is there, so the buffer has to start silent.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    const double step_scale = static_cast<double>(SoundSynth::sample_rate) / device_rate_;
    for (auto& [id, voice] : voices_) {
        // A skipped voice keeps its position, so a paused one later goes on from where it stopped.
        if (voice.paused || voice.ended || !has_samples(voice)) {
            continue;
        }
        const auto& samples = *voice.samples;
        const double length = static_cast<double>(samples.size());
        const double step = voice.pitch * step_scale;
        for (int f = 0; f < frames && !voice.ended; ++f) {
            const auto index = static_cast<std::size_t>(voice.position);
            // Position 10.25 blends three quarters of sample 10 with a quarter of sample 11. At
            // the last sample a loop blends into sample 0 and a one-shot voice repeats the last,
            // so the read stays inside the clip.
            const float frac = static_cast<float>(voice.position - std::floor(voice.position));
            const std::size_t next =
                index + 1 < samples.size() ? index + 1 : (voice.loop ? 0 : index);
            const float s = samples[index] + (samples[next] - samples[index]) * frac;
            out[2 * f] += s * voice.volume;
            out[2 * f + 1] += s * voice.volume;
            voice.position += step;
            if (voice.position >= length) {
                if (voice.loop) {
                    voice.position = std::fmod(voice.position, length);
                } else {
                    voice.ended = true;
                }
            }
        }
    }
    for (int i = 0; i < 2 * frames; ++i) {
        // Gentle saturation above 0.8, then a hard clamp at full scale.
        float v = out[i];
        // The curve leaves 0.8 at slope one, so there is no audible kink: 0.8 stays as it is and
        // 1.0 becomes about 0.95.
        if (std::abs(v) > 0.8f) {
            v = std::copysign(0.8f + 0.2f * std::tanh((std::abs(v) - 0.8f) / 0.2f), v);
        }
        out[i] = std::clamp(v, -1.0f, 1.0f);
    }
    // Erasing inside the loop would break the iteration; doing it before the lock is released
    // means no query meets an ended voice.
    std::erase_if(voices_, [](const auto& entry) { return entry.second.ended; });
}

void SdlMixer::update(double real_seconds) {
    // The callback already moves the voices on; doing it here too would run them at double speed.
    if (device_ && device_running()) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (auto& [id, voice] : voices_) {
        if (!voice.paused && !voice.ended) {
            // The device rate cancels out inside advance(), so half a second at pitch 1 is half a
            // second of the clip.
            advance(voice, real_seconds * device_rate_);
        }
    }
    std::erase_if(voices_, [](const auto& entry) { return entry.second.ended; });
}

bool SdlMixer::device_running() const {
#ifdef __EMSCRIPTEN__
    // A page's sound stays stopped until the player first touches it; the
    // game must not wait on voices that nobody hears until then.
    return lanerush_audio_running() != 0;
#else
    return true;
#endif
}

std::size_t SdlMixer::voice_count() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

engine::VoiceId SdlMixer::start_voice(const engine::AudioClip& clip, float volume, float pitch,
                                      bool loop) {
    // The length comes from the name alone, so it is known even when nothing is synthesised. Id 0
    // means no voice, as ids start at 1.
    const auto length = static_cast<double>(SoundSynth::length(clip.name()));
    if (length <= 0) {
        return 0;
    }
    Voice voice{.clip = clip.name(),
                .samples = nullptr,
                .length = length,
                .volume = volume,
                .pitch = std::clamp(pitch, 0.05f, 8.0f),
                .loop = loop};
    // Asks for the clip now, so that a clip not made yet is made next.
    has_samples(voice);
    // The voice was local until now, so asking for its clip did not hold up the callback.
    std::lock_guard lock(mutex_);
    const engine::VoiceId id = next_id_++;
    voices_[id] = std::move(voice);
    return id;
}

void SdlMixer::stop_voice(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    voices_.erase(voice);
}

void SdlMixer::pause_voice(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.paused = true;
    }
}

void SdlMixer::resume_voice(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.paused = false;
    }
}

void SdlMixer::set_voice_volume(engine::VoiceId voice, float volume) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.volume = volume;
    }
}

void SdlMixer::set_voice_pitch(engine::VoiceId voice, float pitch) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        // std::clamp would pass a NaN through, and a NaN position never reaches the clip's end.
        // Infinity becomes 1 as well, not 8.
        it->second.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 8.0f) : 1.0f;
    }
}

void SdlMixer::set_voice_loop(engine::VoiceId voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        // Read when the voice next reaches its end, so switching a loop off lets the current pass
        // play out.
        it->second.loop = loop;
    }
}

bool SdlMixer::voice_playing(engine::VoiceId voice) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    // A paused voice counts as not playing; an unknown id is neither playing nor paused.
    return it != voices_.end() && !it->second.ended && !it->second.paused;
}

bool SdlMixer::voice_paused(engine::VoiceId voice) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.ended && it->second.paused;
}

} // namespace platform
