/*
 * Computes each clip sample by sample from sines, filtered noise and decay curves. A table ties
 * each clip's name to its length and its function; make() looks a name up there, runs the function
 * and clamps the result. Noise and filters are local to each function and start from the same
 * state, so a clip comes out the same every time it is made.
 */
#include "platform/desktop/SoundSynth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {
namespace {

constexpr float tau = 2.0f * std::numbers::pi_v<float>;
constexpr float rate = static_cast<float>(SoundSynth::sample_rate);

class Noise {
public:
    float next() {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so the
        // result runs from -1 to just under 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_ = 22222u;
};

// One-pole low-pass; `cutoff` in Hz.
class LowPass {
public:
    float run(float x, float cutoff) {
        // The share of the gap to the input closed in one sample: at 900 Hz it is about 0.12. It
        // is worked out on each call, so a caller can sweep the cutoff while the filter keeps its
        // state.
        const float a = 1.0f - std::exp(-tau * cutoff / rate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    float y_ = 0;
};

std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f);
}

// Rises in a straight line to 1 over `attack`, then falls in a straight line to 0 at `length`.
// With 0.08 and 1.3, t = 0.69 gives 1 - 0.61 / 1.22 = 0.5. The floor of 1e-3 avoids dividing by
// zero when the two are equal.
float envelope(float t, float attack, float length) {
    if (t < attack) {
        return t / attack;
    }
    return std::max(0.0f, 1.0f - (t - attack) / std::max(length - attack, 1e-3f));
}

std::vector<float> engine_loop() {
    // Whole cycles of every partial in one second, so the loop point is seamless.
    auto out = buffer(1.0f);
    Noise noise;
    LowPass rumble;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float f = 60.0f;
        float v = 0.45f * std::sin(tau * f * t) + 0.25f * std::sin(tau * 2 * f * t + 0.5f) +
                  0.15f * std::sin(tau * 3 * f * t + 1.3f) + 0.08f * std::sin(tau * 5 * f * t);
        v *= 0.8f + 0.2f * std::sin(tau * 30.0f * t); // the firing of the cylinders
        v += 0.25f * rumble.run(noise.next(), 400.0f);
        // The partials sum to at most 0.93 and the rumble adds at most 0.25, so halving keeps the
        // peak below 0.6, clear of the clamp.
        out[i] = 0.5f * v;
    }
    return out;
}

std::vector<float> swish() {
    auto out = buffer(0.55f);
    Noise noise;
    LowPass band_low, band_high;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float cutoff = 600.0f + 5000.0f * std::sin(std::numbers::pi_v<float> * t / 0.55f);
        const float n = noise.next();
        // Both filters get the same noise value, so their difference keeps roughly the band
        // between 0.3 of the cutoff and the cutoff. That band climbs until the middle of the clip
        // and sinks again.
        const float band = band_low.run(n, cutoff) - band_high.run(n, cutoff * 0.3f);
        out[i] = 1.6f * band * std::sin(std::numbers::pi_v<float> * t / 0.55f);
    }
    return out;
}

std::vector<float> boost() {
    auto out = buffer(1.3f);
    Noise noise;
    LowPass filter;
    float phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float e = envelope(t, 0.08f, 1.3f);
        // The phase is summed step by step because the pitch moves, from 90 Hz to 350 Hz at 1.3 s.
        // Multiplying the moving frequency by t instead would make the pitch climb twice as fast.
        phase += tau * (90.0f + 200.0f * t) / rate;
        const float roar = filter.run(noise.next(), 900.0f + 2500.0f * t);
        out[i] = e * (0.9f * roar + 0.3f * std::sin(phase) * std::sin(phase * 0.5f));
    }
    return out;
}

