#include "game/bot/RoutePlanner.hpp"

#include "game/bot/SteeringControl.hpp"

#include <algorithm>
#include <cmath>

namespace game::bot {
namespace {

constexpr float lane_centres[] = {-7.5f, -2.5f, 2.5f, 7.5f};
// A touch above this speed wrecks the car; at or below it is a bump.
constexpr float wrecking_speed = 80.0f;
// A close call counts only above this speed.
constexpr float close_call_speed = 70.0f;
// The close-call volumes reach this far beyond the two cars' sides together.
constexpr float close_call_reach = 4.25f;
// Room kept beside and ahead of other cars, for what cannot be foreseen.
constexpr float side_room = 0.35f;
constexpr float end_room = 1.0f;
constexpr float pickup_reach = 1.2f;

float metres_per_second(float speed) {
    return speed * 1.3f / 2.2f;
}

// The car's own speed model under the pedal the plan holds.
float next_speed(float speed, float top, bool brake) {
    if (brake) {
        return speed >= 24.0f ? speed - 0.5f : speed;
    }
    if (speed > top + 1) {
        return speed - 0.05f;
    }
    return speed + (speed > 0.75f * top ? 0.1f : speed > 0.5f * top ? 0.2f : 0.3f);
}

struct Moving {
    SeenCar car;
    float low = -7.5f;
    float high = 7.5f;
    bool gone = false;
    bool near = false; // beside the player's close-call reach while passing
};

// A car changing lane stops in the next lane over.
Moving foresee(const SeenCar& car) {
    Moving moving{car};
    moving.low = moving.high = car.x;
    if (car.drift > 0.3f) {
        moving.high = std::min(7.5f, std::ceil((car.x - 2.5f) / 5.0f + 0.05f) * 5.0f + 2.5f);
    } else if (car.drift < -0.3f) {
        moving.low = std::max(-7.5f, std::floor((car.x - 2.5f) / 5.0f - 0.05f) * 5.0f + 2.5f);
    }
    return moving;
}

} // namespace

RoutePlanner::Outcome RoutePlanner::play_forward(const RoadView& view, float lane,
                                                 bool brake) const {
    const SteeringControl steering(view.steering_force, view.top_speed);
    std::vector<Moving> traffic;
    traffic.reserve(view.traffic.size());
    for (const auto& car : view.traffic) {
        if (car.z - view.z > -30.0f && car.z - view.z < 200.0f) {
            traffic.push_back(foresee(car));
        }
    }
    std::vector<SeenPickup> pickups = view.pickups;

    Outcome outcome;
    float x = view.x;
    float z = view.z;
    float value = view.steering;
    float speed = view.speed;
    const float dt = SteeringControl::frame;
    const int frames = static_cast<int>(horizon(view) / dt);
    outcome.clear_for = horizon(view);
    for (int frame = 1; frame <= frames; ++frame) {
        value = steering.next_value(value, steering.towards(x, value, lane, speed));
        speed = next_speed(speed, view.top_speed, brake);
        x += steering.sideways(value, speed);
        const float last_z = z;
        z += metres_per_second(speed) * dt;
        const float t = static_cast<float>(frame) * dt;
        for (auto& moving : traffic) {
            if (moving.gone) {
                continue;
            }
            SeenCar& car = moving.car;
            car.x = std::clamp(car.x + car.drift * dt, moving.low, moving.high);
            const float before = car.z - last_z;
            car.z += car.pace * dt;
            const float dz = car.z - z;
            const float dx = std::fabs(car.x - x);
            const float side_gap = dx - view.half_width - car.half_width;
            const float end_gap = std::fabs(dz) - view.half_length - car.half_length;
            if (side_gap < side_room && end_gap < end_room) {
                const bool wrecks = speed > wrecking_speed || (view.two_way && x < 0);
                if (wrecks) {
                    outcome.clear_for = t;
                    outcome.metres = z - view.z;
                    return outcome;
                }
                ++outcome.bumps;
                speed -= 10;
                moving.gone = true;
                continue;
            }
            if (end_gap < end_room + 2.0f && side_gap < 1.5f) {
                outcome.squeeze += (1.5f - side_gap) * dt;
            }
            moving.near =
                moving.near ||
                (dx < view.half_width + car.half_width + close_call_reach - 0.3f && end_gap < 0);
            if (before >= 0 && dz < 0 && moving.near && speed > close_call_speed) {
                ++outcome.close_calls;
            }
        }
        for (auto& pickup : pickups) {
            if (std::fabs(pickup.x - x) < view.half_width + pickup_reach &&
                std::fabs(pickup.z - z) < view.half_length + pickup_reach) {
                ++(pickup.boost ? outcome.boosts : outcome.cash);
                pickup.z = -1e9f;
            }
        }
    }
    outcome.metres = z - view.z;
    return outcome;
}

float RoutePlanner::value_of(const RoadView& view, const Outcome& outcome, float lane,
                             bool brake) const {
    float close_call_worth = 3.0f;
    float metre_worth = 0.05f;
    switch (view.goal) {
    case Goal::CloseCalls:
    case Goal::Combo:
        close_call_worth = 25.0f;
        break;
    case Goal::Clock:
        close_call_worth = 8.0f;
        break;
    case Goal::Distance:
    case Goal::Checkpoints:
        metre_worth = 0.3f;
        break;
    case Goal::Survive:
        break;
    }
    if (view.two_way) {
        // Stuck behind two cars side by side is the usual lot of two-way
        // traffic: passing on the oncoming side is worth a lot of road.
        metre_worth = 0.3f;
    }
    float value = outcome.clear_for * 1000.0f;
    value -= static_cast<float>(outcome.bumps) * 60.0f;
    value -= outcome.squeeze * 40.0f;
    value += static_cast<float>(outcome.close_calls) * close_call_worth;
    value += static_cast<float>(outcome.boosts) * (view.boost_tank < 80 ? 15.0f : 2.0f);
    value += static_cast<float>(outcome.cash) * 2.0f;
    value += outcome.metres * metre_worth;
    value -= brake ? 30.0f : 0.0f;
    // Keeping to the chosen lane, unless another is clearly better.
    value -= has_lane && lane != current_lane ? 6.0f : 0.0f;
    value -= std::fabs(lane - view.x) * 0.2f;
    // Any touch in the oncoming half wrecks the car: back as soon as it can.
    value -= view.two_way && lane < 0 ? 25.0f : 0.0f;
    return value;
}

Plan RoutePlanner::plan(const RoadView& view) {
    if (!has_lane) {
        current_lane = lane_centres[0];
        for (float lane : lane_centres) {
            if (std::fabs(lane - view.x) < std::fabs(current_lane - view.x)) {
                current_lane = lane;
            }
        }
    }
    Plan best;
    float best_value = -1e30f;
    for (bool brake : {false, true}) {
        for (float lane : lane_centres) {
            const Outcome outcome = play_forward(view, lane, brake);
            const float value = value_of(view, outcome, lane, brake);
            if (value > best_value) {
                best_value = value;
                best.lane = lane;
                best.brake = brake;
                best.clear_for = outcome.clear_for;
            }
        }
    }
    current_lane = best.lane;
    has_lane = true;
    best.boost = !best.brake && best.clear_for >= horizon(view) && view.boost_tank > 0;
    return best;
}

} // namespace game::bot
