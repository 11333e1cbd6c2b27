#include "game/vehicle/PlayerMovement.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/NumberFormat.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/presentation/cameraMovement.hpp"
#include "game/vehicle/TiltLevel.hpp"
#include "game/world/ChangeLane.hpp"
#include "game/world/TrafficMovement.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <string>

namespace game {

using engine::NumberFormat;

namespace {

GameManager& run() {
    return *GameManager::GM;
}

glm::quat yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}
glm::quat roll(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

// A wreck swings this far towards the side it was hit on, rolls a little
// away from it, and the speed read-out runs down to 0 while it does.
constexpr float knock_yaw = 30.0f;
constexpr float knock_roll = 5.0f;
constexpr float knock_seconds = 0.5f;
constexpr float speed_fall_seconds = 0.6f;
// How far a car must pull away from a fence before it counts as off it; the
// scrape volume has surely left the fence by then, so the next touch is
// reported again.
constexpr float fence_release = 1.0f;

float ease_out(float t) {
    const float rest = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - rest * rest * rest;
}

void set_fill(const engine::Handle<engine::Image>& bar, float amount) {
    if (bar) {
        bar->set_fill_amount(amount);
    }
}

// How far a box reaches along the road from its centre, however it is turned.
float reach_along_road(const engine::OrientedBox& box) {
    const glm::mat3 axes = glm::mat3_cast(box.rotation);
    return std::fabs(axes[0].z) * box.half_extents.x + std::fabs(axes[1].z) * box.half_extents.y +
           std::fabs(axes[2].z) * box.half_extents.z;
}

} // namespace

void PlayerMovement::on_start() {
    roadHeight = game_object().position().y;
    CarSetUp();
    invoke_repeating("SpeedCalculator", 1.0, 0.2);
}

void PlayerMovement::CarSetUp() {
    auto& state = run();
    state.ReduceLive = false;
    SpeedBalancer = 2.2f;
    TiltX = 0;
    MaxTilt = 0.5f;
    TiltSmoothness = time().delta_time * 4;
    state.CanGoLeft = true;
    state.CanGoRight = true;
    show(DamageParticle, false);
    canGoForward = true;
    state.RotationValue = 0;
    MaxRotation = 20;
    state.Right = false;
    state.Left = false;
    state.Acceleration = false;
    state.Brake = false;
    NOSForce = 0.3f;
    AccelerationForce = 0.2f;
    state.NOS_Available = 50;
    set_fill(NOS_Bar, state.NOS_Available / 100);
    show(NOS_obj, false);
    state.Acceleration = false;
    state.Brake = false;
    state.NOS = false;
    world().set_time_scale(1);
    show(BrakeLights, false);
    MinSpeed = 25;
    if (session().GameMode != 3) {
        state._speed = 25;
    }
    leftFenceX.reset();
    rightFenceX.reset();
    knockSide = 0;
    knockSeconds = 0;
    Straighten();
    state.RestoreHeldControls();
}

void PlayerMovement::Straighten() {
    game_object().set_rotation(glm::quat(1, 0, 0, 0));
    if (body) {
        body->set_local_rotation(glm::quat(1, 0, 0, 0));
    }
}

void PlayerMovement::on_update() {
    auto& state = run();
    auto& car = game_object();
    if (state.IsGameOver) {
        state.MaxSpeed = 0;
        state._speed = 0;
        return;
    }
    auto* animation = car.get_component<engine::AnimationController>();
    if (std::fabs(car.position().x) > 9) {
        CarSetUp();
        if (animation) {
            animation->play("CarReset");
        }
        start_routine(StopAnimation());
        car.set_position({0.0f, 0.04f, car.position().z});
    }
    if (state.ReduceLive) {
        CarSetUp();
        sound::engine(true);
        cameraMovement::lookToPlayer = false;
        // Back on the road itself: from above it the fence could not be touched.
        car.set_position({2.5f, roadHeight, car.position().z});
        if (animation) {
            animation->set_enabled(true);
            animation->play("CarReset");
        }
        start_routine(StopAnimation());
    }
    if (!canGoForward) {
        Wrecked();
        return;
    }
    write(DistanceText, NumberFormat::F1(car.position().z / 1000.0f));
    Move();
    Steer();
    FenceSlide();
    HornStep();
    ForwardDisplacement();
}

void PlayerMovement::Move() {
    auto& state = run();
    const float max_speed = static_cast<float>(state.MaxSpeed);
    if (auto* audio = AudioManager::instance.get(); audio && audio->EngineSound) {
        audio->EngineSound->set_pitch(state._speed / max_speed * 1.1f);
    }
    if (state.Brake && state._speed >= static_cast<float>(MinSpeed - 1)) {
        state.NOS = false;
        show(NOS_obj, false);
        show(BrakeLights, true);
        state._speed += BrakeForce;
        state.AvoidTrafficSpawning = true;
    } else if (state.NOS && state.NOS_Available >= 0) {
        show(NOS_obj, true);
        state.NOS_Available -= 0.75f;
        if (state.NOS_Available < 0) {
            show(NOS_obj, false);
        }
        show(BrakeLights, false);
        state._speed += NOSForce + AccelerationForce;
        state.AvoidTrafficSpawning = false;
    } else if (state.Acceleration) {
        if (state._speed <= max_speed + 1) {
            if (state._speed > 0.75f * max_speed) {
                AccelerationForce = 0.1f;
            } else if (state._speed > 0.5f * max_speed) {
                AccelerationForce = 0.2f;
            } else {
                AccelerationForce = 0.3f;
            }
            state._speed += AccelerationForce;
        } else {
            state._speed -= 0.05f;
        }
        // The boost is over when this branch runs: its flame goes out too.
        show(NOS_obj, false);
        show(BrakeLights, false);
        state.AvoidTrafficSpawning = false;
    } else if (!state.Brake && !state.NOS) {
        show(NOS_obj, false);
        show(BrakeLights, false);
        state._speed -= state._speed < max_speed ? 0.05f : 0.1f;
        if (state._speed < static_cast<float>(MinSpeed)) {
            state._speed = static_cast<float>(MinSpeed);
        }
        if (state._speed > max_speed) {
            state._speed -= 0.05f;
        }
        state.AvoidTrafficSpawning = false;
    }
}

void PlayerMovement::SpeedCalculator() {
    write(SpeedText, NumberFormat::truncated(run()._speed));
    set_fill(NOS_Bar, run().NOS_Available * 0.01f);
}

void PlayerMovement::ForwardDisplacement() {
    auto& state = run();
    auto& car = game_object();
    const float s = time().smooth_delta_time;
    const float t = time().delta_time;
    const glm::vec3 p = car.position();
    const glm::vec3 target{
        p.x + s * (state.RotationValue * state._speed / static_cast<float>(state.MaxSpeed)), p.y,
        p.z + s * (state._speed * 1.3f / SpeedBalancer)};
    car.set_position(p + (target - p) * std::min(1.0f, t * 1000.0f));
}

void PlayerMovement::Steer() {
    // Tilt that nothing can give (a phone without its sensor) leaves the
    // steering buttons, which the run then shows.
    const auto* input = world().service<engine::Input>();
    if (session().ControlType_obj == ControlType::Tilt && (!input || input->can_tilt())) {
        SteerByTilt();
    } else {
        SteerByButtons();
    }
}

void PlayerMovement::SteerByButtons() {
    auto& state = run();
    const float s = time().smooth_delta_time;
    const float force = static_cast<float>(state.RotationForce);
    float& value = state.RotationValue;
    game_object().set_rotation(yaw(value * s * 30));
    if (body) {
        body->set_local_rotation(roll(-10 * value * s));
    }
    if (state.Left && state.CanGoLeft) {
        if (value > 0) {
            value -= 0.3f * force;
        } else if (value > -MaxRotation) {
            value -= 0.1f * force;
        }
        state.CanGoRight = true;
    } else if (state.Right && state.CanGoRight) {
        if (value < 0) {
            value += 0.3f * force;
        } else if (value < MaxRotation) {
            value += 0.1f * force;
        }
        state.CanGoLeft = true;
    } else if (state.Left || state.Right) {
        // Held towards a blocked side: nothing moves.
    } else if (value < -0.2f * force) {
        value += 0.25f * force;
    } else if (value > 0.2f * force) {
        value -= 0.25f * force;
    } else {
        value = 0;
    }
}

void PlayerMovement::SteerByTilt() {
    auto& state = run();
    const float s = time().smooth_delta_time;
    const float t = time().delta_time;
    const auto* input = world().service<engine::Input>();
    const float level = TiltLevel::read(progress(*this));
    TiltX = std::clamp(input ? input->acceleration().x - level : 0.0f, -MaxTilt, MaxTilt);
    if (TiltX > -0.01f && TiltX < 0.01f) {
        TiltX = 0;
    }
    if (!state.CanGoLeft) {
        if (TiltX < 0) {
            TiltX = 0;
            TiltSmoothness = 1;
        } else {
            TiltSmoothness = t * 5;
            state.CanGoLeft = true;
        }
    } else if (!state.CanGoRight) {
        if (TiltX > 0) {
            TiltX = 0;
            TiltSmoothness = 1;
        } else {
            TiltSmoothness = t * 5;
            state.CanGoRight = true;
        }
    }
    state.RotationValue = TiltX * (MaxRotation * 0.5f) * static_cast<float>(state.RotationForce);
    auto& car = game_object();
    car.set_rotation(glm::slerp(car.rotation(), yaw(state.RotationValue * s * 10),
                                std::clamp(TiltSmoothness, 0.0f, 1.0f)));
    if (body) {
        body->set_local_rotation(roll(10 * state.RotationValue * s));
    }
}

// A fence stops the car sideways and the car rides along it, straight, until
// it pulls clearly away. The touch is reported once, when the car meets the
// fence; steering back into it before leaving (a level phone for a moment, a
// tap the other way) must not turn the car into the fence and off the road.
void PlayerMovement::FenceSlide() {
    auto& state = run();
    const float x = game_object().position().x;
    if (!state.CanGoRight && !rightFenceX) {
        rightFenceX = x;
    }
    if (!state.CanGoLeft && !leftFenceX) {
        leftFenceX = x;
    }
    if (rightFenceX && x < *rightFenceX - fence_release) {
        rightFenceX.reset();
    }
    if (leftFenceX && x > *leftFenceX + fence_release) {
        leftFenceX.reset();
    }
    // While the side is blocked the steering itself holds the car off the
    // fence; this is for the block released while the car is still on it.
    const bool into_right =
        rightFenceX && state.CanGoRight && state.RotationValue > 0 && x >= *rightFenceX - 0.05f;
    const bool into_left =
        leftFenceX && state.CanGoLeft && state.RotationValue < 0 && x <= *leftFenceX + 0.05f;
    if (!into_right && !into_left) {
        return;
    }
    state.RotationValue = 0;
    (into_right ? state.CanGoRight : state.CanGoLeft) = false;
    Straighten();
}

// The wreck swings askew and settles while the speed runs down to a stop.
void PlayerMovement::Wrecked() {
    knockSeconds += time().delta_time;
    const float swing = ease_out(knockSeconds / knock_seconds);
    game_object().set_rotation(yaw(knockSide * knock_yaw * swing));
    if (body) {
        body->set_local_rotation(roll(knockSide * knock_roll * swing));
    }
    const float left = 1.0f - std::clamp(knockSeconds / speed_fall_seconds, 0.0f, 1.0f);
    run()._speed = speedAtCrash * left;
}

void PlayerMovement::HornStep() {
    auto& state = run();
    if (!state.Horn) {
        if (HornLights && HornLights->active_self()) {
            HornLights->set_active(false);
        }
        return;
    }
    if (HornLights && !HornLights->active_self()) {
        HornLights->set_active(true);
    }
    if (session().GameMode == 2) {
        return;
    }
    auto* physics = world().service<engine::PhysicsSystem>();
    if (!physics) {
        return;
    }
    auto found =
        physics->raycast(game_object().position(), {0, 0, 1}, 40.0f, EnemyChangeLaneRayCast);
    hit = found && found->object ? found->object->handle() : engine::Handle<engine::GameObject>{};
    if (auto* object = hit.get()) {
        if (auto* lane_change = object->get_component_in_parent<ChangeLane>()) {
            lane_change->set_enabled(true);
        }
    }
}

engine::Routine PlayerMovement::StopAnimation() {
    co_await engine::wait_seconds(4);
    if (auto* animation = game_object().get_component<engine::AnimationController>()) {
        animation->set_enabled(false);
    }
}

// ---------------------------------------------------------------- contacts

void PlayerMovement::on_collision_enter(engine::Collider& other) {
    auto& traffic = other.game_object();
    if (!traffic.compare_tag("Traffic")) {
        return;
    }
    auto& state = run();
    const bool oncoming_side = game_object().position().x < 0 && session().GameMode == 2;
    if (state._speed > 80 || oncoming_side) {
        Crash(traffic);
        sound::play(&AudioManager::CollisionSound);
        return;
    }
    if (auto* animation = traffic.get_component<engine::AnimationController>()) {
        animation->set_enabled(true);
        animation->play("TrafficCar_reset");
    }
    state._speed -= 10;
    NudgeAhead(traffic, other);
}

// A bumped car is shoved ahead, clear of the player's nose: still faster,
// the player would otherwise drive on through it. The player keeps its
// place so that the camera does not jerk back. The shove also covers what
// the player closes in until the next physics step, so that the contact
// ends there and the next touch is a bump of its own.
void PlayerMovement::NudgeAhead(engine::GameObject& trafficCar, const engine::Collider& body) {
    const auto* own = game_object().get_component<engine::BoxCollider>();
    if (!own) {
        return;
    }
    const engine::OrientedBox player = own->world_box();
    const engine::OrientedBox traffic = body.world_box();
    if (traffic.centre.z < player.centre.z) {
        return; // beside or behind: the player pulls away from it
    }
    const float overlap = (player.centre.z + reach_along_road(player)) -
                          (traffic.centre.z - reach_along_road(traffic));
    // The next step comes a fixed step later, or a frame after that.
    const float until_next_step = time().fixed_delta_time + time().smooth_delta_time;
    const float shove =
        std::max(0.0f, overlap) + 0.05f + ClosingSpeed(trafficCar) * until_next_step;
    trafficCar.set_position(trafficCar.position() + glm::vec3(0.0f, 0.0f, shove));
}

// Metres per second the player gains on a traffic car, as the two move.
float PlayerMovement::ClosingSpeed(const engine::GameObject& trafficCar) const {
    const float own = run()._speed * 1.3f / SpeedBalancer;
    const auto* movement = trafficCar.get_component<TrafficMovement>();
    // Its pace is per frame, down to 10 ms frames.
    const float frame = std::max(time().smooth_delta_time, 0.01f);
    const float traffic = movement ? static_cast<float>(movement->ZSpeed) * 0.01f / frame : 0.0f;
    return std::max(0.0f, own - traffic);
}

void PlayerMovement::Crash(engine::GameObject& trafficCar) {
    auto& state = run();
    if (auto* movement = trafficCar.get_component<TrafficMovement>()) {
        movement->set_enabled(false);
    }
    if (auto* box = trafficCar.get_component<engine::BoxCollider>()) {
        box->set_enabled(false);
    }
    state.PlayerLives -= 1;
    cameraMovement::lookToPlayer = true;
    PlaceDamageAt(trafficCar);
    show(DamageParticle, true);
    state.LevelFailed = 1;
    canGoForward = false;
    knockSide = trafficCar.position().x >= game_object().position().x ? 1.0f : -1.0f;
    knockSeconds = 0;
    speedAtCrash = std::max(state._speed, 0.0f);
    show(NOS_obj, false);
    if (auto* animation = game_object().get_component<engine::AnimationController>()) {
        animation->set_enabled(true);
    }
    // Run by the run controller: pausing switches the car off, and its own
    // routines would die with it, leaving the wreck on the road for good.
    state.start_routine(DestroyTrafficCar_Wait(trafficCar.handle()));
    sound::stop(&AudioManager::HornSound);
    sound::engine(false);
}

// Smoke and sparks come from where the cars met: the point of the car's body
// nearest the other car.
void PlayerMovement::PlaceDamageAt(const engine::GameObject& trafficCar) {
    auto* effect = DamageParticle.get();
    const auto* solid = game_object().get_component<engine::BoxCollider>();
    if (!effect || !solid) {
        return;
    }
    const glm::vec3 half = solid->size() * 0.5f;
    const glm::vec3 centre = solid->centre();
    glm::vec3 at = glm::clamp(game_object().inverse_transform_point(trafficCar.position()),
                              centre - half, centre + half);
    at.y = centre.y + 0.2f;
    effect->set_position(game_object().transform_point(at));
}

engine::Routine
PlayerMovement::DestroyTrafficCar_Wait(engine::Handle<engine::GameObject> trafficCar) {
    co_await engine::wait_seconds(1);
    auto* car = trafficCar.get();
    if (car && !car->is_destroyed()) {
        car->world().destroy(*car);
        if (auto* state = GameManager::GM.get()) {
            state->NumberOfCarsInTrafic -= 1;
        }
    }
}

void PlayerMovement::on_trigger_enter(engine::Collider& other) {
    auto& object = other.game_object();
    auto& state = run();
    // Each volume of the car reports its own enter, so one pickup or gate can
    // arrive twice in a step; the first one takes it.
    if (object.is_destroyed() || !other.enabled()) {
        return;
    }
    if (object.compare_tag("Cash")) {
        world().destroy(object);
        state.CashCollected += 10;
        sound::play(&AudioManager::PickupSound);
        PickupPopUp_show("+10 CASH", {1.0f, 0.77f, 0.16f, 1.0f});
    } else if (object.compare_tag("Boost")) {
        sound::play(&AudioManager::PickupSound);
        world().destroy(object);
        const float before = state.NOS_Available;
        state.NOS_Available += 20;
        if (state.NOS_Available >= 100) {
            state.NOS_Available = 100;
        }
        const int gained = static_cast<int>(state.NOS_Available - before);
        PickupPopUp_show(gained > 0 ? "+" + std::to_string(gained) + " NOS" : "NOS FULL",
                         {0.24f, 0.78f, 1.0f, 1.0f});
    } else if (object.compare_tag("CheckPoint")) {
        CheckPointContact(other);
    } else if (object.compare_tag("FinishPoint")) {
        session().MissionCompleted = true;
        state.LevelFailed = 1;
        sound::stop(&AudioManager::HornSound);
        sound::engine(false);
    }
}

void PlayerMovement::CheckPointContact(engine::Collider& gate) {
    gate.set_enabled(false);
    // The original stays hidden: only its copies show, each for the stack's
    // lifetime.
    if (CheckPointPopUp && PopUps) {
        auto& popup = *CheckPointPopUp;
        if (auto* label = popup.get_component_in_children<engine::Text>(true)) {
            label->set_enabled(true);
            label->set_text("+" + std::to_string(session().TimeIncrementOnCheckPoint) + "s");
        }
        if (auto* rect = popup.get_component<engine::RectTransform>()) {
            PopUps->show(popup, rect->screen_position());
        }
    }
    run().CheckPointReached();
}

// Above the car, where the player is looking.
void PlayerMovement::PickupPopUp_show(const std::string& text, glm::vec4 colour) {
    auto* camera = engine::Camera::main(world());
    auto* label = PickupPopUp ? PickupPopUp->get_component<engine::Text>() : nullptr;
    if (!camera || !label || !PopUps) {
        return;
    }
    label->set_text(text);
    label->color = colour;
    const glm::vec3 p = camera->world_to_screen(game_object().position());
    PopUps->show(*PickupPopUp, {p.x, p.y + 50.0f});
}

void PlayerMovement::describe(engine::TypeBuilder<PlayerMovement>& type) {
    type.method("Move", &PlayerMovement::Move)
        .method("SpeedCalculator", &PlayerMovement::SpeedCalculator)
        .method("Steer", &PlayerMovement::Steer)
        .field("TiltX", &PlayerMovement::TiltX)
        .field("MinSpeed", &PlayerMovement::MinSpeed)
        .field("AccelerationForce", &PlayerMovement::AccelerationForce)
        .field("BrakeForce", &PlayerMovement::BrakeForce)
        .field("NOSForce", &PlayerMovement::NOSForce)
        .field("MaxRotation", &PlayerMovement::MaxRotation)
        .field("TiltSmoothness", &PlayerMovement::TiltSmoothness)
        .field("canGoForward", &PlayerMovement::canGoForward)
        .property("position",
                  [](const PlayerMovement& self) { return self.game_object().position(); })
        .property("SpeedText",
                  [](const PlayerMovement& self) {
                      return self.SpeedText ? self.SpeedText->text : std::string();
                  })
        .property("DistanceText", [](const PlayerMovement& self) {
            return self.DistanceText ? self.DistanceText->text : std::string();
        });
}

} // namespace game
