/*
 * Runs the game in an SDL window with OpenGL: the constructor builds the parts in a fixed order,
 * run() repeats frame() until a quit or the frame limit, and the destructor takes them down. A
 * frame goes from events to the world's ticks, then to drawing and the buffer swap, and may end in
 * a wait. A run is either live, with recorder_ listening, or a playback, with player_ feeding the
 * world; which of the two is set decides where input and frame times come from. Time spent covered
 * is kept out of the run by resetting last_frame_.
 */
#include "platform/desktop/DesktopPlatform.hpp"

#include "engine/ads/LocalAdProvider.hpp"
#include "engine/ads/MainThreadQueue.hpp"
#include "engine/core/InterpolatedPoses.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/record/RunPlayer.hpp"
#include "engine/record/RunRecorder.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/DataFolder.hpp"
#include "engine/services/DesktopDevice.hpp"
#include "engine/services/FileAnalytics.hpp"
#include "engine/services/FileStore.hpp"
#include "engine/services/GameFiles.hpp"
#include "engine/services/PlatformServices.hpp"
#include "engine/services/Settings.hpp"
#include "platform/desktop/DynamicScale.hpp"
#include "platform/desktop/FontCache.hpp"
#include "platform/desktop/Gl.hpp"
#include "platform/desktop/GlContextChoice.hpp"
#include "platform/desktop/InputRouter.hpp"
#include "platform/desktop/MemoryUse.hpp"
#include "platform/desktop/ParticleRenderer.hpp"
#include "platform/desktop/ScaledTarget.hpp"
#include "platform/desktop/SceneRenderer.hpp"
#include "platform/desktop/SdlMixer.hpp"
#include "platform/desktop/UiRenderer.hpp"

#include <stb_image_write.h>
#include <stdexcept>
#include <thread>

#ifdef __EMSCRIPTEN__
// The page's, in web/library.js.
extern "C" int lanerush_open_address(const char* url);
extern "C" int lanerush_share(const char* subject, const char* text);
#endif

