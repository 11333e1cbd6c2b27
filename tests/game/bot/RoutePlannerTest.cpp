/*
 * Hands the route planner hand-made views of the road and checks the lane, brake and boost it
 * answers with. car_at() and cruising() give the common starting values, and small helpers add
 * traffic, two-way driving or a goal on top. No game world is involved: each plan comes from one
 * RoadView and a new planner.
 */
#include "game/bot/RoutePlanner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using game::bot::Goal;
using game::bot::Plan;
using game::bot::RoadView;
using game::bot::RoutePlanner;
using game::bot::SeenCar;

// A saloon ahead of the player, driving a steady 24 m/s in its lane.
SeenCar car_at(float x, float ahead, float pace = 24.0f) {
    SeenCar car;
    car.x = x;
    car.z = ahead;
    car.half_width = 0.9f;
    car.half_length = 2.35f;
    // A negative pace is a car coming towards the player, as the oncoming cars of the two-way
    // cases use it.
    car.pace = pace;
    return car;
}

// The first car at top speed in lane 2.5, level, on an empty road.
RoadView cruising(float x = 2.5f, float speed = 105.0f) {
    // Fields not set here keep the defaults of RoadView. Speed and top_speed share one scale, so
    // the default of 105 is flat out and the 85 of the boxed-in case is below it.
    RoadView view;
    view.driving = true;
    view.x = x;
    view.speed = speed;
    view.top_speed = 105;
    view.steering_force = 3;
    view.boost_tank = 50;
    return view;
}

// The check is a plain function pointer, so only lambdas that capture nothing fit. Each one tests
// the property that matters, not a whole plan.
struct Case {
    const char* what;
    RoadView view;
    // What the plan must be, and why.
    bool (*holds)(const Plan&);
};

TEST(RoutePlanner, ChoosesALineThatStaysClear) {
    // The helpers take the view by value and return it, so they can be nested and no case changes
    // the view of another.
    auto with = [](RoadView view, std::vector<SeenCar> traffic) {
        view.traffic = std::move(traffic);
        return view;
    };
    auto two_way = [](RoadView view) {
        view.two_way = true;
        return view;
    };
    auto goal = [](RoadView view, Goal g) {
        view.goal = g;
        return view;
    };
    // The lanes lie 5 apart at -7.5, -2.5, 2.5 and 7.5, and on a two-way road the negative ones
    // are the oncoming side. In the close-call case the other car is at 2.5, so both -2.5 and 7.5
    // pass, each being exactly 5 away.
    const Case cases[] = {
        {"an empty road: stay in the lane and boost", cruising(),
         [](const Plan& p) { return p.lane == 2.5f && !p.brake && p.boost; }},
        {"a slow car ahead in the lane: change lane in time", with(cruising(), {car_at(2.5f, 45)}),
         [](const Plan& p) { return p.lane != 2.5f && !p.brake && p.clear_for >= 2.5f; }},
        {"the lane ahead and the left one taken: go right",
         with(cruising(), {car_at(2.5f, 45), car_at(-2.5f, 40)}),
         [](const Plan& p) { return p.lane == 7.5f; }},
        {"boxed in close ahead at speed: brake to a bump",
         with(cruising(2.5f, 85.0f),
              {car_at(2.5f, 14), car_at(-2.5f, 12), car_at(7.5f, 12), car_at(-7.5f, 14)}),
         [](const Plan& p) { return p.brake && !p.boost; }},
        {"two-way, both lanes ahead taken: pass on the oncoming side while it is clear",
         two_way(with(cruising(), {car_at(2.5f, 45), car_at(7.5f, 45)})),
         [](const Plan& p) { return p.lane < 0 && !p.brake; }},
        {"two-way, oncoming cars in the way of that pass: brake behind instead",
         two_way(with(cruising(), {car_at(2.5f, 45), car_at(7.5f, 45), car_at(-2.5f, 150, -25),
                                   car_at(-7.5f, 160, -25)})),
         [](const Plan& p) { return p.lane > 0 && p.brake; }},
        {"close calls wanted: drive beside the car two lanes over",
         goal(with(cruising(-7.5f), {car_at(2.5f, 60)}), Goal::CloseCalls),
         [](const Plan& p) { return std::fabs(p.lane - 2.5f) == 5.0f; }},
        {"an empty tank: no boost",
         [] {
             // No helper sets the tank, so this lambda is run on the spot to build the view. The
             // value lies below zero, so a test for exactly zero would not be enough.
             RoadView view = cruising();
             view.boost_tank = -0.25f;
             return view;
         }(),
         [](const Plan& p) { return !p.boost; }},
    };
    for (const auto& c : cases) {
        // A new planner for each case keeps anything it might remember out of the next one.
        RoutePlanner planner;
        const Plan plan = planner.plan(c.view);
        EXPECT_TRUE(c.holds(plan)) << c.what << ": lane " << plan.lane << ", brake " << plan.brake
                                   << ", boost " << plan.boost << ", clear for " << plan.clear_for;
    }
}

TEST(RoutePlanner, ACarChangingLaneBlocksTheLaneItIsHeadingFor) {
    RoadView view = cruising(2.5f);
    // In the lane on the right, 40 m ahead, its indicator on or not.
    SeenCar beside = car_at(7.0f, 40);
    // The list holds a copy of the car. A later change to beside reaches the planner only when the
    // list is assigned again, as is done below for the drift.
    view.traffic = {beside};
    EXPECT_EQ(RoutePlanner().plan(view).lane, 2.5f) << "a car keeping to its lane is no threat";

    // A negative drift points towards lower x, so from 7.0 the car is heading for the player's
    // lane at 2.5.
    beside.drift = -2.5f;
    view.traffic = {beside};
    const Plan plan = RoutePlanner().plan(view);
    EXPECT_NE(plan.lane, 2.5f) << "it is sliding into the player's lane";
    // Leaving the lane is not enough: the line chosen has to stay clear for the planner's whole
    // horizon.
    EXPECT_GE(plan.clear_for, RoutePlanner::look_ahead);
}

} // namespace
