/*
 * Describes the saved progress in one table of types, first-run values and ranges, and uses it to
 * fill and mend the store. Start-up seeding walks the whole table, while a reader can have one key
 * repaired just before using it; both go through repair_quietly, which treats a wrong type and a
 * number out of range differently. Each repair is logged on its own, and the names are gathered
 * into one notice for the player. The cash and rank helpers keep their arithmetic within int.
 */
#include "game/core/ProgressKeys.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Store.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <optional>

namespace game {
namespace {

using Key = ProgressKeys::Key;

// A double holds each 32-bit int exactly, so one pair of double bounds serves int and float keys
// without rounding.
constexpr double most = std::numeric_limits<int>::max();

// Name, first-run value, and the lowest and highest value the game writes:
// a rank's points start at 500 and only grow; flags are 0 or 1.
// clang-format off
constexpr std::array<Key, 26> keys = {{
    {"Rank", 1, 1, most},
    {"XP", 0, 0, most},
    {"NextRankPoints", 500, 500, most},
    {"Cash", 200, 0, most},
    {"OW_HS", 0, 0, most},
    {"TW_HS", 0, 0, most},
    {"TA_HS", 0, 0, most},
    {"sound", 0.5f, 0, 1},
    {"music", 0.5f, 0, 1},
    {"fb_cash", 0, 0, 1},
    {"yt_cash", 0, 0, 1},
    {"Car1", 1, 0, 1},
    {"Car2", 0, 0, 1},
    {"Car3", 0, 0, 1},
    {"Car4", 0, 0, 1},
    {"Map_Desert", 0, 0, 1},
    {"Map_Forrest", 0, 0, 1},
    {"Map_Snow", 0, 0, 1},
    {"Map_Weather_1", 0, 0, 1},
    {"Map_Weather_2", 0, 0, 1},
    {"Map_Weather_3", 0, 0, 1},
    {"Map_Weather_4", 0, 0, 1},
    {"Map_Weather_5", 0, 0, 1},
    {"Map_Weather_6", 0, 0, 1},
    {"Map_Weather_7", 0, 0, 1},
    {"Map_Weather_8", 0, 0, 1},
}};
// clang-format on

// Listed last. One past the last mission once the story is done.
constexpr Key levels_unlocked{"LevelsUnlocked", 1, 1, 21};

// Built at compile time: the size follows the table, and the one spare slot at the end takes
// "LevelsUnlocked".
constexpr std::array<Key, keys.size() + 1> with_levels = [] {
    std::array<Key, keys.size() + 1> all{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        all[i] = keys[i];
    }
    all.back() = levels_unlocked;
    return all;
}();

// The alternative held by first_run picks the stored type: 200 for "Cash" is written as an int,
// 0.5f for "sound" as a float.
void write(engine::Store& store, const Key& key) {
    if (const int* value = std::get_if<int>(&key.first_run)) {
        store.set_int(key.name, *value);
    } else {
        store.set_float(key.name, std::get<float>(key.first_run));
    }
}

bool holds_int(const Key& key) {
    return std::holds_alternative<int>(key.first_run);
}

// The stored number when it has the key's own type; NaN is no number.
std::optional<double> number_of(const engine::Store::Value& value, const Key& key) {
    // Types must match exactly: an int 1 stored under "sound" counts as damaged, although 1 is
    // within its range.
    if (holds_int(key)) {
        if (const int* number = std::get_if<int>(&value)) {
            return *number;
        }
        return std::nullopt;
    }
    const float* number = std::get_if<float>(&value);
    if (!number || std::isnan(*number)) {
        return std::nullopt;
    }
    return *number;
}

// Both bounds belong to the range. An infinite volume is not NaN, so it gets this far and fails
// here.
bool in_range(double number, const Key& key) {
    return number >= key.lowest && number <= key.highest;
}

// Expects a number already checked or brought into range; the cast to int relies on that.
void write_number(engine::Store& store, const Key& key, double number) {
    if (holds_int(key)) {
        store.set_int(key.name, static_cast<int>(number));
    } else {
        store.set_float(key.name, static_cast<float>(number));
    }
}

std::string shown(double number, const Key& key) {
    return holds_int(key) ? fmt::format("{}", static_cast<long long>(number))
                          : fmt::format("{}", number);
}

// The log says what each repair did; the screen gets one short line for all.
void tell(const Key& key, const std::string& what) {
    engine::log_warning("Progress value \"{}\" {}", key.name, what);
}

void notify_repaired(engine::Store& store, const std::string& names) {
    // Filling missing keys adds no names, so a fresh install shows no notice.
    if (!names.empty()) {
        store.notify(fmt::format("Damaged progress repaired: {}.", names));
    }
}

// Repairs the key if it needs it, saying nothing on the screen.
bool repair_quietly(engine::Store& store, const Key& key);

// What a key out of its range is brought to: its nearest bound, except the
// points to the next rank, which the rank itself calls for.
double nearest_good(const engine::Store& store, const Key& key, double number) {
    if (key.name == ProgressKeys::NextRankPoints && number < key.lowest) {
        return ProgressKeys::next_rank_points(store);
    }
    // For example, "LevelsUnlocked" stored as 30 becomes 21, and "Cash" stored as -40 becomes 0.
    return std::clamp(number, key.lowest, key.highest);
}

void bring_into_range(engine::Store& store, const Key& key, double number) {
    const double bound = nearest_good(store, key, number);
    write_number(store, key, bound);
    tell(key,
         fmt::format("was {}, out of range: set to {}", shown(number, key), shown(bound, key)));
}

// The backup has to pass the same type and range tests, so a bad value there is not copied in.
// "Cash" with a good backup of 750 becomes 750; without one it returns to 200.
void replace_damaged(engine::Store& store, const Key& key) {
    if (auto backup = store.backup_value(key.name)) {
        if (auto number = number_of(*backup, key); number && in_range(*number, key)) {
            write_number(store, key, *number);
            tell(key, fmt::format("was damaged: {} taken from the backup", shown(*number, key)));
            return;
        }
    }
    write(store, key);
    const double first_run =
        holds_int(key) ? std::get<int>(key.first_run) : std::get<float>(key.first_run);
    tell(key, fmt::format("was damaged: set to {}", shown(first_run, key)));
}

} // namespace

std::span<const Key> ProgressKeys::all() {
    return with_levels;
}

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
    bool wrote = false;
    std::string repaired;
    // Table order matters: "Rank" comes before "NextRankPoints", so it is already seeded or mended
    // when the points are worked out from it.
    for (const auto& key : with_levels) {
        if (!store.has_key(key.name)) {
            write(store, key);
            wrote = true;
        } else if (repair_quietly(store, key)) {
            repaired += fmt::format("{}\"{}\"", repaired.empty() ? "" : ", ", key.name);
            wrote = true;
        }
    }
    notify_repaired(store, repaired);
    // One flush covers the whole pass, and a start with nothing to write skips it.
    if (wrote) {
        store.flush();
    }
}