namespace platform {
namespace {

#ifdef __EMSCRIPTEN__
// A page loses the focus while it stays on screen (the browser's own bar, a
// permission prompt, Chromium as the page opens); the game is left only when
// the page is hidden, which the page reports itself.
constexpr bool focus_loss_leaves_game = false;
#else
// Here losing the focus leads to focus_lost(): held input is let go, the game's hook is called and
// the progress is written out.
constexpr bool focus_loss_leaves_game = true;
#endif

constexpr std::string_view font_cache_name = "font-atlas.cache";

// A copy found beside the program wins over the system's. The system path is the fallback and
// comes back without a check that it exists.
std::filesystem::path font_file() {
    const char* name = "DejaVuSans-Bold.ttf";
    if (char* base = SDL_GetBasePath()) {
        // SDL allocates this string for the caller, so it is copied into a path before it is
        // freed. A null one skips the search beside the program.
        const std::filesystem::path bin(base);
        SDL_free(base);
        // Beside the binary in a build tree, or under the prefix it was installed to.
        for (const auto& data : {bin / "data", bin / LANERUSH_DATA_FROM_BIN}) {
            if (std::filesystem::exists(data / "fonts" / name)) {
                return data / "fonts" / name;
            }
        }
    }
    return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name;
}

// The data_dir option replaces both the data and the settings folder. Callers build the folders
// anew from the same options, so the font cache, the settings and the last run's recording agree
// on where they live.
engine::DataFolder data_folders(const DesktopOptions& options) {
    auto folders = engine::DataFolder::from_environment();
    if (!options.data_dir.empty()) {
        folders.set_data_dir(options.data_dir);
        folders.set_config_dir(options.data_dir);
    }
    return folders;
}

// Before any window: a second copy must not touch the folder, not even its log.
std::unique_ptr<engine::GameFiles> open_game_files(const DesktopOptions& options) {
    using Access = engine::GameFiles::Access;
    // Playback outranks no_save: with both given the files are opened Untouched.
    const Access access = !options.playback.empty() ? Access::Untouched
                          : options.no_save         ? Access::WithoutSaving
                                                    : Access::Save;
    auto files = std::make_unique<engine::GameFiles>(data_folders(options), access);
    if (!files->busy()) {
        return files;
    }
    const std::string advice =
        "Close the other copy first, or start this one with --no-save to play without saving.";
    // An unattended run (a frame count, a screenshot) has nobody to close a box.
    if (options.frames <= 0 && options.screenshot.empty()) {
        const std::string text = files->problem() + "\n\n" + advice;
        // SDL allows this call before SDL_Init, which the constructor reaches only later.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Lane Rush", text.c_str(), nullptr);
    }
    // Thrown with or without a box. The constructor calls this while it initialises files_, so a
    // busy folder stops it before its body runs.
    throw FolderInUse(files->problem() + " " + advice);
}

// The recording to show, read before any window opens; a refusal is the
// player's to read on the terminal.
std::optional<engine::RunRecording> read_playback(const DesktopOptions& options) {
    if (options.playback.empty()) {
        return std::nullopt;
    }
    auto [recording, refusal] = engine::RunPlayer::load(options.playback, options.game_version);
    if (!recording) {
        throw DesktopOptions::Refused(refusal);
    }
    // A structured binding is not moved implicitly on return; without std::move the recording
    // would have to be copied.
    return std::move(recording);
}

// A playback opens its window at the recorded screen's size unless told one.
void size_window_for(DesktopOptions& options, const engine::RunRecording& recording) {
    if (options.size_given || recording.frames.empty()) {
        return;
    }
    // Only the first frame's events are searched, and if several sizes fit, the last one wins. A
    // size outside the limits is passed over: 1920 by 1080 is taken, while 0 by 0 leaves the
    // window at the size the options hold.
    for (const auto& event : recording.frames.front().events) {
        if (event.kind == engine::InputEvent::Kind::ScreenSize && event.at.x >= 320 &&
            event.at.y >= 240 && event.at.x <= 16384 && event.at.y <= 16384) {
            options.width = static_cast<int>(event.at.x);
            options.height = static_cast<int>(event.at.y);
        }
    }
}

} // namespace

// The order below matters. The playback is read before the window opens because it may set the
// window's size; the GPU resources need the context; the router needs the input that
// install_services() makes; and the first scene opens last, when the services, the screen's size
// and the recorder or player are in place.
DesktopPlatform::DesktopPlatform(const DesktopOptions& options, const engine::GameHooks& game)
    : game_(game), options_(options), files_(open_game_files(options)),
      started_(std::chrono::steady_clock::now()) {
    startup_.mark("data folder");
    auto playback = read_playback(options);
    if (playback) {
        size_window_for(options_, *playback);
    }
    // With a frame count, frame() gives a live run a constant step instead of the measured time,
    // and keep_pace() does not wait.
    fixed_clock_ = options.frames > 0;
    start_font(options);
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Otherwise SDL also makes a mouse event of a touch, and one tap would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    SDL_DisplayMode display{};
    // If the display's mode cannot be read, the check is skipped and it is left to the window's
    // creation to succeed or fail.
    if (SDL_GetDesktopDisplayMode(0, &display) == 0) {
        if (auto problem = options.check_window_fits(display.w, display.h)) {
            // The destructor does not run for an object whose constructor throws, so SDL is shut
            // down by hand here.
            SDL_Quit();
            throw DesktopOptions::Refused(*problem);
        }
    }
    startup_.mark("video and display");
    open_window(options_); // a playback may have sized it
    fullscreen_ = options.fullscreen;
    SDL_SetWindowMinimumSize(window_, 480, 270);
    // A pace of its own, or none to keep: no waiting for the display.
    SDL_GL_SetSwapInterval(fixed_clock_ || options.display_fps > 0 || playback ? 0 : 1);
#ifndef __EMSCRIPTEN__
    // WebGL has no switch: a context asked for with samples always smooths.
    if (samples_ > 0) {
        glEnable(GL_MULTISAMPLE);
    }
#endif
    startup_.mark("window and GL context", true);

    install_services(options);
    startup_.mark("services and sound device");

    init_gpu_resources();
    if (options.dynamic_render_scale) {
        // The second argument is half the first: with a render_scale of 0.8 the 3D view's scale
        // has 0.8 and 0.4 as its limits.
        dynamic_scale_ = std::make_unique<DynamicScale>(options.render_scale,
                                                        options.render_scale * 0.5f, 1.0 / 60.0);
    }
    router_ = std::make_unique<InputRouter>(*input_);
    router_->open_devices();
    startup_.mark("input devices");

    game_.register_scenes(*world_);
    // Set before the scene opens, so that whatever reads the screen as the scene starts finds the
    // real size in pixels. A live run sets it again each time handle_events() runs.
    screen_->set_size(glm::vec2(drawable_size()));
    // The scene option comes first, then the game's own choice; without either the name is empty.
    // A playback replaces the result with its recorded scene.
    std::string scene = !options.scene.empty() ? options.scene
                        : game_.first_scene    ? game_.first_scene()
                                               : std::string();
    if (playback) {
        // The player takes the recording over, so playback must not be read after this. No
        // recorder is made in this branch, which is why recording_files() comes back empty for a
        // playback.
        player_ = std::make_unique<engine::RunPlayer>(*world_, std::move(*playback), game_);
        if (auto problem = player_->prepare(queue_)) {
            throw DesktopOptions::Refused(options.playback + " is refused: " + *problem);
        }
        scene = player_->scene();
    } else {
        // Only a live run gets here, so this makes a recorder and not a player. It has to come
        // before open_scene(), or the scene could start with an ad service and input that the
        // recorder does not yet follow.
        start_recording_or_playback();
        recorder_->scene_opened(scene);
    }
    if (!world_->open_scene(scene)) {
        throw std::runtime_error("there is no scene named \"" + scene + "\"");
    }
    startup_.mark("first scene");
    // Taken last, so that the time spent starting up is not counted into the first frame.
    last_frame_ = std::chrono::steady_clock::now();
}

void DesktopPlatform::start_font(const DesktopOptions& options) {
    // The atlas is read or built while SDL and the driver start; a freshly
    // built one is written to the cache after the game has it.
    const auto cache = data_folders(options).data_dir() / font_cache_name;
    // Asked here, on the calling thread, so that the job carries a plain bool and does not reach
    // into files_.
    const bool write_cache = files_->saving();
    std::promise<FontCache::Opened> ready;
    font_ready_ = ready.get_future();
    // The promise moves into the job, which may still be running after this function has returned.
    // The job is mutable because setting the promise and moving out of it change what it captured.
    auto job = [cache, write_cache, ready = std::move(ready)]() mutable {
        auto opened = FontCache::open(font_file(), cache);
        // Taken out before the rest is moved away: once the value is set, the main thread may own
        // the atlas, while these bytes stay with the job to be written.
        const std::string to_write = std::move(opened.to_write);
        ready.set_value(std::move(opened));
        if (write_cache && !to_write.empty()) {
            FontCache::write(cache, to_write);
        }
    };
#ifdef __EMSCRIPTEN__
    job(); // a browser's page has one thread
#else
    // A jthread joins when it is destroyed, so a game closed early still waits for a cache write
    // under way.
    font_worker_ = std::jthread(std::move(job));
#endif
}

void DesktopPlatform::open_window(const DesktopOptions& options) {
#ifdef __EMSCRIPTEN__
    // SDL reads these attributes when it creates a window and its context, so they must be set
    // before open_window_with().
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const bool automatic = options.msaa == GlContextChoice::automatic;
    open_window_with(automatic ? 0 : options.msaa, options);
    if (automatic) {
        // Only a context tells which renderer it is; a graphics card gets a
        // multisampled one made again (cheap there), a software renderer keeps this one.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer_ = renderer ? renderer : "";
        if (const int samples = GlContextChoice::samples(options.msaa, renderer_); samples > 0) {
            // The sample count belongs to the window's pixel format, so the window is made again
            // along with its context. The context goes first because it was made for that window.
            SDL_GL_DeleteContext(context_);
            SDL_DestroyWindow(window_);
            open_window_with(samples, options);
        }
    }
    // Asked again because the context may be the second one, or the first one when the player
    // chose the samples and the branch above did not run.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer ? renderer : "";
    int buffers = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples_);
    // This holds what the context really got, not what was asked for: open_window_with() may have
    // fallen back to none. The constructor turns smoothing on only when this is above 0.
    samples_ = buffers > 0 ? samples_ : 0;
    engine::log_info("OpenGL renderer {}, {} samples a pixel", renderer_, samples_);
    SDL_ShowWindow(window_);
}

