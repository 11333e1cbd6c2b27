/*
 * Runs a two-step choice whose result lives in the session: a map pick stores the map index and
 * raises the score multiplier, then a weather pick raises it further, sets night and weather, and
 * schedules the scene load. The multiplier is a running sum, so it has to be back at 1 before a
 * map pick; on_start and BackToMapSelect both do that. Buying is separate: a text descriptor is
 * checked in full before cash or ownership in the store changes. Panels are driven in two ways, by
 * an object's active state and by an animator parameter, and the tables below keep the two paired.
 */
#include "game/menus/MapSelector.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Store.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/ProgressKeys.hpp"
#include "game/core/Services.hpp"
#include "game/menus/MenuWidgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/rewards/MyAds_Manager.hpp"

#include <array>
#include <charconv>
#include <fmt/format.h>
#include <optional>
#include <string_view>

namespace game {

namespace {

// Ties an animator parameter to the screen member it controls. The member pointer lets one static
// table serve whichever MapSelector is passed in, through `screen.*panel.object`.
struct Panel {
    const char* parameter;
    engine::Handle<engine::GameObject> MapSelector::*object;
};

// In the order a failed buy looks for the panel it covers.
constexpr std::array<Panel, 5> panels = {{
    {"MapPannel", &MapSelector::RootPanel},
    {"HighwayWPannel", &MapSelector::HW_WeatherPanel},
    {"DesertWPannel", &MapSelector::D_WeatherPanel},
    {"ForestWPannel", &MapSelector::F_WeatherPanel},
    {"SnowWPannel", &MapSelector::S_WeatherPanel},
}};

// What choosing a map changes, so that pick_map needs no branch for each map.
struct Map {
    // Added to the session's multiplier, not multiplied into it: Desert takes 1.0 to 1.2.
    float multiplier;
    // Its weather panel in `panels`.
    std::size_t panel;
    const char* event;
    // The day's weather effect on this map.
    int day_weather;
};

// By MapIndex - 1: Suburb, Desert, Forrest, Snow.
constexpr std::array<Map, 4> maps = {{
    {0.0f, 1, "Map_HighWay", 0},
    {0.2f, 2, "Map_Desert", 1},
    {0.4f, 3, "Map_Forrest", 0},
    {0.8f, 4, "Map_Snow", 3},
}};

// A MapIndex, counted from 1, so its row in `maps` is element 3.
constexpr int snow_map = 4;
constexpr int rain_weather = 2;
constexpr int snow_weather = 3;

// Ids below this one are weather locks, counted from 1. Unlock relies on that split to choose
// between the Locks list and the three map locks.
constexpr int desert_id = 100;
constexpr int forrest_id = 101;

// What a buy button asks for.
struct Buy {
    // Decides which lock disappears, while `key` decides what is stored as owned; parse_buy makes
    // sure that the two agree.
    int id;
    std::string key;
    // In the same unit as the stored cash. Zero is accepted, a negative price is not, since
    // subtracting it would add cash.
    int price;
};

// Strips spaces and tabs only. For " 100 " the first kept character is at 1 and the last at 3, so
// the length is 3 - 1 + 1 = 3. The result is a view into the caller's text and must not outlive
// it.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text has no first character to keep, and substr would throw when given npos as its
    // start.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "12x" stops at the x and is refused, as is a value too
    // large for int. A minus sign is accepted here, so callers check the range themselves.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// The key that the thing named by `id` is owned under, or empty for an id
// that names nothing.
std::string key_of(int id, std::size_t weather_locks) {
    // Testing for at least 1 first keeps a negative id from turning into a huge unsigned number in
    // the cast.
    if (id >= 1 && static_cast<std::size_t>(id) <= weather_locks) {
        return ProgressKeys::weather_key(id);
    }
    if (id == desert_id) {
        return "Map_Desert";
    }
    if (id == forrest_id) {
        return "Map_Forrest";
    }
    // Snow has no single id: 102 and anything above it name the same map. Ids between the last
    // weather lock and 100 fall through to the empty result.
    if (id > forrest_id) {
        return "Map_Snow";
    }
    return {};
}

// Descriptors are screen content; a slip in one must not take cash for
// something that stays locked.
std::optional<Buy> parse_buy(std::string_view n, std::size_t weather_locks, std::string& problem) {
    // Views into `n`, valid while the caller's string lives; the key is copied into a string
    // before it is returned.
    std::array<std::string_view, 3> fields;
    std::size_t count = 0;
    // Counts past three fields without storing the extra ones, so the message can give the real
    // number. "100, Map_Desert,500" yields "100", "Map_Desert" and "500" with count 3.
    for (std::size_t start = 0;; ++count) {
        const auto comma = n.find(',', start);
        if (count < fields.size()) {
            // For the last field `comma` is npos, and substr cuts the oversized length down to
            // what is left.
            fields[count] = trimmed(n.substr(start, comma - start));
        }
        if (comma == std::string_view::npos) {
            // The break skips the loop's own increment, so the last field is counted here.
            ++count;
            break;
        }
        // After a trailing comma this equals the text's length, which substr allows; the field is
        // then empty and fails the integer test instead of being overlooked.
        start = comma + 1;
    }
    if (count != fields.size()) {
        problem = fmt::format("it has {} fields, not 3 (id,key,price)", count);
        return std::nullopt;
    }
    const auto id = integer(fields[0]);
    const auto price = integer(fields[2]);
    if (!id) {
        problem = fmt::format("the id \"{}\" is not a 32-bit integer", fields[0]);
        return std::nullopt;
    }
    if (!price) {
        problem = fmt::format("the price \"{}\" is not a 32-bit integer", fields[2]);
        return std::nullopt;
    }
    if (*price < 0) {
        problem = fmt::format("the price {} is negative", *price);
        return std::nullopt;
    }
    const std::string key(fields[1]);
    // Being a known key is not enough: the prefix test stops a descriptor from marking some other
    // progress value, such as the cash, as bought. rfind with position 0 looks only at the start
    // of the key.
    if (!ProgressKeys::find(key) || key.rfind("Map_", 0) != 0) {
        problem = fmt::format("\"{}\" is no map or weather key", key);
        return std::nullopt;
    }
    // The id and the key each name the goods, so they are compared. With id 100 and key
    // "Map_Snow", the Desert lock would vanish while Snow became owned.
    const std::string expected = key_of(*id, weather_locks);
    if (expected.empty()) {
        problem = fmt::format("the id {} names no map and none of the {} weather locks", *id,
                              weather_locks);
        return std::nullopt;
    }
    if (key != expected) {
        problem = fmt::format("the id {} is owned under \"{}\", not \"{}\"", *id, expected, key);
        return std::nullopt;
    }
    return Buy{*id, key, *price};
}

std::string decimal(int value) {
    return engine::NumberFormat::integer(static_cast<long long>(value));
}

// The first of the map list and the four weather panels that is shown.
const Panel* first_active_panel(const MapSelector& screen) {
    for (const auto& panel : panels) {
        if (is_shown(screen.*panel.object)) {
            return &panel;
        }
    }
    return nullptr;
}

} // namespace

void MapSelector::on_start() {
    // A mismatch is only reported. The other methods go by Locks.size(), so an id without a lock
    // object is refused as a purchase rather than indexed.
    if (Locks.size() != weather_lock_count) {
        engine::log_warning("MapSelector: {} weather locks given, the store keeps {}", Locks.size(),
                            weather_lock_count);
    }
    menu::show_header(progress(*this), Player_XP_FillImage, session().xp_fill_value,
                      Player_Rank_txt, Cash_txt);
    // Picks add to this value, so a multiplier left in the session by an earlier run would
    // otherwise carry over into the next one.
    session().ScoreMultiplier = 1.0f;
    lockThings();
    set_panel("MapPannel", true);
    set_panel("InSufficentPannel", false);
    set_panel("HighwayWPannel", false);
    set_panel("DesertWPannel", false);
    set_panel("ForestWPannel", false);
    set_panel("SnowWPannel", false);
}

void MapSelector::set_panel(const char* parameter, bool value) {
    if (MyMapSelectorAnimator) {
        MyMapSelectorAnimator->set_bool(parameter, value);
    }
}

// Rebuilds each lock's visibility from the store, where 0 means not owned. Suburb has no lock.
// Weather keys count from 1, so Locks[0] follows weather_key(1).
void MapSelector::lockThings() {
    const auto& store = progress(*this);
    show(Desert_Lock, store.get_int("Map_Desert") == 0);
    show(Forrest_Lock, store.get_int("Map_Forrest") == 0);
    show(Snow_Lock, store.get_int("Map_Snow") == 0);
    for (std::size_t i = 0; i < Locks.size(); ++i) {
        show(Locks[i], store.get_int(ProgressKeys::weather_key(static_cast<int>(i) + 1)) == 0);
    }
}

// Expects 1 to 4 and does not check it; the four load methods below pass constants.
void MapSelector::pick_map(int map) {
    const Map& chosen = maps[static_cast<std::size_t>(map - 1)];
    const Panel& weathers = panels[chosen.panel];
    sound::click();
    session().MapIndex = map;
    // Depends on the multiplier having been reset: Snow gives 1.0 + 0.8 = 1.8, and the weather
    // pick then builds on that.
    session().ScoreMultiplier += chosen.multiplier;
    send_event(*this, chosen.event);
    // A panel that has faded out is left inactive, so it is activated here as well as being told
    // to open through its parameter.
    show(this->*weathers.object, true);
    show(RootPanel, false);
    set_panel("MapPannel", false);
    set_panel(weathers.parameter, true);
}

void MapSelector::load_Suburb() {
    pick_map(1);
}
void MapSelector::load_Desert() {
    pick_map(2);
}
void MapSelector::load_Forrest() {
    pick_map(3);
}
void MapSelector::load_Snow() {
    pick_map(snow_map);
}

void MapSelector::load_Day() {
    // The loading screen covers every control; a second pick would count twice.
    if (is_invoking("LoadGamePlay")) {
        return;
    }
    sound::click();
    // Day adds nothing to the multiplier.
    auto& settings = session();
    settings.NightMode = false;
    // MapIndex comes from the session and may not name a row, for example when no map was picked;
    // the weather is then left as it is. On Snow a day pick gives effect 3.
    if (settings.MapIndex >= 1 && settings.MapIndex <= static_cast<int>(maps.size())) {
        settings.WeatherIndex = maps[static_cast<std::size_t>(settings.MapIndex - 1)].day_weather;
    }
    OpenLoadingScreen();
}

void MapSelector::load_Night() {
    // The pending call is itself the "already chosen" flag. Without this test, two quick presses
    // would add 2.0 instead of 1.0 and schedule a second load.
    if (is_invoking("LoadGamePlay")) {
        return;
    }
    sound::click();
    auto& settings = session();
    // Snow at night reaches 1.0 + 0.8 + 1.0 = 2.8.
    settings.ScoreMultiplier += 1.0f;
    settings.NightMode = true;
    // Only the snow road has an effect of its own for the night.
    if (settings.MapIndex == snow_map) {
        settings.WeatherIndex = snow_weather;
    }
    OpenLoadingScreen();
}

void MapSelector::load_Rain() {
    if (is_invoking("LoadGamePlay")) {
        return;
    }
    sound::click();
    auto& settings = session();
    settings.ScoreMultiplier += 0.5f;
    settings.NightMode = false;
    // Rain replaces the map's own day effect. With Forrest the multiplier ends at 1.0 + 0.4 + 0.5
    // = 1.9.
    settings.WeatherIndex = rain_weather;
    OpenLoadingScreen();
}

void MapSelector::OpenLoadingScreen() {
    show(LoadingScreen, true);
    // An empty list would make `last` -1 and leave nothing to index. The run still starts, just
    // without a tip.
    if (tips.empty()) {
        engine::log_warning("MapSelector: no tips to show on the loading screen");
    } else {
        const int last = static_cast<int>(tips.size()) - 1;
        write(Tip_txt, tips[static_cast<std::size_t>(world().random().range(0, last))]);
    }
    // The string has to stay the same as in the is_invoking tests of the weather picks; with a
    // different name they would no longer block a second pick.
    invoke("LoadGamePlay", 2.0);
}

void MapSelector::LoadGamePlay() {
    world().load_scene("Level_1");
}

void MapSelector::Unlock(std::string n) {
    sound::click();
    std::string problem;
    // Passing the number of lock objects also bounds the weather ids, which makes the index into
    // Locks further down valid.
    const auto buy = parse_buy(n, Locks.size(), problem);
    if (!buy) {
        engine::log_warning("MapSelector: buy descriptor \"{}\" refused: {}", n, problem);
        return;
    }
    auto& store = progress(*this);
    // Exact cash is enough: 500 against a price of 500 goes through and leaves 0.
    if (store.get_int(ProgressKeys::Cash) < buy->price) {
        // `covered` is replaced only when a shown panel is found, so another failed buy while the
        // notice is up keeps the panel remembered earlier.
        if (const Panel* panel = first_active_panel(*this)) {
            set_panel(panel->parameter, false);
            // Our animator deactivates a panel once it has faded out, so the
            // notice's close could not find it again: remember it.
            covered = panel->parameter;
        }
        show(InsufficientCashPanel, true);
        set_panel("InSufficentPannel", true);
        return;
    }
    // Payment and ownership are both written before the single flush, so neither is flushed
    // without the other.
    store.set_int(ProgressKeys::Cash, store.get_int(ProgressKeys::Cash) - buy->price);
    write(Cash_txt, decimal(store.get_int(ProgressKeys::Cash)));
    store.set_int(buy->key, 1);
    store.flush();

    if (buy->id < desert_id) {
        // Below 100, parse_buy lets through only 1 to Locks.size(), so id 3 hides Locks[2].
        show(Locks[static_cast<std::size_t>(buy->id - 1)], false);
    } else if (buy->id == forrest_id) {
        show(Forrest_Lock, false);
        send_event(*this, "MapSelection_Forrest_Unlock");
    } else if (buy->id == desert_id) {
        show(Desert_Lock, false);
        send_event(*this, "MapSelection_Desert_Unlock");
    } else {
        // What remains is above 101, the ids that key_of maps to "Map_Snow".
        show(Snow_Lock, false);
        send_event(*this, "MapSelection_Snow_Unlock");
    }
}

// Reopens the panel that the failed buy closed, then clears the note so that a later close cannot
// reopen an outdated one. With nothing remembered, it falls back to whichever panel is still
// shown.
void MapSelector::HIdeInsufficentCash() {
    if (covered) {
        set_panel(covered, true);
        covered = nullptr;
    } else if (const Panel* panel = first_active_panel(*this)) {
        set_panel(panel->parameter, true);
    }
    set_panel("InSufficentPannel", false);
    show(InsufficientCashPanel, false);
}

void MapSelector::BackToMapSelect() {
    send_event(*this, "MapSelection_Back");
    // Takes back the abandoned map's share: after Snow the multiplier drops from 1.8 to 1.0, and
    // the next pick starts afresh.
    session().ScoreMultiplier = 1.0f;
    for (const auto& panel : panels) {
        // RootPanel shares the table with the weather panels but is the one being returned to, so
        // it is left out of the hiding.
        if (panel.object != &MapSelector::RootPanel) {
            show(this->*panel.object, false);
        }
    }
    set_panel("MapPannel", true);
    // Closes all four weather parameters without working out which map was open.
    set_panel("HighwayWPannel", false);
    set_panel("DesertWPannel", false);
    set_panel("ForestWPannel", false);
    set_panel("SnowWPannel", false);
    show(RootPanel, true);
    sound::click();
}

void MapSelector::load_BackToMainMenu() {
    sound::click();
    world().load_scene("Garage");
}

void MapSelector::Toggle_AddCash() {
    send_event(*this, "MapSelection_GetFreeCash");
    sound::click();
    if (auto* ads = MyAds_Manager::Instance.get()) {
        // Set before the video is requested, so that the ad manager already holds the source when
        // it starts. Without a manager only the event and the click happen.
        ads->AdFromScene = "MapSelection_GetFreeCash";
        ads->ShowRewardBasedVideo();
    }
}

namespace {

// For inspection, without the session's hard stop when a scene holds none.
template <class F> auto session_value(F OverAllGameManager::*field) {
    const auto* settings = OverAllGameManager::OA_GM.get();
    return settings ? settings->*field : F{};
}

// Reads the lock's own active flag, so a lock on a hidden weather panel still counts. An unset
// handle reads as not locked.
bool stands(const engine::Handle<engine::GameObject>& lock) {
    return lock && lock->active_self();
}

} // namespace

void MapSelector::describe(engine::TypeBuilder<MapSelector>& type) {
    using Self = MapSelector;
    // Several names are registered twice on purpose: the wire entry exposes the handle itself,
    // while the property of the same name reports a plain value computed from it.
    type.method("load_Suburb", &Self::load_Suburb)
        .method("load_Desert", &Self::load_Desert)
        .method("load_Forrest", &Self::load_Forrest)
        .method("load_Snow", &Self::load_Snow)
        .method("load_Day", &Self::load_Day)
        .method("load_Night", &Self::load_Night)
        .method("load_Rain", &Self::load_Rain)
        .method("Unlock", &Self::Unlock)
        .method("HIdeInsufficentCash", &Self::HIdeInsufficentCash)
        .method("BackToMapSelect", &Self::BackToMapSelect)
        .method("load_BackToMainMenu", &Self::load_BackToMainMenu)
        .method("Toggle_AddCash", &Self::Toggle_AddCash)
        .method("lockThings", &Self::lockThings)
        .method("OpenLoadingScreen", &Self::OpenLoadingScreen)
        .method("LoadGamePlay", &Self::LoadGamePlay)
        .wire("RootPanel", &Self::RootPanel)
        .wire("InsufficientCashPanel", &Self::InsufficientCashPanel)
        .wire("Cash_txt", &Self::Cash_txt)
        .wire("Player_Rank_txt", &Self::Player_Rank_txt)
        .wire("Player_XP_FillImage", &Self::Player_XP_FillImage)
        .wire("HW_WeatherPanel", &Self::HW_WeatherPanel)
        .wire("D_WeatherPanel", &Self::D_WeatherPanel)
        .wire("F_WeatherPanel", &Self::F_WeatherPanel)
        .wire("S_WeatherPanel", &Self::S_WeatherPanel)
        .wire("Desert_Lock", &Self::Desert_Lock)
        .wire("Forrest_Lock", &Self::Forrest_Lock)
        .wire("Snow_Lock", &Self::Snow_Lock)
        .wire("Locks", &Self::Locks)
        .wire("LoadingScreen", &Self::LoadingScreen)
        .wire("Tip_txt", &Self::Tip_txt)
        .wire("MyMapSelectorAnimator", &Self::MyMapSelectorAnimator)
        .field("tips", &Self::tips)
        .property("RootPanel", [](const Self& self) { return is_shown(self.RootPanel); })
        .property("InsufficientCashPanel",
                  [](const Self& self) { return is_shown(self.InsufficientCashPanel); })
        .property("HW_WeatherPanel",
                  [](const Self& self) { return is_shown(self.HW_WeatherPanel); })
        .property("D_WeatherPanel", [](const Self& self) { return is_shown(self.D_WeatherPanel); })
        .property("F_WeatherPanel", [](const Self& self) { return is_shown(self.F_WeatherPanel); })
        .property("S_WeatherPanel", [](const Self& self) { return is_shown(self.S_WeatherPanel); })
        // Whether each lock stands over its choice, on a panel shown or not.
        .property("Desert_Lock", [](const Self& self) { return stands(self.Desert_Lock); })
        .property("Forrest_Lock", [](const Self& self) { return stands(self.Forrest_Lock); })
        .property("Snow_Lock", [](const Self& self) { return stands(self.Snow_Lock); })
        .property("Locks",
                  [](const Self& self) {
                      // Keeps the order and length of Locks, so element i answers for weather i +
                      // 1; true means still locked.
                      std::vector<bool> locked;
                      for (const auto& lock : self.Locks) {
                          locked.push_back(stands(lock));
                      }
                      return locked;
                  })
        .property("LoadingScreen", [](const Self& self) { return is_shown(self.LoadingScreen); })
        .property("Tip_txt", [](const Self& self) { return label_text(self.Tip_txt); })
        .property("Cash_txt", [](const Self& self) { return label_text(self.Cash_txt); })
        .property("Player_Rank_txt",
                  [](const Self& self) { return label_text(self.Player_Rank_txt); })
        .property("Player_XP_FillImage",
                  [](const Self& self) { return menu::fill_of(self.Player_XP_FillImage); })
        .property("MapIndex",
                  [](const Self&) { return session_value(&OverAllGameManager::MapIndex); })
        .property("WeatherIndex",
                  [](const Self&) { return session_value(&OverAllGameManager::WeatherIndex); })
        .property("NightMode",
                  [](const Self&) { return session_value(&OverAllGameManager::NightMode); })
        .property("ScoreMultiplier",
                  [](const Self&) { return session_value(&OverAllGameManager::ScoreMultiplier); });
}

} // namespace game
