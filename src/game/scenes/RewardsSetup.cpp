#include "game/scenes/RewardsSetup.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/RankPromotion.hpp"
#include "game/scenes/PlayerCars.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/world/PickUpsSpawner.hpp"

namespace game {
namespace {

using engine::MeshShape;
using engine::TextAlignment;
using kit::Colour;
using kit::Place;
using kit::rgb;

const Colour panel_colour = rgb(12, 18, 30, 0.78f);
const Colour caption_colour = rgb(190, 200, 220);
const Colour gold = rgb(255, 196, 40);
constexpr glm::vec2 top_centre{0.5f, 1.0f};
constexpr glm::vec2 bottom_centre{0.5f, 0.0f};
constexpr glm::vec2 centre{0.5f, 0.5f};

// The car's box reaches from 0.2 to 1.4 m up; the volume is wide enough
// that a pickup between two lanes can still be caught.
void pickup_volume(engine::GameObject& root, const char* tag) {
    root.set_tag(tag);
    root.set_layer(layers::pickups);
    root.add_component<engine::BoxCollider>(glm::vec3(2.4f, 2.0f, 2.4f), glm::vec3(0.0f), true);
}

engine::Template cash_pickup() {
    return {"Cash Pickup", [](engine::GameObject& root) {
                pickup_volume(root, "Cash");
                // A coin standing on edge, facing the driver.
                kit::shape(root, "Coin", MeshShape::Cylinder, {0, 0, 0}, {1.3f, 0.18f, 1.3f}, gold,
                           true)
                    .set_local_euler_angles({90, 0, 0});
                kit::box(root, "Coin Mark", {0, 0, -0.1f}, {0.25f, 0.7f, 0.05f}, rgb(200, 140, 20));
                kit::shape(root, "Glow", MeshShape::Sphere, {0, -0.85f, 0}, {1.6f, 0.08f, 1.6f},
                           rgb(255, 220, 90, 0.5f), true);
            }};
}

engine::Template boost_pickup() {
    return {
        "Boost Pickup", [](engine::GameObject& root) {
            pickup_volume(root, "Boost");
            // A nitrous bottle: body, shoulder and valve, with a white band.
            const Colour blue = rgb(40, 150, 255);
            kit::shape(root, "Bottle", MeshShape::Cylinder, {0, -0.15f, 0}, {0.7f, 1.2f, 0.7f},
                       blue, true);
            kit::shape(root, "Shoulder", MeshShape::Cone, {0, 0.6f, 0}, {0.7f, 0.3f, 0.7f}, blue);
            kit::box(root, "Valve", {0, 0.82f, 0}, {0.18f, 0.16f, 0.18f}, rgb(200, 200, 210));
            kit::shape(root, "Band", MeshShape::Cylinder, {0, 0.05f, 0}, {0.72f, 0.18f, 0.72f},
                       rgb(245, 245, 250));
            kit::shape(root, "Glow", MeshShape::Sphere, {0, -0.85f, 0}, {1.6f, 0.08f, 1.6f},
                       rgb(90, 180, 255, 0.5f), true);
        }};
}

void add_pickups(engine::World& world) {
    auto& parent = world.create_object("Pickups");
    auto& spawner = world.create_object("PickUpsSpawner").add_component<PickUpsSpawner>();
    spawner.Pickups = {cash_pickup(), boost_pickup()};
    spawner.Parent = parent.handle();
}

engine::Handle<engine::Text> label(engine::GameObject& parent, const char* name, Place place,
                                   std::string text, int size, Colour colour = Colour(1.0f),
                                   TextAlignment alignment = TextAlignment::MiddleCenter) {
    return engine::handle_of(
        kit::label(parent, name, place, std::move(text), size, colour, alignment));
}

// The cash column beside the run's results, one row per results line.
void earnings_lines(engine::GameObject& screen, RankPromotion& results) {
    label(screen, "Earnings Caption", {top_centre, {380, -128}, {160, 30}}, "CASH", 18,
          caption_colour, TextAlignment::MiddleRight);
    engine::Handle<engine::Text> RankPromotion::*rows[] = {
        &RankPromotion::CO_TotalCash, &RankPromotion::HS_TotalCash, &RankPromotion::TD_TotalCash,
        &RankPromotion::OD_TotalCash, &RankPromotion::CC_TotalCash};
    const char* names[] = {"CO_TotalCash", "HS_TotalCash", "TD_TotalCash", "OD_TotalCash",
                           "CC_TotalCash"};
    float y = -170;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        results.*rows[i] = label(screen, names[i], {top_centre, {380, y}, {160, 44}}, "0", 30, gold,
                                 TextAlignment::MiddleRight);
        y -= 52;
    }
    label(screen, "TotalEarnings Caption", {top_centre, {-120, -488}, {360, 50}}, "TOTAL EARNED",
          28, caption_colour, TextAlignment::MiddleLeft);
    results.TotalEarnings_Value =
        label(screen, "TotalEarnings_Value", {top_centre, {380, -488}, {220, 50}}, "0", 38, gold,
              TextAlignment::MiddleRight);
}

void rank_box(engine::GameObject& screen, RankPromotion& results) {
    auto& box =
        kit::panel(screen, "Rank Box", {top_centre, {-490, -290}, {260, 300}}, panel_colour);
    label(box, "Rank Caption", {{0.5f, 1.0f}, {0, -24}, {240, 26}}, "RANK", 18, caption_colour);
    results.Rank_Value = label(box, "Rank_Value", {{0.5f, 1.0f}, {0, -70}, {240, 60}}, "1", 54);
    results.Rank_FillAmount = engine::handle_of(kit::bar(
        box, "Rank_FillAmount", {{0.5f, 1.0f}, {0, -118}, {220, 16}}, rgb(40, 40, 50), gold));
    label(box, "XP Caption", {{0.5f, 1.0f}, {0, -148}, {240, 24}}, "XP TO NEXT RANK", 16,
          caption_colour);
    results.XPForNextLevel_VAlue =
        label(box, "XPForNextLevel_VAlue", {{0.5f, 1.0f}, {0, -178}, {240, 36}}, "0", 30);
    label(box, "Score Caption", {{0.5f, 1.0f}, {0, -218}, {240, 24}}, "SCORE", 16, caption_colour);
    results.Score_Value = label(box, "Score_Value", {{0.5f, 1.0f}, {0, -252}, {240, 40}}, "0", 34);
}

void video_for_cash(engine::GameObject& screen, RankPromotion& results) {
    auto& button = kit::button(screen, "Get1000Cash_btn", {bottom_centre, {0, 165}, {320, 64}},
                               "WATCH VIDEO  +500", rgb(200, 120, 40), 24);
    auto rp = engine::handle_of(results);
    kit::on_click(button, [rp] {
        if (rp)
            rp->WatchVideofor500();
    });
    results.Get1000Cash_btn = engine::handle_of(button);
}

// The canvas's not-available panel, given a close control; built here if
// the screens come without one.
void ad_not_available(engine::GameObject& canvas, RankPromotion& results) {
    auto* panel = canvas.find_child("AdNotAvailablePanel");
    if (!panel) {
        panel = &kit::full_panel(canvas, "AdNotAvailablePanel", rgb(0, 0, 0, 0.6f));
        kit::label(*panel, "Not Available Text", {centre, {0, 0}, {600, 80}},
                   "No video available right now", 30);
        panel->set_active(false);
    }
    auto& close =
        kit::button(*panel, "Close", {centre, {0, -100}, {200, 64}}, "OK", rgb(70, 90, 130), 26);
    auto rp = engine::handle_of(results);
    kit::on_click(close, [rp] {
        if (rp)
            rp->Toggle_ADNotAvailable(false);
    });
    results.AdNot_Panel = panel->handle();
}

void add_results(GameManager& run, engine::GameObject& canvas) {
    if (!run.GameOverScreen) {
        return;
    }
    auto& screen = *run.GameOverScreen;
    // Starts with the screen, the first time the run shows it.
    auto& results = screen.add_component<RankPromotion>();
    earnings_lines(screen, results);
    rank_box(screen, results);
    video_for_cash(screen, results);
    ad_not_available(canvas, results);
}

} // namespace

void add_pickups_and_results(engine::World& world, GameManager& run, engine::GameObject& canvas) {
    add_pickups(world);
    add_results(run, canvas);
}

} // namespace game
