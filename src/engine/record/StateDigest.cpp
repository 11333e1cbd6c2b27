/*
 * Boils the state of a running world down to one 32-bit hash per part, so that two runs can be
 * compared part by part. StateDigest::take gives each part a fresh hasher, feeds it that part's
 * values in a fixed order and stores the folded result in the part's slot. differing_parts
 * compares two such arrays slot by slot and names the mismatches. Both the values and their order
 * decide a hash, so changing either makes earlier digests incomparable with new ones.
 */
#include "engine/record/StateDigest.hpp"

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/services/Store.hpp"

#include <bit>
#include <cstdint>
#include <string_view>

namespace engine {
namespace {

// FNV-1a over 64 bits: each byte is XORed in before the multiplication, so order counts. A hasher
// fed nothing folds to 0x4fd0bfc1, not to 0.
class Fnv {
public:
    void bytes(std::string_view data) {
        for (const char c : data) {
            // Without the cast a char above 0x7F could be negative and, sign-extended, flip the
            // upper bits of the hash too.
            hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        number(data.size()); // so "ab","c" differs from "a","bc"
    }
    void number(std::uint64_t value) {
        // Shifting the bytes out lowest first gives the same hash whatever the machine's byte
        // order.
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    }
    void real(float value) { number(std::bit_cast<std::uint32_t>(value)); }
    void real(double value) { number(std::bit_cast<std::uint64_t>(value)); }
    std::uint32_t folded() const { return static_cast<std::uint32_t>(hash_ ^ (hash_ >> 32)); }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

std::uint32_t objects_digest(const World& world) {
    Fnv fnv;
    for (const GameObject* object : world.objects()) {
        fnv.bytes(object->name());
        fnv.number(object->active_in_hierarchy() ? 1 : 0);
        const glm::vec3 position = object->position();
        const glm::quat rotation = object->rotation();
        const glm::vec3 scale = object->local_scale();
        for (const float value : {position.x, position.y, position.z, rotation.w, rotation.x,
                                  rotation.y, rotation.z, scale.x, scale.y, scale.z}) {
            fnv.real(value);
        }
    }
    return fnv.folded();
}

std::uint32_t store_digest(const World& world) {
    Fnv fnv;
    if (const auto* store = world.service<Store>()) {
        for (const auto& [key, value] : store->values()) {
            fnv.bytes(key);
            // The type goes in ahead of the value: int 0 and float 0.0 have the same bits and
            // would otherwise hash alike.
            fnv.number(value.index());
            if (const int* number = std::get_if<int>(&value)) {
                fnv.number(static_cast<std::uint32_t>(*number));
            } else if (const float* real = std::get_if<float>(&value)) {
                fnv.real(*real);
            } else {
                // Every alternative besides int and float must be a string here; std::get throws
                // on another one.
                fnv.bytes(std::get<std::string>(value));
            }
        }
    }
    return fnv.folded();
}

std::uint32_t clock_digest(const World& world) {
    Fnv fnv;
    fnv.number(world.tick_clock().ticks());
    fnv.real(world.time().time);
    fnv.real(world.time().time_scale);
    fnv.number(static_cast<std::uint64_t>(world.time().frame_count));
    return fnv.folded();
}

// What each camera shows beyond its object's pose: a camera left switched on
// or zoomed is a different picture.
std::uint32_t cameras_digest(const World& world) {
    Fnv fnv;
    for (const Camera* camera : world.find_components<Camera>(true)) {
        fnv.bytes(camera->game_object().name());
        fnv.number(camera->enabled() ? 1 : 0);
        fnv.real(camera->field_of_view);
        fnv.number(static_cast<std::uint32_t>(camera->depth));
        const glm::quat rotation = camera->game_object().local_rotation();
        for (const float value : {rotation.w, rotation.x, rotation.y, rotation.z}) {
            fnv.real(value);
        }
    }
    return fnv.folded();
}

} // namespace

RunRecording::Digest StateDigest::take(World& world, const RunState& run_state) {
    RunRecording::Digest digest{};
    digest[RunRecording::Objects] = objects_digest(world);
    Fnv run;
    // No callback and a callback returning "" hash differently, since bytes() still mixes in the
    // length 0.
    if (run_state) {
        run.bytes(run_state(world));
    }
    digest[RunRecording::Run] = run.folded();
    Fnv random;
    random.number(world.random().fingerprint());
    digest[RunRecording::Random] = random.folded();
    digest[RunRecording::Store] = store_digest(world);
    digest[RunRecording::Clock] = clock_digest(world);
    digest[RunRecording::Cameras] = cameras_digest(world);
    return digest;
}

std::string StateDigest::differing_parts(const RunRecording::Digest& expected,
                                         const RunRecording::Digest& actual) {
    std::string parts;
    for (int part = 0; part < RunRecording::PartCount; ++part) {
        if (expected[static_cast<std::size_t>(part)] != actual[static_cast<std::size_t>(part)]) {
            // The separator goes in front of every name but the first, so none trails.
            parts += (parts.empty() ? "" : ", ") + std::string(RunRecording::part_name(part));
        }
    }
    return parts;
}

} // namespace engine
