/*
 * Simulates voices without sound and logs the calls that change them. Each change passes through
 * note, which appends an event, counts it on its voice and evicts the oldest events beyond the
 * limit. A voice's entry lives while it is playing or paused, or while an event still refers to
 * it, so memory stays bounded by the history and the live voices. update moves playing voices
 * forward and finishes those that reach their end.
 */
#include "engine/audio/RecordingMixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool ended(RecordingMixer::State state) {
    return state == RecordingMixer::State::Stopped || state == RecordingMixer::State::Finished;
}

} // namespace

RecordingMixer::RecordingMixer(std::size_t history_limit)
    : history_limit_(std::max<std::size_t>(history_limit, 1)) {}

VoiceId RecordingMixer::start_voice(const AudioClip& clip, float volume, float pitch, bool loop) {
    // Ids only rise, so the map's key order is also the order of starting, which playing_clips
    // relies on.
    const VoiceId id = next_id_++;
    Voice& voice = voices_[id].voice;
    voice.clip = clip.name();
    voice.length = clip.length();
    voice.volume = volume;
    voice.pitch = pitch;
    voice.loop = loop;
    ++start_counts_[voice.clip];
    note(Call::Start, id, voice, volume);
    return id;
}

void RecordingMixer::stop_voice(VoiceId id) {
    if (Voice* voice = live(id)) {
        voice->state = State::Stopped;
        note(Call::Stop, id, *voice);
    }
}

void RecordingMixer::pause_voice(VoiceId id) {
    if (Voice* voice = live(id); voice && voice->state == State::Playing) {
        voice->state = State::Paused;
        note(Call::Pause, id, *voice);
    }
}

void RecordingMixer::resume_voice(VoiceId id) {
    if (Voice* voice = live(id); voice && voice->state == State::Paused) {
        voice->state = State::Playing;
        note(Call::Resume, id, *voice);
    }
}

void RecordingMixer::set_voice_volume(VoiceId id, float volume) {
    if (Voice* voice = live(id)) {
        voice->volume = volume;
        note(Call::Volume, id, *voice, volume);
    }
}

void RecordingMixer::set_voice_pitch(VoiceId id, float pitch) {
    if (Voice* voice = live(id)) {
        voice->pitch = pitch;
        note(Call::Pitch, id, *voice, pitch);
    }
}

void RecordingMixer::set_voice_loop(VoiceId id, bool loop) {
    if (Voice* voice = live(id)) {
        voice->loop = loop;
        note(Call::Loop, id, *voice, loop ? 1.0f : 0.0f);
    }
}

bool RecordingMixer::voice_playing(VoiceId id) const {
    const Voice* found = voice(id);
    return found && found->state == State::Playing;
}

bool RecordingMixer::voice_paused(VoiceId id) const {
    const Voice* found = voice(id);
    return found && found->state == State::Paused;
}

void RecordingMixer::update(double real_seconds) {
    for (auto& [id, entry] : voices_) {
        Voice& voice = entry.voice;
        if (voice.state != State::Playing) {
            continue;
        }
        // The absolute value makes a pitch of -1 advance the position like 1; a pitch of 0 holds
        // it still.
        voice.position += real_seconds * std::abs(voice.pitch);
        if (voice.position < voice.length) {
            continue;
        }
        if (voice.loop) {
            // Keeps the overshoot: with length 2, position 2.2 wraps to about 0.2. The zero-length
            // guard avoids fmod by 0, which yields NaN.
            voice.position = voice.length > 0 ? std::fmod(voice.position, voice.length) : 0;
        } else {
            voice.position = voice.length;
            voice.state = State::Finished;
            // May erase other ended voices during this loop; a map erase leaves other iterators
            // valid, and this voice stays because its Finish event is in the history.
            note(Call::Finish, id, voice);
        }
    }
}

const RecordingMixer::Voice* RecordingMixer::voice(VoiceId id) const {
    auto found = voices_.find(id);
    return found == voices_.end() ? nullptr : &found->second.voice;
}

std::vector<std::string> RecordingMixer::playing_clips() const {
    std::vector<std::string> clips;
    for (const auto& [id, entry] : voices_) {
        if (entry.voice.state == State::Playing) {
            clips.push_back(entry.voice.clip);
        }
    }
    return clips;
}

int RecordingMixer::start_count(const std::string& clip) const {
    auto found = start_counts_.find(clip);
    return found == start_counts_.end() ? 0 : found->second;
}

void RecordingMixer::clear_events() {
    // Goes event by event so the per-voice counts stay right and ended voices are forgotten; these
    // removals do not add to dropped_.
    while (!events_.empty()) {
        forget_oldest_event();
    }
    start_counts_.clear();
}

RecordingMixer::Voice* RecordingMixer::live(VoiceId id) {
    auto found = voices_.find(id);
    if (found == voices_.end()) {
        return nullptr;
    }
    return ended(found->second.voice.state) ? nullptr : &found->second.voice;
}

void RecordingMixer::note(Call call, VoiceId id, const Voice& voice, float value) {
    events_.push_back({call, id, voice.clip, value});
    ++voices_[id].calls_in_history;
    while (events_.size() > history_limit_) {
        forget_oldest_event();
        ++dropped_;
    }
}

void RecordingMixer::forget_oldest_event() {
    const VoiceId id = events_.front().voice;
    events_.pop_front();
    auto found = voices_.find(id);
    // A voice with only Start and Stop logged goes from 2 to 1 to 0 and is erased with the second.
    // One still playing at 0 stays, and its next logged call raises the count again.
    if (found != voices_.end() && --found->second.calls_in_history == 0 &&
        ended(found->second.voice.state)) {
        voices_.erase(found);
    }
}

} // namespace engine
