/*
 * Alternates two sponsored games on a timer. ChangeOneFunction and ChangeTwoFunction both go
 * through offer, which shows one game and schedules the other by method name, so the pair keeps
 * itself going once on_start has made the first call. ChangeURL carries the address of the game
 * now shown from offer to the press handler.
 */
#include "game/rewards/SponserUrls.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Settings.hpp"
#include "engine/ui/Image.hpp"
#include "game/core/Services.hpp"

#include <cmath>

namespace game {

namespace {

// The built-in interval, for a world without settings.
constexpr float fallback_interval = 5.0f;

// NaN and infinity fail the first test, zero and negative numbers the second.
bool usable_interval(float seconds) {
    return std::isfinite(seconds) && seconds > 0;
}

} // namespace

void SponserUrls::on_start() {
    if (const auto* settings = world().service<engine::Settings>()) {
        if (GameOneURL.empty()) {
            GameOneURL = settings->sponsor_tile_game_one;
        }
        if (GameTwoURL.empty()) {
            GameTwoURL = settings->sponsor_tile_game_two;
        }
    }
    ChangeOneFunction();
}

void SponserUrls::check_interval() {
    if (usable_interval(TIME)) {
        return;
    }
    const auto* settings = world().service<engine::Settings>();
    const float interval = settings && usable_interval(settings->sponsor_tile_interval)
                               ? settings->sponsor_tile_interval
                               : fallback_interval;
    // Zero is a scene that gave none; anything else would swap the games
    // every frame or never, so it is worth a line.
    if (TIME != 0) {
        engine::log_warning("Sponsored tile \"{}\": TIME {} is not a positive number of "
                            "seconds; {} is used",
                            game_object().name(), TIME, interval);
    }
    // Written back to the field, so the next check passes at once and the warning is not repeated
    // on each turn. A TIME of -2 with 8 in the settings warns once and then runs on 8.
    TIME = interval;
}

void SponserUrls::offer(const std::string& url, const std::string& picture, const char* next) {
    // Checked on each change and not just at start, because TIME is an exposed field that can be
    // set while the tile runs.
    check_interval();
    ChangeURL = url;
    if (auto* image = picture_image()) {
        image->sprite = picture;
    }
    if (Caption) {
        Caption->set_text(picture);
    }
    // Only one alternation runs, even when a script calls a change by hand.
    cancel_invoke("ChangeOneFunction");
    cancel_invoke("ChangeTwoFunction");
    invoke(next, TIME);
}

// Null when no tile is wired and the object has no image of its own; offer then skips the picture
// but still sets the address and the timer.
engine::Image* SponserUrls::picture_image() const {
    return Tile ? Tile.get() : game_object().get_component<engine::Image>();
}

void SponserUrls::ChangeOneFunction() {
    offer(GameOneURL, GameOneImage, "ChangeTwoFunction");
}

void SponserUrls::ChangeTwoFunction() {
    offer(GameTwoURL, GameTwoImage, "ChangeOneFunction");
}

void SponserUrls::GameLinkBTnFunction() {
    open_page(*this, ChangeURL);
}

void SponserUrls::describe(engine::TypeBuilder<SponserUrls>& type) {
    type.method("ChangeOneFunction", &SponserUrls::ChangeOneFunction)
        .method("ChangeTwoFunction", &SponserUrls::ChangeTwoFunction)
        .method("GameLinkBTnFunction", &SponserUrls::GameLinkBTnFunction)
        .field("GameOneURL", &SponserUrls::GameOneURL)
        .field("GameTwoURL", &SponserUrls::GameTwoURL)
        .field("GameOneImage", &SponserUrls::GameOneImage)
        .field("GameTwoImage", &SponserUrls::GameTwoImage)
        .field("TIME", &SponserUrls::TIME)
        .field("ChangeURL", &SponserUrls::ChangeURL)
        .wire_optional("Tile", &SponserUrls::Tile)
        .wire_optional("Caption", &SponserUrls::Caption)
        .property("shown_picture", [](const SponserUrls& self) {
            const auto* image = self.picture_image();
            return image ? image->sprite : std::string();
        });
}

} // namespace game
