#include "game/scenes/GameplayHud.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/scenes/SceneKit.hpp"

namespace game {
namespace {

using engine::TextAlignment;
using kit::Colour;
using kit::Place;
using kit::rgb;

// Light enough to stand out against the night sky, dark enough for white text by day.
const Colour panel_colour = rgb(34, 46, 72, 0.88f);
const Colour accent = rgb(255, 196, 40);
const Colour control_colour = rgb(255, 255, 255, 0.22f);

// Anchors by screen corner.
constexpr glm::vec2 top_left{0.0f, 1.0f};
constexpr glm::vec2 top_right{1.0f, 1.0f};
constexpr glm::vec2 top_centre{0.5f, 1.0f};
constexpr glm::vec2 bottom_left{0.0f, 0.0f};
constexpr glm::vec2 bottom_right{1.0f, 0.0f};
constexpr glm::vec2 bottom_centre{0.5f, 0.0f};
constexpr glm::vec2 centre{0.5f, 0.5f};

engine::Handle<engine::Text> text_handle(engine::Text& text) {
    return engine::handle_of(text);
}

// A caption above a value inside a small box; returns the value label.
engine::Text& readout(engine::GameObject& parent, const char* name, Place place,
                      const char* caption, std::string value, int value_size = 34) {
    auto& frame = kit::panel(parent, name, place, panel_colour);
    kit::label(frame, std::string(name) + " Caption", {{0.5f, 1.0f}, {0, -16}, {place.size.x, 24}},
               caption, 16, rgb(190, 200, 220));
    return kit::label(frame, std::string(name) + " Value",
                      {{0.5f, 0.0f}, {0, 26}, {place.size.x, 44}}, std::move(value), value_size,
                      Colour(1.0f));
}

void driving_display(engine::GameObject& screen, GameManager& run, CarReadouts& readouts) {
    auto gm = engine::handle_of(run);
    run.ScoreText =
        text_handle(readout(screen, "Score", {top_left, {110, -50}, {200, 84}}, "SCORE", "0"));
    run.RankText =
        text_handle(readout(screen, "Rank", {top_left, {290, -50}, {130, 84}}, "RANK", "1"));
    run.x2_Value = text_handle(
        readout(screen, "Multiplier", {top_left, {430, -50}, {120, 84}}, "MULTIPLIER", "1"));

    // The timer and mission status sit in the middle of the top edge.
    auto& timer = kit::panel(screen, "TimerPanel", {top_centre, {0, -48}, {180, 80}}, panel_colour);
    kit::label(timer, "Timer Caption", {{0.5f, 1.0f}, {0, -16}, {180, 24}}, "TIME", 16,
               rgb(190, 200, 220));
    run.TimerText = text_handle(
        kit::label(timer, "TimerText", {{0.5f, 0.0f}, {0, 26}, {180, 44}}, "0.0", 36, accent));
    run.TimerPanel = timer.handle();

    auto& mission =
        kit::panel(screen, "MissionStatusPanel", {top_centre, {0, -140}, {320, 80}}, panel_colour);
    run.Mission_label_Text =
        text_handle(kit::label(mission, "Mission_label_Text", {{0.5f, 1.0f}, {0, -16}, {320, 24}},
                               "", 16, rgb(190, 200, 220)));
    run.MissionText =
        text_handle(kit::label(mission, "MissionText", {{0.5f, 0.0f}, {0, 26}, {320, 44}}, "", 34));
    run.MissionStatusPanel = mission.handle();

    auto& top_speed = kit::panel(screen, "TopSpeedPanel", {centre, {-170, 200}, {300, 56}},
                                 rgb(200, 40, 40, 0.8f));
    kit::label(top_speed, "Top Speed Caption", {{0.0f, 0.5f}, {90, 0}, {170, 50}}, "TOP SPEED", 20);
    run.TopSpeedBonus = text_handle(kit::label(
        top_speed, "TopSpeedBonus", {{1.0f, 0.5f}, {-60, 0}, {110, 50}}, "0.0", 28, accent));
    run.TopSpeedPanel = top_speed.handle();
    auto& opposite = kit::panel(screen, "OppositeLanePanel", {centre, {170, 200}, {300, 56}},
                                rgb(40, 90, 200, 0.8f));
    kit::label(opposite, "Opposite Caption", {{0.0f, 0.5f}, {90, 0}, {170, 50}}, "WRONG WAY", 20);
    run.OppositeLaneBonus = text_handle(kit::label(
        opposite, "OppositeLaneBonus", {{1.0f, 0.5f}, {-60, 0}, {110, 50}}, "0.0", 28, accent));
    run.OppositeLanePanel = opposite.handle();
    top_speed.set_active(false);
    opposite.set_active(false);

    // Speedometer, distance and boost gauge at the bottom centre.
    auto& gauge =
        kit::panel(screen, "Speedometer", {bottom_centre, {0, 80}, {260, 130}}, panel_colour);
    readouts.speed =
        text_handle(kit::label(gauge, "SpeedText", {{0.5f, 1.0f}, {-20, -42}, {170, 70}}, "0", 58));
    kit::label(gauge, "Speed Unit", {{0.5f, 1.0f}, {92, -52}, {70, 30}}, "km/h", 18,
               rgb(190, 200, 220));
    readouts.distance = text_handle(
        kit::label(gauge, "DistanceText", {{0.5f, 0.0f}, {-30, 42}, {120, 30}}, "0.0", 24));
    kit::label(gauge, "Distance Unit", {{0.5f, 0.0f}, {50, 42}, {50, 30}}, "km", 18,
               rgb(190, 200, 220));
    auto& boost_bar = kit::bar(gauge, "NOS_Bar", {{0.5f, 0.0f}, {0, 14}, {230, 14}},
                               rgb(40, 40, 50), rgb(60, 200, 255));
    readouts.boost = engine::handle_of(boost_bar);

    // Steering buttons (one control set) and the tilt hint (the other).
    auto& buttons = kit::full_panel(screen, "Steering Buttons");
    auto& left = kit::button(buttons, "Left", {bottom_left, {100, 110}, {150, 150}}, "<",
                             control_colour, 64);
    auto& right = kit::button(buttons, "Right", {bottom_left, {270, 110}, {150, 150}}, ">",
                              control_colour, 64);
    kit::on_hold(left, [gm](bool f) {
        if (gm)
            gm->ToggleLeft(f);
    });
    kit::on_hold(right, [gm](bool f) {
        if (gm)
            gm->ToggleRight(f);
    });
    auto& tilt = kit::full_panel(screen, "Tilt Controls");
    kit::label(tilt, "Tilt Hint", {bottom_left, {180, 60}, {300, 40}}, "Tilt to steer", 22,
               rgb(220, 230, 240, 0.8f));
    buttons.set_active(false);
    tilt.set_active(false);
    run.ControlPanels = {buttons.handle(), tilt.handle()};

    // Pedals, boost and horn on the right.
    auto& accelerate = kit::button(screen, "Accelerate", {bottom_right, {-100, 120}, {150, 170}},
                                   "GAS", rgb(60, 200, 90, 0.45f), 30);
    auto& brake = kit::button(screen, "Brake", {bottom_right, {-270, 100}, {140, 130}}, "BRAKE",
                              rgb(220, 60, 60, 0.45f), 26);
    auto& boost = kit::button(screen, "Boost", {bottom_right, {-100, 300}, {130, 110}}, "NOS",
                              rgb(60, 170, 255, 0.5f), 30);
    auto& horn = kit::button(screen, "Horn", {bottom_right, {-270, 260}, {120, 90}}, "HORN",
                             control_colour, 22);
    kit::on_hold(accelerate, [gm](bool f) {
        if (gm)
            gm->ToggleAcceleration(f);
    });
    kit::on_hold(brake, [gm](bool f) {
        if (gm)
            gm->ToggleBrake(f);
    });
    kit::on_hold(boost, [gm](bool f) {
        if (gm)
            gm->ToggleNOS(f);
    });
    kit::on_hold(horn, [gm](bool f) {
        if (gm)
            gm->ToggleHorn(f);
    });

    auto& pause =
        kit::button(screen, "Pause", {top_right, {-60, -50}, {80, 80}}, "II", panel_colour, 34);
    kit::on_click(pause, [gm] {
        if (gm)
            gm->PauseGame(true);
    });
    auto& camera =
        kit::button(screen, "Camera", {top_right, {-160, -50}, {90, 80}}, "CAM", panel_colour, 24);
    kit::on_click(camera, [gm] {
        if (gm)
            gm->ChangeCamera();
    });

    // The checkpoint bonus pop-up; copies of it rise and fade.
    auto& popup = kit::panel(screen, "CheckPointPopUp", {centre, {0, 120}, {300, 70}});
    auto& popup_text = kit::label(popup, "Popup Text", {centre, {0, 0}, {300, 70}}, "", 48, accent);
    popup_text.set_enabled(false);
    auto& popup_animation = popup.add_component<engine::AnimationController>();
    popup_animation.add_state("PopUp", 1.0f);
    readouts.checkpoint_popup = popup.handle();
}

void pause_panel(engine::GameObject& canvas, GameManager& run) {
    auto gm = engine::handle_of(run);
    auto& panel = kit::full_panel(canvas, "PausePanel", rgb(0, 0, 0, 0.6f));
    auto& box = kit::panel(panel, "Pause Box", {centre, {0, 0}, {520, 520}}, panel_colour);
    kit::label(box, "Paused Title", {{0.5f, 1.0f}, {0, -50}, {400, 60}}, "PAUSED", 48, accent);
    auto& resume = kit::button(box, "Resume", {{0.5f, 1.0f}, {0, -140}, {360, 70}}, "RESUME",
                               rgb(60, 200, 90), 30);
    kit::on_click(resume, [gm] {
        if (gm)
            gm->PauseGame(false);
    });
    auto& restart = kit::button(box, "Restart", {{0.5f, 1.0f}, {-95, -230}, {170, 64}}, "RESTART",
                                rgb(70, 90, 130), 24);
    kit::on_click(restart, [gm] {
        if (gm)
            gm->RestartGame();
    });
    auto& exit = kit::button(box, "Exit", {{0.5f, 1.0f}, {95, -230}, {170, 64}}, "MENU",
                             rgb(70, 90, 130), 24);
    kit::on_click(exit, [gm] {
        if (gm)
            gm->ExitGame();
    });
    kit::label(box, "Controls Caption", {{0.5f, 1.0f}, {0, -300}, {400, 30}}, "STEERING", 20,
               rgb(190, 200, 220));
    auto& by_buttons = kit::button(box, "Control Buttons", {{0.5f, 1.0f}, {-95, -350}, {170, 60}},
                                   "BUTTONS", rgb(90, 70, 140), 22);
    auto& by_tilt = kit::button(box, "Control Tilt", {{0.5f, 1.0f}, {95, -350}, {170, 60}}, "TILT",
                                rgb(90, 70, 140), 22);
    by_buttons.interactable = false;
    by_tilt.interactable = false;
    kit::on_click(by_buttons, [gm] {
        if (gm)
            gm->ChangeControlToButton();
    });
    kit::on_click(by_tilt, [gm] {
        if (gm)
            gm->ChangeControlToTilt();
    });
    run.ControlButtons = {engine::handle_of(by_buttons), engine::handle_of(by_tilt)};
    auto& game1 = kit::button(box, "Sponsored Game 1", {{0.5f, 0.0f}, {-95, 60}, {170, 60}},
                              "MORE GAMES", rgb(200, 120, 40), 20);
    auto& game2 = kit::button(box, "Sponsored Game 2", {{0.5f, 0.0f}, {95, 60}, {170, 60}},
                              "TRY THIS", rgb(200, 120, 40), 20);
    kit::on_click(game1, [gm] {
        if (gm)
            gm->OnClick_Game1();
    });
    kit::on_click(game2, [gm] {
        if (gm)
            gm->OnClick_Game2();
    });
    panel.set_active(false);
    run.PausePanel = panel.handle();
}

void revive_panel(engine::GameObject& canvas, GameManager& run) {
    auto gm = engine::handle_of(run);
    auto& panel = kit::full_panel(canvas, "RevivePanel", rgb(0, 0, 0, 0.55f));
    auto& box = kit::panel(panel, "Revive Box", {centre, {0, 0}, {520, 320}}, panel_colour);
    run.ReviveTxt = text_handle(
        kit::label(box, "ReviveTxt", {{0.5f, 1.0f}, {0, -60}, {460, 70}}, "Revive", 52, accent));
    kit::label(box, "Revive Hint", {{0.5f, 1.0f}, {0, -120}, {460, 40}},
               "Watch a short video to go on", 22);
    auto& watch = kit::button(box, "Watch Video", {{0.5f, 0.0f}, {-110, 70}, {200, 70}}, "WATCH",
                              rgb(60, 200, 90), 28);
    kit::on_click(watch, [gm] {
        if (gm)
            gm->WatchVideoToRevive();
    });
    auto& decline = kit::button(box, "No Thanks", {{0.5f, 0.0f}, {110, 70}, {200, 70}}, "NO THANKS",
                                rgb(120, 60, 60), 24);
    kit::on_click(decline, [gm] {
        if (gm)
            gm->hideRevive();
    });
    panel.set_active(false);
    run.RevivePanel = panel.handle();
}

void results_screen(engine::GameObject& canvas, GameManager& run) {
    auto gm = engine::handle_of(run);
    auto& screen = kit::full_panel(canvas, "GameOverScreen", rgb(6, 10, 20, 0.86f));
    run.GameOverStatus = text_handle(
        kit::label(screen, "GameOverStatus", {top_centre, {0, -70}, {700, 80}}, "", 56, accent));
    struct Line {
        const char* name;
        const char* caption;
        engine::Handle<engine::Text> GameManager::*field;
    };
    const Line lines[] = {{"Final_CO", "Close overtakes", &GameManager::Final_CO},
                          {"Final_TS", "Top speed time (s)", &GameManager::Final_TS},
                          {"Final_TD", "Distance (km)", &GameManager::Final_TD},
                          {"Final_OD", "Opposite lane time (s)", &GameManager::Final_OD},
                          {"Final_CC", "Cash pickups", &GameManager::Final_CC}};
    float y = -170;
    for (const auto& line : lines) {
        kit::label(screen, std::string(line.name) + " Caption", {top_centre, {-120, y}, {360, 44}},
                   line.caption, 26, rgb(200, 210, 230), TextAlignment::MiddleLeft);
        run.*line.field =
            text_handle(kit::label(screen, line.name, {top_centre, {200, y}, {160, 44}}, "0", 30,
                                   Colour(1.0f), TextAlignment::MiddleRight));
        y -= 52;
    }
    run.MissionAccomplished_text = text_handle(
        kit::label(screen, "MissionAccomplished_text", {top_centre, {-120, y}, {360, 44}}, "", 26,
                   rgb(200, 210, 230), TextAlignment::MiddleLeft));
    run.MissionAccomplished_Cash = text_handle(kit::label(screen, "MissionAccomplished_Cash",
                                                          {top_centre, {200, y}, {160, 44}}, "", 30,
                                                          accent, TextAlignment::MiddleRight));

    auto& restart = kit::button(screen, "Results Restart", {bottom_centre, {-220, 70}, {200, 70}},
                                "RESTART", rgb(70, 90, 130), 26);
    kit::on_click(restart, [gm] {
        if (gm)
            gm->RestartGame();
    });
    auto& exit = kit::button(screen, "Results Exit", {bottom_centre, {0, 70}, {200, 70}}, "MENU",
                             rgb(70, 90, 130), 26);
    kit::on_click(exit, [gm] {
        if (gm)
            gm->ExitGame();
    });
    auto& next = kit::button(screen, "Next", {bottom_centre, {220, 70}, {200, 70}}, "NEXT",
                             rgb(60, 200, 90), 26);
    kit::on_click(next, [gm] {
        if (gm)
            gm->NextLevel();
    });
    next.game_object().set_active(false);
    run.Next = next.game_object().handle();
    auto& game1 = kit::button(screen, "Results Game 1", {bottom_left, {130, 70}, {200, 60}},
                              "MORE GAMES", rgb(200, 120, 40), 20);
    kit::on_click(game1, [gm] {
        if (gm)
            gm->OnClick_Game1();
    });
    auto& game2 = kit::button(screen, "Results Game 2", {bottom_right, {-130, 70}, {200, 60}},
                              "TRY THIS", rgb(200, 120, 40), 20);
    kit::on_click(game2, [gm] {
        if (gm)
            gm->OnClick_Game2();
    });
    screen.set_active(false);
    run.GameOverScreen = screen.handle();
}

} // namespace

CarReadouts build_gameplay_hud(engine::World& world, GameManager& run) {
    auto& canvas = kit::canvas(world, "Gameplay Canvas");
    CarReadouts readouts;
    readouts.canvas = canvas.handle();
    auto& screen = kit::full_panel(canvas, "RunningScreenGUI");
    run.RunningScreenGUI = screen.handle();
    driving_display(screen, run, readouts);
    pause_panel(canvas, run);
    revive_panel(canvas, run);
    results_screen(canvas, run);
    auto& not_available = kit::full_panel(canvas, "AdNotAvailablePanel", rgb(0, 0, 0, 0.6f));
    kit::label(not_available, "Not Available Text", {centre, {0, 0}, {600, 80}},
               "No video available right now", 30);
    not_available.set_active(false);

    auto& animator = canvas.add_component<engine::PanelAnimator>();
    animator.bind_panel("GamePlayPannel", screen);
    animator.bind_panel("PausePannel", *run.PausePanel);
    animator.bind_panel("GameOverPannel", *run.GameOverScreen);
    animator.bind_panel("RevivePannel", *run.RevivePanel);
    animator.bind_panel("AdNotAvailablePannel", not_available);
    run.MyGamePlayAnimator = engine::handle_of(animator);
    return readouts;
}

} // namespace game
