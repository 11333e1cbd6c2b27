#include "platform/web/WebFrontEnd.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/services/FileStore.hpp"
#include "platform/desktop/DesktopOptions.hpp"
#include "platform/desktop/DesktopPlatform.hpp"
#include "platform/desktop/InputRouter.hpp"

#include <cerrno>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// The browser's file systems take no hard links, which the toolchain's C
// library reports as too many links; say it as a file system without them
// does, so that the progress file keeps its older backup and still saves.
extern "C" int link(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// The page's, in library.js.
extern "C" {
int lanerush_screen_angle();
// Copies /save into the browser's database.
void lanerush_keep_files();
}

namespace platform {
namespace {

// The page outlives main(): the browser calls back into this one game.
DesktopPlatform* page_game = nullptr;

void step(void*) {
    try {
        page_game->frame();
        // The rules leave some writes (the volumes, a video's cash) to a later
        // flush; a page may end at any moment, so they are kept each frame.
        if (page_game->store().has_unsaved_changes()) {
            page_game->store().flush();
        }
    } catch (const std::exception& error) {
        engine::log_error("The game stopped: {}", error.what());
        emscripten_cancel_main_loop();
    }
}

EM_BOOL visibility_changed(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden && page_game) {
        page_game->focus_lost();
    }
    return EM_FALSE;
}

EM_BOOL motion(int, const EmscriptenDeviceMotionEvent* event, void*) {
    // Desktop browsers send motion events with nothing measured, which arrive
    // as NaN (the toolchain leaves the event's list of measured fields unset).
    if (!page_game || !std::isfinite(event->accelerationIncludingGravityX) ||
        !std::isfinite(event->accelerationIncludingGravityY) ||
        !std::isfinite(event->accelerationIncludingGravityZ)) {
        return EM_FALSE;
    }
    const glm::vec3 reading(static_cast<float>(event->accelerationIncludingGravityX),
                            static_cast<float>(event->accelerationIncludingGravityY),
                            static_cast<float>(event->accelerationIncludingGravityZ));
    page_game->set_motion_reading(
        InputRouter::from_browser_motion(reading, lanerush_screen_angle()));
    return EM_FALSE;
}

} // namespace

int WebFrontEnd::run(int argc, char** argv, const engine::GameHooks& game) {
    std::vector<const char*> args(argv, argv + argc);
    args.push_back("--data-dir");
    args.push_back(save_folder);
    DesktopOptions options;
    if (auto problem = options.parse(static_cast<int>(args.size()), args.data(), game)) {
        std::cerr << "lanerush: " << *problem << "\n";
        return 2;
    }
    engine::Log::instance().set_terminal_level(options.verbose ? engine::Log::Level::Info
                                                               : engine::Log::Level::Warning);
    try {
        page_game = new DesktopPlatform(options, game);
    } catch (const std::exception& error) {
        std::cerr << "lanerush: " << error.what() << "\n";
        return 1;
    }
    page_game->store().set_written_hook(lanerush_keep_files);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibility_changed);
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, motion);
    // Never returns: the page's frames call step() from here on.
    emscripten_set_main_loop_arg(step, nullptr, 0, EM_TRUE);
    return 0;
}

} // namespace platform

// For the page and its tests: what the game has drawn and stored.
extern "C" {

EMSCRIPTEN_KEEPALIVE long long lanerush_frames() {
    return platform::page_game ? platform::page_game->frames_drawn() : 0;
}

EMSCRIPTEN_KEEPALIVE double lanerush_first_frame_seconds() {
    return platform::page_game ? platform::page_game->seconds_to_first_frame() : -1;
}

EMSCRIPTEN_KEEPALIVE int lanerush_stored_int(const char* key) {
    return platform::page_game ? platform::page_game->store().get_int(key) : 0;
}

// An earning as the game books one: added, then saved.
EMSCRIPTEN_KEEPALIVE void lanerush_store_add_int(const char* key, int amount) {
    if (platform::page_game) {
        auto& store = platform::page_game->store();
        store.set_int(key, store.get_int(key) + amount);
        store.flush();
    }
}

EMSCRIPTEN_KEEPALIVE double lanerush_stored_float(const char* key) {
    return platform::page_game ? platform::page_game->store().get_float(key) : 0;
}

// Where the first object with the tag stands along one world axis (0 x, 1 y, 2 z).
EMSCRIPTEN_KEEPALIVE double lanerush_tagged_position(const char* tag, int axis) {
    if (!platform::page_game || axis < 0 || axis > 2) {
        return 0;
    }
    const auto* found = platform::page_game->world().find_with_tag(tag);
    return found ? found->position()[axis] : 0;
}

EMSCRIPTEN_KEEPALIVE double lanerush_tilt() {
    return platform::page_game ? platform::page_game->input().acceleration().x : 0;
}

// The page's storage: a save asked for as the page goes away, and a save
// before another tab takes the progress over (the run pauses as when hidden).
EMSCRIPTEN_KEEPALIVE void lanerush_save() {
    if (platform::page_game) {
        platform::page_game->store().flush();
    }
}

EMSCRIPTEN_KEEPALIVE void lanerush_hand_over() {
    if (platform::page_game) {
        platform::page_game->focus_lost();
    }
}
}