// Does not flush, unlike the seeding pass; the new value waits for a later flush.
bool ProgressKeys::repair(engine::Store& store, const Key& key) {
    if (!repair_quietly(store, key)) {
        return false;
    }
    notify_repaired(store, fmt::format("\"{}\"", key.name));
    return true;
}

namespace {

// An absent key is not damage and stays absent. The number is copied out before anything is
// written, so the iterator is not needed once the store changes.
bool repair_quietly(engine::Store& store, const Key& key) {
    auto found = store.values().find(key.name);
    if (found == store.values().end()) {
        return false;
    }
    const auto number = number_of(found->second, key);
    if (!number) {
        replace_damaged(store, key);
        return true;
    }
    if (!in_range(*number, key)) {
        bring_into_range(store, key, *number);
        return true;
    }
    return false;
}

} // namespace

// An unknown name gives false, the same answer as a key that needed no repair.
bool ProgressKeys::repair(engine::Store& store, std::string_view name) {
    const Key* key = find(name);
    return key && repair(store, *key);
}

int ProgressKeys::add_cash(engine::Store& store, long long amount) {
    // Summed in 64 bits so that the clamp sees the true total: 2147483600 plus 500 is held at
    // 2147483647 instead of overflowing. Taking 500 from 300 leaves 0, and the returned balance
    // does not reveal the shortfall.
    const long long sum = static_cast<long long>(store.get_int(Cash)) + amount;
    const int cash =
        static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
    store.set_int(Cash, cash);
    return cash;
}

int ProgressKeys::next_rank_points(const engine::Store& store) {
    const int stored = store.get_int(NextRankPoints);
    if (stored > 0) {
        return stored;
    }
    // Rank 4 gives 500 + 50 * 3 = 650. An absent rank reads as 0 and counts as 1, and the upper
    // limit keeps the product within int: rank 1000000 gives 50000450.
    const int rank = std::clamp(store.get_int(Rank), 1, 1000000);
    return 500 + 50 * (rank - 1);
}

} // namespace game