void DesktopPlatform::open_window_with(int samples, const DesktopOptions& options) {
    // Hidden until the context is settled, so that a window made again never flashes.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         SDL_WINDOW_HIDDEN |
                         (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = nullptr;
    context_ = nullptr;
    // Tries the samples asked for, then none, so a driver that refuses multisampling still gets a
    // window. For 4 the tries are 4 and 0; for 0 the break ends the loop after one try.
    for (int tried : {samples, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, tried > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, tried);
        window_ = SDL_CreateWindow("Lane Rush", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                return;
            }
            // A window without a context is no use, and the next try needs one made with other
            // attributes.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (tried == 0) {
            break;
        }
    }
    // The message lives in SDL's own buffer, so it is copied before SDL shuts down.
    const std::string reason = SDL_GetError();
    SDL_Quit();
    throw std::runtime_error("cannot open an OpenGL 3.3 window: " + reason);
}

void DesktopPlatform::install_services(const DesktopOptions& options) {
    const auto folders = data_folders(options);
    auto settings = std::make_shared<engine::Settings>(
        engine::Settings::load(folders.config_dir() / "settings.json"));

    world_ = std::make_unique<engine::World>();
    auto& world = *world_;
    // Kept in seed_ as well as given to the world, because the recording is started with the same
    // number. Without a seed option the clock supplies one, so runs differ.
    seed_ = options.seeded ? options.seed
                           : static_cast<std::uint32_t>(
                                 std::chrono::steady_clock::now().time_since_epoch().count());
    world.random().seed(seed_);
    input_ = std::make_shared<engine::Input>();
    screen_ = std::make_shared<engine::Screen>();
    store_ = files_->store();
    auto analytics = files_->analytics(settings->analytics_enabled);
#ifdef __EMSCRIPTEN__
    // A page opens addresses in a tab of its own; it has no programs to start.
    device_ = std::make_shared<engine::DesktopDevice>([](const std::vector<std::string>& argv) {
        // Expects a program name and one address, and uses only the address. A command of another
        // length is answered with false, as is an address the page could not open.
        return argv.size() == 2 && lanerush_open_address(argv[1].c_str()) != 0;
    });
    // Nor any routing tables: the page itself came over the network.
    device_->set_network_override(settings->network == engine::Device::Network::Auto
                                      ? engine::Device::Network::Online
                                      : settings->network);
    // SDL's clipboard in a page is its own, which no other app sees: the
    // page shares or copies, and says which once the browser answers.
    device_->set_sharer([](const engine::Device::ShareRequest& request) {
        return lanerush_share(request.subject.c_str(), request.text.c_str()) != 0;
    });
    // A tab is closed by the browser, never by the page.
    device_->set_can_quit(false);
#else
    device_ = std::make_shared<engine::DesktopDevice>();
    device_->set_network_override(settings->network);
#endif
    if (!settings->network_probe.empty()) {
        device_->set_probe_address(settings->network_probe);
    }
#ifndef __EMSCRIPTEN__
    device_->set_clipboard(
        [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
#endif
    // Only raises a flag: run() looks at it between frames, so the frame under way is finished
    // first.
    device_->set_quit_handler([this] { quit_ = true; });
    queue_ = std::make_shared<engine::MainThreadQueue>();
    engine::LocalAdProvider::Options ad_options;
#ifdef __EMSCRIPTEN__
    // The browser's page has one thread: the frame loop runs the card's timing.
    ad_options.own_thread = false;
#endif
    ads_ = std::make_shared<engine::LocalAdProvider>(queue_, std::move(ad_options));
    mixer_ =
        std::make_shared<SdlMixer>(options.sound ? SdlMixer::Device::Open : SdlMixer::Device::None);

    // The desktop's own: the progress file, local analytics, the real
    // device, the sponsor-card ad provider and the sound card.
    const engine::PlatformServices services{.store = store_,
                                            .analytics = analytics,
                                            .input = input_,
                                            .device = device_,
                                            .queue = queue_,
                                            .ads = ads_,
                                            .settings = settings,
                                            .screen = screen_,
                                            .look = std::make_shared<engine::RenderSettings>(),
                                            .mixer = mixer_};
    services.install(world);
}

// Every run is recorded, so the last one can be watched again; the game never
// knows: the recorder listens at the input, the pointers, the network answer
// and the ad service.
void DesktopPlatform::start_recording_or_playback() {
    // The seed and the launch options go in at the start, so this must come after
    // install_services() has chosen the seed and after router_ exists.
    recorder_ = std::make_unique<engine::RunRecorder>(
        *world_, engine::RunRecorder::Start{options_.game_version, seed_, options_.launch_options},
        game_.run_state);
    recorder_->listen(input_, &router_->pointers(), device_);
    // Takes the place of the ad service that install_services() put in the world. ads_ stays the
    // real provider, and frame(), tap_card() and draw() go on using it directly.
    world_->set_service<engine::AdService>(recorder_->stand_in_for(queue_, ads_));
}

// Up to two files. By default it is the last run's alone; with a record option that file comes
// first and the last run's second; with no_save as well, only the named file is left.
std::vector<std::filesystem::path> DesktopPlatform::recording_files() const {
    std::vector<std::filesystem::path> files;
    if (!recorder_) {
        return files;
    }
    if (!options_.record.empty()) {
        files.emplace_back(options_.record);
    }
    if (!options_.no_save) {
        files.push_back(data_folders(options_).data_file("last-run.lrun"));
    }
    return files;
}

bool DesktopPlatform::save_recording() const {
    bool asked_for_written = true;
    for (const auto& file : recording_files()) {
        if (auto problem = recorder_->save(file)) {
            engine::log_error("the run was not recorded: {}", *problem);
            // A last run that could not be written is logged and no more; only the file the player
            // named turns the result to false, which run() answers with exit code 1. With no files
            // the result is true.
            asked_for_written = asked_for_written && file != options_.record;
        }
    }
    return asked_for_written;
}

// Empty means a live run or a playback that has matched so far. run() ends with exit code 1 on any
// other text.
std::string DesktopPlatform::playback_mismatch() const {
    if (!player_ || !player_->first_mismatch()) {
        return {};
    }
    const auto& mismatch = *player_->first_mismatch();
    return "the replay differs from the recording at frame " + std::to_string(mismatch.frame) +
           ": " + mismatch.parts;
}

// Opens the frame for the player or the recorder, which end_frame() closes after the ticks. The
// world must be run with the time returned here, not the measured one: a playback ignores the
// argument, and the recorder may hand back a time of its own.
double DesktopPlatform::frame_time_to_run(double real_frame_time) {
    if (player_) {
        return player_->begin_frame();
    }
    return recorder_ ? recorder_->begin_frame(real_frame_time) : real_frame_time;
}

DesktopPlatform::~DesktopPlatform() {
    // The progress is written first, while everything it depends on is still there.
    flush_store();
    // They listen to the router, the input and the world: they go first.
    recorder_.reset();
    player_.reset();
    if (world_ && context_) {
        world_.reset();
    }
    // OpenGL objects can be deleted only while their context exists, so this comes before
    // SDL_GL_DeleteContext.
    release_gpu_resources();
    router_.reset();
    ads_.reset();
    mixer_.reset();
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

// Serves both the start-up and a rebuild after a lost context. An existing ui_ tells the two
// apart, so ui_ must not be reset between them.
void DesktopPlatform::init_gpu_resources() {
    // Only the first time is part of the start-up.
    const bool starting = !ui_;
    auto mark = [this, starting](const char* stage, bool driver) {
        if (starting) {
            startup_.mark(stage, driver);
        }
    };
    scene_renderer_ = std::make_unique<SceneRenderer>();
    scene_renderer_->init();
    particles_ = std::make_unique<ParticleRenderer>();
    particles_->init();
    mark("scene renderers", true);
    if (starting) {
        // A future gives its value once, so this must not be reached on a rebuild. It waits here
        // if the font job has not finished yet.
        auto font = font_ready_.get();
        font_from_cache_ = font.from_cache;
        mark("waiting for the font atlas", false);
        ui_ = std::make_unique<UiRenderer>();
        ui_->init(std::move(font.atlas));
    } else {
        ui_->rebuild();
    }
    mark("text renderer", true);
    // At full scale without dynamic scaling scaled_ stays null, and draw() puts the 3D view
    // straight into the window.
    if (options_.render_scale < 1.0f || options_.dynamic_render_scale) {
        scaled_ = std::make_unique<ScaledTarget>();
        scaled_->init();
    }
}

// Lets the GPU side go but keeps the objects themselves, because rebuild() needs the text renderer
// that is already there. The checks matter for scaled_ above all, which is null at full scale.
void DesktopPlatform::release_gpu_resources() {
    if (scene_renderer_) {
        scene_renderer_->release();
    }
    if (particles_) {
        particles_->release();
    }
    if (ui_) {
        ui_->release();
    }
    if (scaled_) {
        scaled_->release();
    }
}

void DesktopPlatform::rebuild_gpu_resources() {
    // The lost context's names mean nothing now; deleting them is harmless,
    // and the text renderer keeps its atlas's pixels to upload again.
    release_gpu_resources();
    scaled_.reset();
    init_gpu_resources();
    engine::log_info("the graphics came back: every GPU resource was made anew");
}

void DesktopPlatform::set_covered(bool covered) {
    // A repeated call changes nothing, so focus_lost() runs once for each real change.
    if (covered == covered_) {
        return;
    }
    covered_ = covered;
    // Runs on covering and on uncovering, so a key or finger held across either change does not
    // stay held in the game.
    focus_lost();
    // The time behind the cover is not the run's.
    last_frame_ = std::chrono::steady_clock::now();
}

void DesktopPlatform::show_notice(std::string text, double seconds) {
    // There is one notice at a time: a new one replaces both the text and the end time of the
    // last. The end is counted on the world's real time, the clock draw() compares it with.
    notice_ = std::move(text);
    notice_until_ = world_->time().realtime_since_startup + seconds;
}

// In pixels, which on a dense display are more than the window's own units. A size of 0 is raised
// to 1, so callers can divide by either side.
glm::ivec2 DesktopPlatform::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

void DesktopPlatform::set_fullscreen(bool fullscreen) {
    // fullscreen_ changes only when SDL agreed, so that the next F11 toggles from the state the
    // window is really in.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = fullscreen;
    }
}

void DesktopPlatform::flush_store() {
    if (store_) {
        store_->flush();
    }
}

void DesktopPlatform::set_motion_reading(glm::vec3 reading_in_g) {
    router_->set_accelerometer_reading(reading_in_g);
}

void DesktopPlatform::set_safe_insets(float left, float bottom, float right, float top) {
    screen_->set_insets({left, bottom, right, top});
}

void DesktopPlatform::set_touch_density(float pixels_per_css) {
    screen_->set_touch_density(pixels_per_css);
}

void DesktopPlatform::set_tilt_stand_in(bool stands_in) {
    router_->set_stand_in(stands_in);
}

engine::FileStore& DesktopPlatform::store() {
    return *store_;
}

void DesktopPlatform::focus_lost() {
    // The order matters: held input is let go before the game's hook runs, and the store is
    // flushed last, so that what the hook puts there is written too.
    router_->release_all(*world_);
    if (recorder_) {
        recorder_->focus_lost();
    }
    if (game_.on_focus_lost) {
        game_.on_focus_lost(*world_);
    }
    flush_store();
}

// True means the tap is used up. While a card shows, that holds for a tap anywhere, but only one
// on the button, once skipping is allowed, skips the card. The button's rectangle is in drawable
// pixels, so the position must be too.
bool DesktopPlatform::tap_card(glm::vec2 at) {
    const auto card = ads_->card();
    if (!card.showing) {
        return false;
    }
    if (card.skip_allowed && UiRenderer::skip_button_rect(drawable_size()).contains(at)) {
        ads_->skip();
    }
    return true; // the card covers the game
}

void DesktopPlatform::handle_events() {
    int ww = 0, wh = 0;
    // The router gets both sizes because SDL gives mouse positions in window units while the game
    // draws in pixels. With two pixels to a unit, a window of 1280 by 720 has a drawable of 2560
    // by 1440.
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::vec2 window_size(static_cast<float>(ww), static_cast<float>(wh));
    const glm::vec2 drawable(drawable_size());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Quitting and F11 are handled here so that they work in a playback as well; the router
        // below sees the same event in a live run only.
        switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            // A run with a frame count and a playback carry on in the background, since a release
            // of input at a chance moment would change how they go.
            if (focus_loss_leaves_game && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                !fixed_clock_ && !player_) {
                focus_lost();
            }
            break;
        case SDL_KEYDOWN:
            // The system repeats a held key; without the repeat check, holding F11 would flip the
            // window back and forth.
            if (event.key.keysym.scancode == SDL_SCANCODE_F11 && event.key.repeat == 0) {
                set_fullscreen(!fullscreen_);
            }
            break;
        default:
            break;
        }
        if (!player_) { // a playback takes its input from the recording
            router_->handle(event, *world_, window_size, drawable,
                            [this](glm::vec2 at) { return tap_card(at); });
        }
    }
    // In a playback neither the tilt nor the real window's size may reach the world: the size
    // comes from the recording's own ScreenSize events.
    if (player_) {
        return;
    }
    const bool mouse_inside = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MOUSE_FOCUS) != 0;
    router_->update_tilt(window_size, mouse_inside);
    screen_->set_size(drawable);
}

