#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/Component.hpp"

#include <memory>
#include <vector>

namespace engine {

class AudioSystem;
class Mixer;

// Plays a clip through the world's Mixer service, with a volume, a pitch and
// a loop flag, plus fire-and-forget one-shots on top.
//
// The volume keeps what was asked for, even above 1: the music ducking of a
// run divides and multiplies it by 5 and must get back where it started. The
// mixer clamps what is heard to 0..1.
//
// A source only sounds while it is enabled on an active object. Starting one
// that is not does nothing; one that stops being so reads as not playing at
// once and its voices are stopped by the AudioSystem at the end of the frame
// (or right away when the object is destroyed). play_on_awake plays when the
// object is first created active, not on every reactivation.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)

public:
    AudioSource() = default;
    // A copy takes the settings, never the voices: those stay with the original.
    AudioSource(const AudioSource& other);

    static void describe(TypeBuilder<AudioSource>& type) {
        type.property("clip",
                      [](const AudioSource& self) {
                          return self.clip_ ? self.clip_->name() : std::string();
                      })
            .property("volume", [](const AudioSource& self) { return self.volume_; })
            .property("pitch", [](const AudioSource& self) { return self.pitch_; })
            .property("loop", [](const AudioSource& self) { return self.loop_; })
            .property("is_playing", [](const AudioSource& self) { return self.is_playing(); });
    }

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A different clip stops the one playing; play() starts the new one.
    void set_clip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    void set_volume(float volume);
    float pitch() const { return pitch_; }
    void set_pitch(float pitch);
    bool loop() const { return loop_; }
    void set_loop(bool loop);
    bool play_on_awake() const { return play_on_awake_; }
    void set_play_on_awake(bool play) { play_on_awake_ = play; }

    // Starts the clip from its beginning, also when it is playing or paused.
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Holds the clip and the one-shots where they are; unpause() goes on.
    void pause();
    void unpause();
    // Plays a clip once at volume × volume_scale, over whatever is playing.
    void play_one_shot(std::shared_ptr<const AudioClip> clip, float volume_scale = 1.0f);

    // The clip (not the one-shots) is audible: started, not paused, not ended.
    bool is_playing() const;
    bool is_paused() const;

    void on_create() override;
    void on_destroy() override;

private:
    friend class AudioSystem;

    struct OneShot {
        VoiceId voice;
        float scale;
    };

    Mixer* mixer() const;
    void track();
    void stop_voices(Mixer& mixer);
    void forget_ended(Mixer& mixer);
    // For the AudioSystem: silences a source that may not sound and drops
    // ended voices; false once it holds no voice.
    bool settle();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool play_on_awake_ = false;

    VoiceId voice_ = 0;
    std::vector<OneShot> one_shots_;
    bool tracked_ = false;
};

} // namespace engine
