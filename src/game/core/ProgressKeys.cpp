/*
 * Holds the table of saved keys with their first-run values, seeds the store from it, and builds
 * the numbered key names. The seeding batch runs over one array; all() and find() use a second
 * one, built from the first at compile time with "LevelsUnlocked" added at the end.
 */
#include "game/core/ProgressKeys.hpp"

#include "engine/services/Store.hpp"

#include <algorithm>
#include <array>

namespace game {
namespace {

using Key = ProgressKeys::Key;

constexpr std::array<Key, 26> keys = {{
    {"Rank", 1},
    {"XP", 0},
    {"NextRankPoints", 500},
    {"Cash", 200},
    {"OW_HS", 0},
    {"TW_HS", 0},
    {"TA_HS", 0},
    {"sound", 0.5f},
    {"music", 0.5f},
    {"fb_cash", 0},
    {"yt_cash", 0},
    {"Car1", 1},
    {"Car2", 0},
    {"Car3", 0},
    {"Car4", 0},
    {"Map_Desert", 0},
    {"Map_Forrest", 0},
    {"Map_Snow", 0},
    {"Map_Weather_1", 0},
    {"Map_Weather_2", 0},
    {"Map_Weather_3", 0},
    {"Map_Weather_4", 0},
    {"Map_Weather_5", 0},
    {"Map_Weather_6", 0},
    {"Map_Weather_7", 0},
    {"Map_Weather_8", 0},
}};

// Set apart: it is seeded on its own and is not part of the fresh-install batch.
constexpr Key levels_unlocked{"LevelsUnlocked", 1};

constexpr std::array<Key, keys.size() + 1> with_levels = [] {
    std::array<Key, keys.size() + 1> all{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        all[i] = keys[i];
    }
    all.back() = levels_unlocked;
    return all;
}();

void write(engine::Store& store, const Key& key) {
    // The literal in the table picks the store call: 0.5f makes "sound" and "music" floats, and
    // the whole numbers are stored as integers.
    if (const int* value = std::get_if<int>(&key.first_run)) {
        store.set_int(key.name, *value);
    } else {
        store.set_float(key.name, std::get<float>(key.first_run));
    }
}

} // namespace

std::span<const Key> ProgressKeys::all() {
    return with_levels;
}

// The result points into the static table, so it stays valid for the whole run; an unknown name
// gives null.
const Key* ProgressKeys::find(std::string_view name) {
    for (const auto& key : with_levels) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

std::string ProgressKeys::car_key(int car_index) {
    return "Car" + std::to_string(car_index + 1);
}

std::string ProgressKeys::weather_key(int lock_number) {
    return "Map_Weather_" + std::to_string(lock_number);
}

void ProgressKeys::seed_first_run(engine::Store& store) {
    // "Rank" stands for the whole batch: once it exists, nothing else in the table is filled in,
    // so a key added to the table later reads as absent on existing installs until something
    // writes it.
    if (!store.has_key(Rank)) {
        for (const auto& key : keys) {
            write(store, key);
        }
        store.flush();
    }
    if (!store.has_key(LevelsUnlocked)) {
        write(store, levels_unlocked);
    }
}

int ProgressKeys::next_rank_points(const engine::Store& store) {
    const int stored = store.get_int(NextRankPoints);
    if (stored > 0) {
        return stored;
    }
    // With rank 3 this gives 500 + 50 * 2 = 600, the same as two promotions from 500. The clamp
    // counts a missing or negative rank as 1 and keeps the product within int.
    const int rank = std::clamp(store.get_int(Rank), 1, 1000000);
    return 500 + 50 * (rank - 1);
}

} // namespace game
