#include "game/scenes/GameplayHud.hpp"

#include "engine/ui/ScreenLoader.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/LeaveRunConfirm.hpp"
#include "game/core/RankPromotion.hpp"
#include "game/presentation/TiltHint.hpp"
#include "game/rewards/SponserUrls.hpp"
#include "game/scenes/ScreenFiles.hpp"

#include <fmt/format.h>
#include <string>

namespace game {

engine::GameObject& hud_widget(engine::GameObject& canvas, std::string_view path) {
    auto* widget = engine::ScreenLoader::find_path(canvas, path);
    if (!widget) {
        throw engine::ScreenError(
            fmt::format("the gameplay screens have no widget at \"{}\"", path));
    }
    return *widget;
}

void hud_widget_lacks(std::string_view path, const std::string& component) {
    throw engine::ScreenError(
        fmt::format("the gameplay screens' widget \"{}\" has no {}", path, component));
}

CarReadouts build_gameplay_hud(engine::World& world, GameManager& run) {
    // The canvas holds the panels the animator switches; each panel's
    // widgets come from a file of their own, loaded into it.
    auto& canvas = load_screen(world, "gameplay_hud", {&run});
    load_screen(world, "gameplay_driving", {&run}, &hud_widget(canvas, "RunningScreenGUI"));
    // Each sponsored-games tile runs its own alternation.
    auto& tiles = world.create_object("Sponsored Tiles");
    auto& pause_tile = world.create_object("Pause Tile", &tiles).add_component<SponserUrls>();
    auto& results_tile = world.create_object("Results Tile", &tiles).add_component<SponserUrls>();
    auto& leave = world.create_object("Leave Run Confirm").add_component<LeaveRunConfirm>();
    load_screen(world, "gameplay_pause", {&run, &pause_tile, &leave},
                &hud_widget(canvas, "PausePanel"));
    load_screen(world, "gameplay_revive", {&run}, &hud_widget(canvas, "RevivePanel"));

    // Rank promotion lives on the results screen, so it starts the first
    // time that is shown; it is there before the widgets that call it.
    auto& results_screen = hud_widget(canvas, "GameOverScreen");
    auto& results = results_screen.add_component<RankPromotion>();
    load_screen(world, "gameplay_results", {&results, &run, &results_tile}, &results_screen);
    load_screen(world, "gameplay_not_available", {&results},
                &hud_widget(canvas, "AdNotAvailablePanel"));

    // Four player cars share these, and a file wires one component only:
    // they are handed to the cars in C++.
    CarReadouts readouts;
    readouts.canvas = canvas.handle();
    readouts.speed =
        hud_widget_part<engine::Text>(canvas, "RunningScreenGUI/Speedometer/SpeedText");
    readouts.distance =
        hud_widget_part<engine::Text>(canvas, "RunningScreenGUI/Speedometer/DistanceText");
    readouts.boost =
        hud_widget_part<engine::Image>(canvas, "RunningScreenGUI/Speedometer/NOS_Bar/NOS_Bar Fill");
    readouts.checkpoint_popup = hud_widget(canvas, "PopUp Templates/CheckPointPopUp").handle();
    readouts.pickup_popup = hud_widget(canvas, "PopUp Templates/PickupPopUp").handle();
    hud_widget(canvas, "RunningScreenGUI/Tilt Controls/Tilt Hint")
        .add_component<TiltHint>()
        .SteeringButtons = hud_widget(canvas, "RunningScreenGUI/Steering Buttons").handle();
    readouts.popups = engine::handle_of(
        hud_widget(canvas, "RunningScreenGUI/PopUps").add_component<PopUpStack>());
    return readouts;
}

} // namespace game
