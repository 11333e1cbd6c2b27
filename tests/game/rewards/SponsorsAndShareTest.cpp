/*
 * Checks the sponsored tile, which alternates between two games on a timer, and the share button,
 * which passes a message to the device. The tile and button are configured by the fixture's setup
 * functions while the scene is built, so a test that wants other values replaces the function
 * before calling open. What the scene leaves empty is taken from the platform's settings. Time
 * moves only through the seconds and frames helpers, and the scripted device keeps lists of the
 * addresses opened and messages shared, which the tests compare.
 */
#include "RewardsFixture.hpp"

#include <cmath>
#include <limits>

using engine::Device;
using testing_support::RewardsFixture;

class SponsoredTile : public RewardsFixture {
protected:
    // Needs an Image on the tile, so the test of the bare tile cannot use it.
    std::string picture() { return tile->game_object().get_component<engine::Image>()->sprite; }
};

TEST_F(SponsoredTile, ThePressOpensTheGameShownAtThatTime) {
    open("Sponsors");
    struct Moment {
        double at; // seconds since the tile started
        const char* url;
        const char* picture;
    };
    double now = 0;
    std::vector<std::string> expected;
    // With a TIME of 4 the changes fall at 4, 8 and 12. The samples lie 0.1 to either side, so the
    // length of a single frame does not decide the result.
    for (const Moment m : {Moment{0.0, "https://games.example.com/one", "sponsor_one"},
                           Moment{3.9, "https://games.example.com/one", "sponsor_one"},
                           Moment{4.1, "https://games.example.com/two", "sponsor_two"},
                           Moment{7.9, "https://games.example.com/two", "sponsor_two"},
                           Moment{8.1, "https://games.example.com/one", "sponsor_one"},
                           Moment{12.1, "https://games.example.com/two", "sponsor_two"}}) {
        SCOPED_TRACE(m.at);
        // The moments count from the start, so only the difference to the last one is run: 3.9,
        // then 0.2, then 3.8.
        seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(tile->ChangeURL, m.url);
        EXPECT_EQ(picture(), m.picture);
        tile->GameLinkBTnFunction();
        // The device keeps its whole list, so the expected one grows by one address per press.
        expected.push_back(m.url);
        EXPECT_EQ(device().opened(), expected);
    }
}

TEST_F(SponsoredTile, WithNoNetworkThePressDoesNothing) {
    open("Sponsors", [](platform::HeadlessPlatform& p) { p.device().set_reachable(false); });
    tile->GameLinkBTnFunction();
    EXPECT_TRUE(device().opened().empty());
    EXPECT_EQ(tile->ChangeURL, "https://games.example.com/one");
}

TEST_F(SponsoredTile, ASwitchByHandRestartsTheOneAlternation) {
    open("Sponsors");
    seconds(1);
    // Switching at 1 moves the coming changes to 5 and 9. The samples at 4.5 and 8.5 lie just
    // after the old times 4 and 8, so a first timer that was still running would show up there.
    tile->ChangeOneFunction();
    struct Moment {
        double at;
        const char* url;
    };
    double now = 1;
    // The change due at 4 from the start is gone; the new turn runs from 1.
    for (const Moment m : {Moment{4.5, "https://games.example.com/one"},
                           Moment{5.5, "https://games.example.com/two"},
                           Moment{8.5, "https://games.example.com/two"},
                           Moment{9.5, "https://games.example.com/one"}}) {
        seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(tile->ChangeURL, m.url) << "at " << m.at;
    }
}

TEST_F(SponsoredTile, WhatTheSceneLeavesOutComesFromTheSettings) {
    struct Case {
        const char* what;
        float time;
        bool warned;
    };
    // A TIME of 0 counts as left out and is replaced silently, while a negative one is replaced
    // with a warning. NaN has to be caught too, although a plain test for less than zero would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c :
         {Case{"no TIME", 0.0f, false}, Case{"negative", -2.0f, true}, Case{"NaN", nan, true}}) {
        SCOPED_TRACE(c.what);
        // Replaced before open, because the scene builder calls it. Addresses are left out on
        // purpose, and c is captured by value since the fixture keeps the function beyond this
        // round.
        tile_setup = [c](game::SponserUrls& sponsored) {
            sponsored.GameOneImage = "sponsor_one";
            sponsored.TIME = c.time;
        };
        open("Sponsors", [](platform::HeadlessPlatform& p) {
            p.settings().sponsor_tile_game_one = "https://games.example.com/set-one";
            p.settings().sponsor_tile_game_two = "https://games.example.com/set-two";
            p.settings().sponsor_tile_interval = 2.0f;
        });
        EXPECT_FLOAT_EQ(tile->TIME, 2.0f);
        EXPECT_EQ(tile->GameOneURL, "https://games.example.com/set-one");
        EXPECT_EQ(tile->ChangeURL, "https://games.example.com/set-one");
        // Just past the 2 seconds from the settings, so the replaced interval is the one that
        // really runs.
        seconds(2.1);
        EXPECT_EQ(tile->ChangeURL, "https://games.example.com/set-two");
        EXPECT_EQ(picture(), "") << "the scene gave no second picture";
        EXPECT_EQ(logged(engine::Log::Level::Warning, "is not a positive number of seconds"),
                  c.warned);
        engine::Log::instance().clear();
    }
}