std::vector<float> crash() {
    auto out = buffer(1.4f);
    Noise noise;
    LowPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float burst = std::exp(-t * 4.0f);
        const float thump = std::sin(tau * (70.0f - 30.0f * t) * t) * std::exp(-t * 7.0f);
        // Debris draws its own noise value, separate from the one the burst filters below. It
        // decays slowest of the three layers, so it forms the tail of the crash.
        const float debris = noise.next() * std::exp(-t * 2.5f) *
                             (0.5f + 0.5f * std::sin(tau * 13.0f * t) * std::sin(tau * 7.0f * t));
        out[i] = 0.9f * filter.run(noise.next(), 2500.0f) * burst + 0.8f * thump + 0.25f * debris;
    }
    return out;
}

std::vector<float> scrape() {
    auto out = buffer(0.9f);
    Noise noise;
    LowPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float grind = 0.6f + 0.4f * std::sin(tau * 37.0f * t) * std::sin(tau * 11.0f * t);
        // The inner sine bends the phase by up to 3 radians 60 times a second, which swings the
        // pitch about 180 Hz either side of 1250 Hz.
        const float metal = std::sin(tau * 1250.0f * t + 3.0f * std::sin(tau * 60.0f * t));
        out[i] = envelope(t, 0.03f, 0.9f) *
                 (0.7f * filter.run(noise.next(), 3000.0f) * grind + 0.15f * metal);
    }
    return out;
}

std::vector<float> horn() {
    auto out = buffer(0.6f);
    LowPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        auto square = [t](float f) { return std::sin(tau * f * t) > 0 ? 1.0f : -1.0f; };
        // A 20 ms fade in and a 50 ms fade out, multiplied: at 0.575 s the second factor is 0.5.
        // Without them the square waves would start and stop with a jump.
        const float e = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.6f - t) / 0.05f);
        out[i] = 0.35f * e * filter.run(0.5f * square(415.0f) + 0.5f * square(523.0f), 1800.0f);
    }
    return out;
}

std::vector<float> brake() {
    auto out = buffer(0.9f);
    Noise noise;
    LowPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float f = 2100.0f + 120.0f * std::sin(tau * 9.0f * t) - 300.0f * t;
        const float squeal = std::sin(tau * f * t) + 0.3f * std::sin(tau * 2.0f * f * t);
        out[i] =
            envelope(t, 0.05f, 0.9f) * (0.3f * squeal + 0.35f * filter.run(noise.next(), 4000.0f));
    }
    return out;
}

std::vector<float> click() {
    auto out = buffer(0.05f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // The decay reaches e^-6, about 0.0025, by the end of the 50 ms, so no separate fade is
        // needed.
        out[i] = 0.6f * std::sin(tau * 1800.0f * t) * std::exp(-t * 120.0f);
    }
    return out;
}

std::vector<float> pickup() {
    auto out = buffer(0.6f);
    const float notes[] = {1046.5f, 1318.5f, 1568.0f};
    for (int n = 0; n < 3; ++n) {
        const float start = 0.07f * static_cast<float>(n);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / rate - start;
            if (t < 0) {
                continue;
            }
            const float e = std::exp(-t * 7.0f) * std::min(1.0f, t / 0.004f);
            // Added rather than assigned, since the notes start 70 ms apart and ring over one
            // another. Each peaks at no more than 0.25 * 1.3 = 0.325, so all three stay under 1.
            out[i] += 0.25f * e *
                      (std::sin(tau * notes[n] * t) + 0.3f * std::sin(tau * 2 * notes[n] * t));
        }
    }
    return out;
}

float note_hz(int semitones_from_a4) {
    // Twelve semitones double the frequency: -12 gives 220 Hz and -9 about 261.6 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones_from_a4) / 12.0f);
}

