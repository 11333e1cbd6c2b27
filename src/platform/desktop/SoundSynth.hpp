#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Makes the game's sounds from nothing at start-up, so no sound files ship:
// an engine hum that loops seamlessly (its pitch is the voice's pitch), the
// close-call swish, the boost whoosh, a crash, the fence scrape, a two-tone
// horn, the brake screech, the button click, the pickup chime and a music
// loop. Mono samples from -1 to 1.
class SoundSynth {
public:
    static constexpr int sample_rate = 44100;

    // An unknown name gives a short neutral blip, so a new clip is audible
    // before it has a sound of its own.
    static std::vector<float> make(std::string_view name);
    // How many samples make(name) gives, without making them.
    static std::size_t length(std::string_view name);
    // Every clip with a sound of its own, in the order a session first needs them.
    static std::vector<std::string_view> names();
    static bool loops(std::string_view name);
};

} // namespace platform