TEST_F(SponsoredTile, ATileWithoutAnImageStillAlternates) {
    // Sets up its own scene, because the fixture's builder gives the tile a button and an image.
    platform = std::make_unique<platform::HeadlessPlatform>();
    engine::Handle<game::SponserUrls> bare;
    world().register_scene("Bare", [&](engine::World& w) {
        game::add_persistent_objects(w);
        auto& sponsored = w.create_object("Tile").add_component<game::SponserUrls>();
        sponsored.TIME = 1;
        bare = engine::handle_of(sponsored);
    });
    ASSERT_TRUE(world().open_scene("Bare"));
    seconds(1.5);
    // One change has happened by 1.5 with a TIME of 1, and both addresses come from the settings,
    // as the scene gave none.
    EXPECT_EQ(bare->ChangeURL, platform->settings().sponsor_tile_game_two);
}

class ShareButton : public RewardsFixture {};

// Presses the share button from its tick, as a touch handled during a frame would.
class Presser : public engine::Component {
    ENGINE_COMPONENT(Presser)
public:
    engine::Handle<game::Share> button;
    bool pressed = false;
    // Starts as true so that the test fails, and does not pass by accident, if the press never
    // takes place.
    bool shared_in_the_tick = true;
    void on_update() override {
        if (!pressed && button) {
            // Set before the call so that later frames do not press again, which the count of one
            // share relies on.
            pressed = true;
            button->OnAndroidTextSharingClick();
            // Looks at the device straight after the press, still inside the tick. The cast relies
            // on the headless platform offering its scripted device as the Device service.
            shared_in_the_tick =
                !static_cast<engine::ScriptedDevice*>(world().service<Device>())->shares().empty();
        }
    }
};

TEST_F(ShareButton, TheMessageReachesThePlatformAtTheEndOfTheFrameOfThePress) {
    open("Sponsors");
    auto& presser = world().create_object("Finger").add_component<Presser>();
    presser.button = share;
    // A single frame covers both halves: the press in its tick and the share at its end.
    frames(1);
    ASSERT_TRUE(presser.pressed);
    EXPECT_FALSE(presser.shared_in_the_tick) << "the routine waits for the end of the frame";
    const Device::ShareRequest sent{"Lane Rush", "Drive with me: https://lanerush.example.com/get",
                                    "text/plain", "Share Via"};
    EXPECT_EQ(device().shares(), std::vector<Device::ShareRequest>{sent})
        << "and not for the next one";
    frames(3);
    EXPECT_EQ(device().shares().size(), 1u) << "one share per press";
}

TEST_F(ShareButton, WithNoNetworkNothingIsShared) {
    open("Sponsors", [](platform::HeadlessPlatform& p) { p.device().set_reachable(false); });
    share->OnAndroidTextSharingClick();
    // The frames are needed before the check, because a share goes out at the end of a frame and
    // an empty list right after the press would prove nothing.
    frames(2);
    EXPECT_TRUE(device().shares().empty());
}

TEST_F(ShareButton, AnEmptySubjectOrTextComesFromTheSettings) {
    // Takes the place of the setup that fills both fields, so the subject stays empty and comes
    // from the settings while the text is the button's own.
    share_setup = [](game::Share& button) { button.URL = "only a text"; };
    open("Sponsors", [](platform::HeadlessPlatform& p) { p.settings().share_subject = "Set"; });
    share->OnAndroidTextSharingClick();
    frames(1);
    ASSERT_EQ(device().shares().size(), 1u);
    EXPECT_EQ(device().shares()[0].subject, "Set");
    EXPECT_EQ(device().shares()[0].text, "only a text");
}