std::vector<float> music() {
    // Eight bars at 120 beats a minute: A minor, F, C, G, twice, with a bass
    // line, a soft pad, a kick on the beat and a hat between.
    const float beat = 0.5f;
    const float seconds = 8 * 4 * beat;
    auto out = buffer(seconds);
    const int roots[] = {-12, -16, -9, -14}; // A3 F3 C4 G3 from A4
    // Semitones above the bar's root: 0, 3, 7 is a minor chord and 0, 4, 7 a major one.
    const int chords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
    Noise noise;
    LowPass pad_filter, hat_filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // A bar lasts 2 s, so t = 9.3 is in the fifth bar, which wraps to chord 0.
        const int bar = static_cast<int>(t / (4 * beat)) % 4;
        const float in_beat = std::fmod(t, beat);
        const float in_eighth = std::fmod(t, beat * 0.5f);
        float pad = 0;
        for (int k = 0; k < 3; ++k) {
            const float f = note_hz(roots[bar] + chords[bar][k]);
            // The fraction of the current cycle, stretched to -1 to 1, is a sawtooth; the filter
            // below softens its edges.
            pad += std::fmod(f * t, 1.0f) * 2.0f - 1.0f;
        }
        pad = pad_filter.run(pad, 900.0f) * 0.12f;
        const float bass_f = note_hz(roots[bar] - 12);
        const float bass = std::sin(tau * bass_f * t) * std::exp(-in_eighth * 6.0f) * 0.35f;
        // The factor on in_beat drops from 140 towards 50 within each beat, and in_beat restarts
        // at 0, so every beat strikes the drum afresh.
        const float kick = std::sin(tau * (50.0f + 90.0f * std::exp(-in_beat * 30.0f)) * in_beat) *
                           std::exp(-in_beat * 9.0f) * 0.5f;
        // Zero halfway between beats: at t = 0.25 it is fmod(0.5, 0.5) = 0, where the hat is
        // loudest.
        const float off = std::fmod(t + beat * 0.5f, beat);
        const float n = noise.next();
        // Noise minus its low-passed self leaves the high part.
        const float hat = (n - hat_filter.run(n, 6000.0f)) * std::exp(-off * 40.0f) * 0.18f;
        out[i] = pad + bass + kick + hat;
    }
    return out;
}

std::vector<float> blip() {
    auto out = buffer(0.12f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        out[i] = 0.3f * std::sin(tau * 660.0f * t) * envelope(t, 0.005f, 0.12f);
    }
    return out;
}

// `seconds` must equal what `make` passes to buffer(), or length() disagrees with the clip
// actually made.
struct Recipe {
    std::string_view name;
    float seconds; // what the recipe's buffer holds, known without making it
    std::vector<float> (*make)();
};

// In the order a session first needs them: the menu's music, its buttons, then a run's.
constexpr Recipe recipes[] = {
    {"music", 16.0f, music},      {"click", 0.05f, click}, {"engine", 1.0f, engine_loop},
    {"close_call", 0.55f, swish}, {"boost", 1.3f, boost},  {"crash", 1.4f, crash},
    {"scrape", 0.9f, scrape},     {"horn", 0.6f, horn},    {"brake", 0.9f, brake},
    {"pickup", 0.6f, pickup},
};
// Kept out of the table, so names() does not list it.
constexpr Recipe unknown_clip{"", 0.12f, blip};

const Recipe& recipe(std::string_view name) {
    for (const auto& r : recipes) {
        if (r.name == name) {
            return r;
        }
    }
    return unknown_clip;
}

} // namespace

std::vector<float> SoundSynth::make(std::string_view name) {
    std::vector<float> samples = recipe(name).make();
    for (auto& s : samples) {
        s = std::clamp(s, -1.0f, 1.0f);
    }
    return samples;
}

std::size_t SoundSynth::length(std::string_view name) {
    // The same product, truncated the same way, as in buffer(): 0.05 s gives 2205 samples.
    return static_cast<std::size_t>(recipe(name).seconds * rate);
}

std::vector<std::string_view> SoundSynth::names() {
    std::vector<std::string_view> all;
    for (const auto& r : recipes) {
        all.push_back(r.name);
    }
    return all;
}

bool SoundSynth::loops(std::string_view name) {
    // The looping clips are named here and not in the table, so a new loop needs an entry in both.
    return name == "engine" || name == "music";
}

} // namespace platform
