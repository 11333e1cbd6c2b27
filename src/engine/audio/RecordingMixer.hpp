#pragma once

#include "engine/audio/Mixer.hpp"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace engine {

// The headless mixer: no sound, but a record of the voices and of the calls
// that reached it, and voices that run to their end by the frame clock.
//
// The record is a bounded history, since a long run changes the engine's
// pitch every frame: the latest `history_limit` calls are kept, and a voice
// that has ended is forgotten once its last call has left the history. The
// start counts are kept whole.
class RecordingMixer : public Mixer {
public:
    static constexpr std::size_t default_history_limit = 4096;

    explicit RecordingMixer(std::size_t history_limit = default_history_limit);

    enum class State { Playing, Paused, Stopped, Finished };

    struct Voice {
        std::string clip;
        double length = 0;
        float volume = 0;
        float pitch = 1;
        bool loop = false;
        State state = State::Playing;
        double position = 0; // seconds into the clip
    };

    enum class Call { Start, Stop, Pause, Resume, Volume, Pitch, Loop, Finish };

    struct Event {
        Call call;
        VoiceId voice;
        std::string clip;
        float value = 0; // the volume, pitch or loop flag the call set
    };

    // Non-looping voices end once they have played their clip's length
    // (scaled by the pitch); looping ones wrap.
    void update(double real_seconds) override;

    // The latest calls, oldest first.
    const std::deque<Event>& events() const { return events_; }
    void clear_events();
    // Calls that have left the history so far.
    std::size_t dropped_events() const { return dropped_; }
    // Nullptr for a voice this mixer never started, or one that ended before
    // the oldest call in the history.
    const Voice* voice(VoiceId id) const;
    // Clip names of the voices audible now, in the order they started.
    std::vector<std::string> playing_clips() const;
    // How many voices have been started for a clip, in the history or before it.
    int start_count(const std::string& clip) const;

protected:
    VoiceId start_voice(const AudioClip& clip, float volume, float pitch, bool loop) override;
    void stop_voice(VoiceId voice) override;
    void pause_voice(VoiceId voice) override;
    void resume_voice(VoiceId voice) override;
    void set_voice_volume(VoiceId voice, float volume) override;
    void set_voice_pitch(VoiceId voice, float pitch) override;
    void set_voice_loop(VoiceId voice, bool loop) override;
    bool voice_playing(VoiceId voice) const override;
    bool voice_paused(VoiceId voice) const override;

private:
    // A voice that is still playing or paused, else nullptr.
    Voice* live(VoiceId id);
    void note(Call call, VoiceId id, const Voice& voice, float value = 0);
    void forget_oldest_event();

    struct Entry {
        Voice voice;
        std::size_t calls_in_history = 0;
    };

    std::size_t history_limit_;
    std::map<VoiceId, Entry> voices_;
    std::deque<Event> events_;
    std::size_t dropped_ = 0;
    std::map<std::string, int, std::less<>> start_counts_;
    VoiceId next_id_ = 1;
};

} // namespace engine
