#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {
class Store;
} // namespace engine

namespace game {

// Every key of the player's saved progress, with its type and the value a
// fresh install starts from. There is no save file of our own: each screen
// reads and writes the keys it needs when it needs them. Booleans are the
// integers 0 and 1, and an absent key reads as 0, which several readers rely
// on.
//
// Explicit flushes happen after the first-run seeding, the run's rank
// seeding, the results panel, the car, map and weather unlocks and every
// grant of cash (videos, social pages); the best scores, "LevelsUnlocked"
// and the volumes are left to the store's own flush.
class ProgressKeys {
public:
    struct Key {
        std::string_view name;
        std::variant<int, float> first_run;
        // The values the game can have written; anything else is damage.
        double lowest;
        double highest;
    };

    static constexpr std::string_view Rank = "Rank";
    static constexpr std::string_view XP = "XP";
    static constexpr std::string_view NextRankPoints = "NextRankPoints";
    static constexpr std::string_view Cash = "Cash";
    static constexpr std::string_view OW_HS = "OW_HS";
    static constexpr std::string_view TW_HS = "TW_HS";
    static constexpr std::string_view TA_HS = "TA_HS";
    static constexpr std::string_view sound = "sound";
    static constexpr std::string_view music = "music";
    static constexpr std::string_view fb_cash = "fb_cash";
    static constexpr std::string_view yt_cash = "yt_cash";
    static constexpr std::string_view LevelsUnlocked = "LevelsUnlocked";

    // Every key in store order, "LevelsUnlocked" last.
    static std::span<const Key> all();
    static const Key* find(std::string_view name);

    // "Car" followed by the car index + 1: "Car1" is the first car.
    static std::string car_key(int car_index);
    // "Map_Weather_" followed by the lock number 1..8 of the map screen.
    static std::string weather_key(int lock_number);

    // Once at start-up, before the first scene, whichever it is: every
    // missing key gets its first-run value, and a key that is there but of the
    // wrong type or out of its range is repaired on its own (below). Other
    // keys are never touched, so one bad value cannot reset the progress.
    // Flushes when it wrote anything.
    static void seed_first_run(engine::Store& store);

    // Makes one stored key usable where it is read: a value of the wrong type
    // is taken from the store's backup when that holds a good one, else it
    // gets its first-run value; a number out of range is brought to its
    // nearest bound. Each repair is logged and told to the player once (it
    // leaves a good value behind). True when the key was rewritten.
    static bool repair(engine::Store& store, const Key& key);
    static bool repair(engine::Store& store, std::string_view name);

    // Adds to the stored "Cash" (a negative amount takes away) and returns
    // the new balance, held between 0 and the largest 32-bit value.
    static int add_cash(engine::Store& store, long long amount);

    // The stored "NextRankPoints", or, when a damaged store holds 0 or less,
    // what the stored rank calls for (500 at rank 1, 50 more per rank), so
    // that no bar divides by it and no promotion loop feeds on it.
    static int next_rank_points(const engine::Store& store);
};

} // namespace game