void DesktopPlatform::draw() {
    const glm::ivec2 size = drawable_size();
    glViewport(0, 0, size.x, size.y);
    // glClear leaves the depth buffer as it was while depth writes are off, so they are switched
    // on first in case an earlier pass left them off.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The display runs on its own beat: draw where things are between the
    // last two ticks of the rules.
    const engine::InterpolatedPoses blended(*world_, world_->tick_clock().fraction());
    // The dynamic scale, when there is one, counts instead of the fixed option. Without scaled_
    // the scene is drawn at the window's full size.
    const glm::ivec2 scene_size =
        scaled_ ? ScaledTarget::size_for(size, dynamic_scale_ ? dynamic_scale_->scale()
                                                              : options_.render_scale)
                : size;
    if (scaled_) {
        scaled_->begin(scene_size);
    }
    const FrameView view = scene_renderer_->draw(*world_, scene_size);
    // Particles are drawn with the view the scene was drawn with. Without a valid one they are
    // left out, and the interface is still drawn.
    if (view.valid) {
        particles_->draw(*world_, view, last_real_dt_);
    }
    if (scaled_) {
        // Comes before the interface, which is then drawn over the scaled picture at the full
        // size.
        scaled_->present(size);
    }
    UiRenderer::Extras extras;
    extras.card = ads_->card();
    const double now = world_->time().realtime_since_startup;
    if (std::string fresh = device_->take_notice(); !fresh.empty()) {
        notice_ = std::move(fresh);
        notice_until_ = now + 2.5;
    }
    // What happened to the progress file matters more, and takes longer to read.
    if (std::string fresh = store_->take_notice(); !fresh.empty()) {
        notice_ = std::move(fresh);
        notice_until_ = now + 8;
    }
    // Only the first drawing gets in here. Being last, the start notice replaces one taken just
    // above; an empty one leaves that standing.
    if (!start_notice_shown_) {
        start_notice_shown_ = true;
        const std::string start =
            player_ ? "A recorded run, played back: nothing is saved." : files_->start_notice();
        if (!start.empty()) {
            notice_ = start;
            notice_until_ = now + 8;
        }
    }
    if (now < notice_until_) {
        extras.notice = notice_;
    }
    ui_->draw(*world_, size, extras);
}

