#include "platform/web/WebFrontEnd.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/services/FileStore.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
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
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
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
// Turns on again the WebGL extensions a lost context took with it.
void lanerush_enable_gl_extensions();
// 1 while a phone's page is held upright, which the page covers with a notice.
int lanerush_page_upright();
// How far the screen's safe area lies in from one edge (0 left, 1 bottom,
// 2 right, 3 top), in drawable pixels.
double lanerush_safe_inset(int side);
// 1 where the page is touched rather than pointed at with a mouse.
int lanerush_touch_screen();
// Copies /save into the browser's database.
void lanerush_keep_files();
}

namespace platform {
namespace {

// The page outlives main(): the browser calls back into this one game.
DesktopPlatform* page_game = nullptr;
bool touch_screen = false;

void step(void*) {
    try {
        page_game->set_safe_insets(
            static_cast<float>(lanerush_safe_inset(0)), static_cast<float>(lanerush_safe_inset(1)),
            static_cast<float>(lanerush_safe_inset(2)), static_cast<float>(lanerush_safe_inset(3)));
        if (touch_screen) {
            page_game->set_touch_density(static_cast<float>(emscripten_get_device_pixel_ratio()));
        }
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

// What may cover the game at once; it shows again only when none does.
enum Cover : unsigned { HeldUpright = 1, GraphicsLost = 2 };
unsigned covers = 0;

void set_cover(Cover cover, bool on) {
    covers = on ? covers | cover : covers & ~static_cast<unsigned>(cover);
    if (page_game) {
        page_game->set_covered(covers != 0);
    }
}

EM_BOOL context_lost(int, const void*, void*) {
    engine::log_warning("the browser took the graphics away; the run waits for them");
    set_cover(GraphicsLost, true);
    return EM_TRUE; // asks the browser to give the context back
}

EM_BOOL context_restored(int, const void*, void*) {
    if (page_game) {
        lanerush_enable_gl_extensions();
        page_game->rebuild_gpu_resources();
    }
    set_cover(GraphicsLost, false);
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

// A phone's screen of ratio 3 has more pixels than its GPU fills at the
// display's rate: the 3D view is drawn at ratio 2 at most and stretched, and
// lower while frames come late, while the interface stays sharp.
// ?render-scale= chooses a fixed scale instead.
void cap_pixel_ratio(DesktopOptions& options, const std::vector<const char*>& args) {
    for (const char* arg : args) {
        if (std::string_view(arg) == "--render-scale") {
            return;
        }
    }
    const double ratio = emscripten_get_device_pixel_ratio();
    if (ratio > WebFrontEnd::largest_pixel_ratio) {
        options.render_scale = static_cast<float>(WebFrontEnd::largest_pixel_ratio / ratio);
    }
    // A phone's GPU may still not fill that at the display's rate.
    options.dynamic_render_scale = true;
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
    cap_pixel_ratio(options, args);
    engine::Log::instance().set_terminal_level(options.verbose ? engine::Log::Level::Info
                                                               : engine::Log::Level::Warning);
    try {
        page_game = new DesktopPlatform(options, game);
    } catch (const std::exception& error) {
        std::cerr << "lanerush: " << error.what() << "\n";
        return 1;
    }
    page_game->store().set_written_hook(lanerush_keep_files);
    set_cover(HeldUpright, lanerush_page_upright() != 0);
    // A phone without a motion sensor, or that refused to share it, has no
    // keys or mouse to stand in: the run shows its steering buttons.
    touch_screen = lanerush_touch_screen() != 0;
    page_game->set_tilt_stand_in(!touch_screen);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibility_changed);
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, motion);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, context_lost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, context_restored);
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

// The page held upright (1) or turned back sideways (0).
EMSCRIPTEN_KEEPALIVE void lanerush_held_upright(int upright) {
    platform::set_cover(platform::HeldUpright, upright != 0);
}

EMSCRIPTEN_KEEPALIVE int lanerush_covered() {
    return platform::page_game && platform::page_game->covered() ? 1 : 0;
}

// What came of a share the page was handed, in the player's words.
EMSCRIPTEN_KEEPALIVE void lanerush_share_done(const char* notice) {
    if (platform::page_game && notice) {
        platform::page_game->show_notice(notice);
    }
}

// Every control a finger can press now, top canvas first, as JSON: its name,
// what its label says, its drawn rectangle and where it takes touches, in
// drawable pixels from the bottom left.
EMSCRIPTEN_KEEPALIVE const char* lanerush_controls() {
    static std::string answer;
    auto list = nlohmann::json::array();
    if (platform::page_game) {
        for (auto* canvas : engine::Canvas::in_input_order(platform::page_game->world())) {
            for (auto* object : canvas->draw_order()) {
                auto* control = object->get_component<engine::Selectable>();
                auto* rect = object->get_component<engine::RectTransform>();
                if (!control || !rect || !control->usable()) {
                    continue;
                }
                const auto* label = object->get_component_in_children<engine::Text>();
                const engine::Rect r = rect->screen_rect();
                const engine::Rect t = canvas->touch_rect(*rect);
                list.push_back({{"name", object->name()},
                                {"label", label ? label->text : ""},
                                {"rect", {r.min.x, r.min.y, r.max.x, r.max.y}},
                                {"touch", {t.min.x, t.min.y, t.max.x, t.max.y}}});
            }
        }
    }
    answer = list.dump();
    return answer.c_str();
}

// What the first active label of that name says; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* lanerush_label(const char* name) {
    static std::string answer;
    answer.clear();
    if (platform::page_game && name) {
        for (auto* text : platform::page_game->world().find_components<engine::Text>()) {
            if (text->game_object().name() == name && text->is_active_and_enabled()) {
                answer = text->text;
                break;
            }
        }
    }
    return answer.c_str();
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
