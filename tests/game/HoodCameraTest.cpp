/*
 * Checks that a pause does not leave the world without a main camera. A run starts on camera 0 and
 * one ChangeCamera call moves it to camera 1, the hood. A pause must keep the picture of that
 * moment, and resuming must make the same camera main again.
 */
#include "engine/render/Camera.hpp"
#include "support/GameplayFixture.hpp"

using testing_support::GameplayFixture;

namespace {

class HoodCamera : public GameplayFixture {
protected:
    engine::Camera& hood() { return *run().cams.at(1); }
};

TEST_F(HoodCamera, PausingInTheHoodViewKeepsItsLastPictureAndResumingGivesItBack) {
    start({{"mode", "one-way"}});
    frames(2);
    run().ChangeCamera();
    frames(10);
    ASSERT_TRUE(hood().enabled());
    EXPECT_EQ(engine::Camera::main(world()), &hood());
    const glm::vec3 where = hood().game_object().position();
    const glm::quat aim = hood().game_object().rotation();

    run().PauseGame(true);
    for (int i = 0; i < 30; ++i) {
        frames(1);
        // Another camera may be main during the pause, so the picture is compared by its values
        // and not by the camera's address.
        auto* seen = engine::Camera::main(world());
        ASSERT_NE(seen, nullptr) << "frame " << i << ": the screen would go black";
        EXPECT_EQ(seen->game_object().position(), where);
        EXPECT_EQ(seen->game_object().rotation(), aim);
        EXPECT_FLOAT_EQ(seen->field_of_view, hood().field_of_view);
    }

    run().PauseGame(false);
    frames(1);
    EXPECT_EQ(engine::Camera::main(world()), &hood());
}

TEST_F(HoodCamera, TheTopViewNeedsNoStandIn) {
    start({{"mode", "one-way"}});
    frames(2);
    run().PauseGame(true);
    frames(5);
    EXPECT_EQ(engine::Camera::main(world()), run().cams.at(0).get());
    run().PauseGame(false);
    // The first change goes to the hood and the second comes back.
    run().ChangeCamera();
    run().ChangeCamera();
    frames(5);
    EXPECT_EQ(engine::Camera::main(world()), run().cams.at(0).get());
}

} // namespace