void DesktopPlatform::drain_events() {
    SDL_Event event;
    // The queue is emptied even though the events are dropped, or they would all reach the game
    // once the cover is gone. A request to quit still counts.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
        }
    }
}

void DesktopPlatform::frame() {
    if (covered_) {
        // Touches on the cover reach nothing below it.
        drain_events();
        last_frame_ = std::chrono::steady_clock::now();
        return;
    }
    handle_events();
    ads_->run_due();
    const auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last_frame_).count();
    last_frame_ = now;
    if (dynamic_scale_) {
        // Gets the measured time, before a constant step can replace it, because the scale has to
        // follow what a frame really takes.
        dynamic_scale_->frame(dt);
    }
    if (fixed_clock_) {
        // With 600 frames the default step makes 10 s of play; with display_fps at 30 the same
        // frames make 20 s.
        dt = options_.display_fps > 0 ? 1.0 / options_.display_fps : 1.0 / 60.0;
    }
    // Checked before the player is asked for another frame, so that none is begun past the
    // recording's end.
    if (player_ && player_->done()) {
        quit_ = true;
        return;
    }
    dt = frame_time_to_run(dt);
    // draw() moves the particles on by this time, so they follow the displayed frames and not the
    // ticks.
    last_real_dt_ = static_cast<float>(dt);
    const int ticks = world_->run_frame(dt);
    // Closes what frame_time_to_run() opened. It must come right after the ticks, so that the
    // frame is compared or recorded as they left it.
    if (player_) {
        player_->end_frame();
    } else if (recorder_) {
        recorder_->end_frame();
    }
    // The last of the four counters takes everything from three ticks up: a frame with 5 ticks is
    // counted at index 3.
    ++frames_by_ticks_[static_cast<std::size_t>(std::min(ticks, 3))];
    // The value stays negative until the first frame has been shown, so the two start-up marks and
    // the report happen once.
    if (first_frame_seconds_ < 0) {
        startup_.mark("first tick of the rules");
    }
    draw();
    SDL_GL_SwapWindow(window_);
    ++frames_drawn_;
    if (first_frame_seconds_ < 0) {
        first_frame_seconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        startup_.mark("first drawing and swap", true);
        report_startup();
    }
    if (device_->quit_requested()) {
        quit_ = true;
    }
    // Gets the time taken before the ticks and the drawing, so that their cost is part of the
    // frame's period.
    keep_pace(now, dt);
}

