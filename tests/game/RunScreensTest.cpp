// What the run's screens show as a player meets them: the boxes each mode
// needs and no empty ones.
#include "support/GameplayFixture.hpp"

namespace {

using testing_support::GameplayFixture;

class RunScreens : public GameplayFixture {};

TEST_F(RunScreens, OnlyARunWithAGoalShowsTheMissionBox) {
    struct Case {
        Options options;
        bool mission_box;
    };
    const Case cases[] = {
        {{{"mode", "one-way"}}, false},
        {{{"mode", "time-attack"}}, false},
        {{{"mode", "mission"}, {"mission-type", "timer"}}, false},
        {{{"mode", "mission"}, {"mission-type", "overtake"}, {"overtakes", "5"}}, true},
        {{{"mode", "mission"}, {"mission-type", "distance"}, {"target-km", "2"}}, true},
    };
    for (const auto& c : cases) {
        start(c.options);
        frames(2);
        SCOPED_TRACE(static_cast<int>(session()._MissionType));
        EXPECT_EQ(run().MissionStatusPanel->active_self(), c.mission_box);
        EXPECT_TRUE(run().TimerPanel->active_self() == (session().GameMode == 3));
    }
}

// Not on the line between the two middle lanes, where every passing car
// would be a close call for nothing.
TEST_F(RunScreens, EveryRunStartsInTheMiddleOfALane) {
    for (const char* mode : {"one-way", "two-way", "time-attack", "free-ride"}) {
        for (const char* car_index : {"0", "3"}) {
            start({{"mode", mode}, {"car", car_index}});
            frames(30);
            EXPECT_FLOAT_EQ(car().position().x, 2.5f) << mode << " car " << car_index;
        }
    }
}

} // namespace
