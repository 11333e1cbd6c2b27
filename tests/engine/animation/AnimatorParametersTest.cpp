/*
 * Tests the named parameters of a PanelAnimator: typed values that are declared once and then read
 * and written by name. The fixture declares five of them in a fixed order on an animator with no
 * panels bound, and the tests use that order and the starting values. Misuse shows only in the
 * log, so the warnings gathered there are counted too.
 */
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using engine::PanelAnimator;
using engine::ParameterType;

namespace {

// Counts warning lines that contain the word anywhere in their text, so the word should be one
// that other warnings of the same test do not mention.
int warnings_mentioning(const std::string& word) {
    int count = 0;
    for (const auto& line : engine::Log::instance().lines()) {
        if (line.level == engine::Log::Level::Warning &&
            line.text.find(word) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

class AnimatorParameters : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().set_echo(false);
        // The log is one instance shared by the whole process. Without clearing it, warnings from
        // an earlier test would be counted here. Turning the echo off does not stop lines from
        // being recorded.
        engine::Log::instance().clear();
        animator.declare_bool("GamePlayPannel", true);
        animator.declare_float("Speed", 2.5f);
        animator.declare_trigger("Flash");
        animator.declare_integer("Lane", 3);
        // Declared without a value, so this one also covers the default, which is false.
        animator.declare_bool("PausePannel");
    }

    engine::World world;
    PanelAnimator& animator = world.create_object("hud").add_component<PanelAnimator>();
};

} // namespace

TEST_F(AnimatorParameters, KeepDeclarationOrderTypesAndInitialValues) {
    const auto& list = animator.parameters();
    ASSERT_EQ(list.size(), 5u);
    const std::pair<const char*, ParameterType> expected[] = {
        {"GamePlayPannel", ParameterType::Bool},
        {"Speed", ParameterType::Float},
        {"Flash", ParameterType::Trigger},
        {"Lane", ParameterType::Int},
        {"PausePannel", ParameterType::Bool}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, expected[i].first);
        EXPECT_EQ(list[i].type, expected[i].second);
    }
    EXPECT_TRUE(animator.get_bool("GamePlayPannel"));
    EXPECT_FALSE(animator.get_bool("PausePannel"));
    EXPECT_FLOAT_EQ(animator.get_float("Speed"), 2.5f);
    EXPECT_EQ(animator.get_integer("Lane"), 3);

    // Writing keeps the order.
    animator.set_bool("PausePannel", true);
    animator.set_integer("Lane", -1);
    animator.set_float("Speed", 0.25f);
    // Positions 4, 3 and 1 are those of the declarations, although the writes came in the order 4,
    // 3, 1. A write changes the entry in place.
    EXPECT_EQ(animator.parameters()[4].name, "PausePannel");
    EXPECT_TRUE(animator.parameters()[4].bool_value);
    EXPECT_EQ(animator.parameters()[3].int_value, -1);
    EXPECT_FLOAT_EQ(animator.parameters()[1].float_value, 0.25f);

    // The name is already taken by a bool. The first declaration wins: nothing is added and the
    // type stays.
    animator.declare_float("GamePlayPannel");
    EXPECT_EQ(animator.parameters().size(), 5u);
    EXPECT_EQ(animator.find_parameter("GamePlayPannel")->type, ParameterType::Bool);
}

TEST_F(AnimatorParameters, TriggersStayUntilConsumedOrReset) {
    EXPECT_FALSE(animator.is_trigger_set("Flash"));
    animator.set_trigger("Flash");
    EXPECT_TRUE(animator.is_trigger_set("Flash"));
    // Consuming returns whether the trigger was set and clears it in the same call, so one set is
    // answered with true once. Reset clears it without reporting anything.
    EXPECT_TRUE(animator.consume_trigger("Flash"));
    EXPECT_FALSE(animator.consume_trigger("Flash"));
    animator.set_trigger("Flash");
    animator.reset_trigger("Flash");
    EXPECT_FALSE(animator.is_trigger_set("Flash"));
}

TEST_F(AnimatorParameters, UnknownNamesAndWrongTypesAreLoggedOnceAndIgnored) {
    animator.set_bool("GameOverPannel", true);
    animator.set_bool("GameOverPannel", true);
    EXPECT_FALSE(animator.get_bool("GameOverPannel"));
    EXPECT_FALSE(animator.has_parameter("GameOverPannel"));
    // Two writes and two queries of the unknown name leave a single warning, so code that repeats
    // the mistake on each frame does not flood the log. The failed write has not created the
    // parameter either.
    EXPECT_EQ(warnings_mentioning("GameOverPannel"), 1);

    animator.set_float("Lane", 9.0f); // an integer parameter
    // The write is dropped and not converted to 9, so the declared 3 remains.
    EXPECT_EQ(animator.get_integer("Lane"), 3);
    EXPECT_EQ(warnings_mentioning("Lane"), 1);
    // Reading with the wrong type yields zero even though the bool is true, and leaves the stored
    // value as it was.
    EXPECT_FLOAT_EQ(animator.get_float("GamePlayPannel"), 0.0f);
    EXPECT_TRUE(animator.get_bool("GamePlayPannel"));
    EXPECT_EQ(animator.parameters().size(), 5u);
}