void DesktopPlatform::report_startup() const {
    engine::log_info("{}", startup_.summary());
    constexpr double mib = 1024.0 * 1024.0;
    engine::log_info(
        "memory at the first frame: the game's heap {:.1f} MiB, the graphics "
        "driver's heap {:.1f} MiB and libraries {:.1f} MiB, {:.1f} MiB resident in all",
        static_cast<double>(startup_.game_heap()) / mib,
        static_cast<double>(startup_.driver_heap()) / mib,
        static_cast<double>(MemoryUse::driver_library_resident()) / mib,
        static_cast<double>(MemoryUse::resident()) / mib);
}

void DesktopPlatform::keep_pace(std::chrono::steady_clock::time_point frame_start,
                                double frame_time) const {
    // A playback keeps the recorded pace.
    const double seconds = player_                    ? frame_time
                           : options_.display_fps > 0 ? 1.0 / options_.display_fps
                                                      : 0.0;
    // Zero leaves the pace to the display through the swap interval. A run with a frame count goes
    // as fast as the machine allows.
    if (fixed_clock_ || seconds <= 0) {
        return;
    }
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    // Waits for a moment counted from the frame's start, not for a fixed length. At 50 frames a
    // second the period is 20 ms, so a frame that took 12 ms waits 8, and one that took 25 ms does
    // not wait.
    std::this_thread::sleep_until(frame_start + period);
}

