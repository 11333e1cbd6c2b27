/*
 * Parses the input as a progress file and, if it is accepted, follows its values through writing
 * and a second parse. Values are compared first, to name the key that changed, and then the bytes
 * of a second writing. The shared log is emptied after each input.
 */
#include "engine/core/Log.hpp"
#include "engine/services/FileStore.hpp"
#include "fuzz/FuzzTargets.hpp"

#include <bit>
#include <cstdint>
#include <fmt/format.h>

namespace fuzz {
namespace {

using engine::FileStore;

// Floats compare by their bits: a NaN must come back a NaN, -0 stay -0.
bool same_value(const engine::Store::Value& a, const engine::Store::Value& b) {
    const auto* x = std::get_if<float>(&a);
    const auto* y = std::get_if<float>(&b);
    if (x && y) {
        return std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(*y);
    }
    // Reached when at least one side is not a float; values of different types are unequal.
    return a == b;
}

Fault compare(const FileStore::Values& first, const FileStore::Values& second) {
    if (first.size() != second.size()) {
        return fmt::format("{} values written, {} read back", first.size(), second.size());
    }
    // The sizes are equal by now, so b needs no end check of its own. Keys are compared in pairs,
    // so a change of order is also a fault.
    for (auto a = first.begin(), b = second.begin(); a != first.end(); ++a, ++b) {
        if (a->first != b->first) {
            return fmt::format("key \"{}\" read back as \"{}\"", a->first, b->first);
        }
        if (!same_value(a->second, b->second)) {
            return fmt::format("the value of \"{}\" changed on the way back", a->first);
        }
    }
    return std::nullopt;
}

Fault round_trip(std::string_view bytes) {
    using Kind = FileStore::Contents::Kind;
    const auto first = FileStore::parse(bytes);
    if (first.kind == Kind::Missing) {
        return "bytes were taken for a missing file";
    }
    if (first.kind == Kind::Damaged && first.reason.empty()) {
        return "a damaged file with no reason given";
    }
    // A refusal with a reason is a correct answer to bad input and ends the check.
    if (first.kind != Kind::Ok) {
        return std::nullopt;
    }
    const std::string written = FileStore::serialize(first.values);
    const auto second = FileStore::parse(written);
    if (second.kind != Kind::Ok) {
        return fmt::format("its own file is refused: {}", second.reason);
    }
    // Entries skipped in the input are allowed, but the store must be able to use everything it
    // wrote itself.
    if (!second.skipped.empty()) {
        return fmt::format("its own file has an unusable entry {}", second.skipped.front());
    }
    if (auto fault = compare(first.values, second.values)) {
        return fault;
    }
    if (FileStore::serialize(second.values) != written) {
        return "writing the values read back gives other bytes";
    }
    return std::nullopt;
}

} // namespace

Fault store_loader(std::string_view bytes) {
    Fault fault = round_trip(bytes);
    engine::Log::instance().clear();
    return fault;
}

} // namespace fuzz