std::vector<std::uint8_t> DesktopPlatform::read_pixels() const {
    const glm::ivec2 size = drawable_size();
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(size.x * size.y * 3));
    // OpenGL pads rows to a multiple of 4 bytes by default, and the buffer has no room for that.
    // At a width of 1282 a row is 3846 bytes and would be padded to 3848, past the buffer's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<std::uint8_t> top_down(bottom_up.size());
    const auto row = static_cast<std::size_t>(size.x * 3);
    // OpenGL gives the bottom row first and an image file wants the top one first. At a height of
    // 720, row 0 of the result is row 719 of what was read.
    for (int y = 0; y < size.y; ++y) {
        std::copy_n(
            bottom_up.begin() +
                static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(size.y - 1 - y)),
            row, top_down.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return top_down;
}

bool DesktopPlatform::save_png(const std::filesystem::path& file) const {
    const glm::ivec2 size = drawable_size();
    const auto pixels = read_pixels();
    return stbi_write_png(file.string().c_str(), size.x, size.y, 3, pixels.data(), size.x * 3) != 0;
}

int DesktopPlatform::run() {
    long long frame_count = 0;
    while (!quit_) {
        frame();
        ++frame_count;
        // The count goes up for covered frames too, although they run no ticks. A limit of 0 or
        // less means no limit.
        if (options_.frames > 0 && frame_count >= options_.frames) {
            break;
        }
    }
    const auto& clock = world_->tick_clock();
    engine::log_info("{} displayed frames ran {} ticks of the rules; frames with no tick {}, one "
                     "{}, two {}, more {}",
                     clock.displayed_frames(), clock.ticks(), frames_by_ticks_[0],
                     frames_by_ticks_[1], frames_by_ticks_[2], frames_by_ticks_[3]);
    if (!options_.screenshot.empty()) {
        // The back buffer still holds the last frame until it is drawn again.
        draw();
        // Reads the picture just drawn, before a swap: OpenGL leaves the back buffer's contents
        // undefined after one. No tick has run since the last frame, so it shows the same moment
        // of the run.
        if (!save_png(options_.screenshot)) {
            engine::log_error("cannot write the screenshot {}", options_.screenshot);
            return 1;
        }
    }
    // The progress is written before the recording, so a recording that cannot be saved does not
    // cost the player the progress.
    flush_store();
    if (!save_recording()) {
        return 1;
    }
    if (auto mismatch = playback_mismatch(); !mismatch.empty()) {
        engine::log_error("{}", mismatch);
        return 1;
    }
    return 0;
}

} // namespace platform
