#include "engine/services/PlatformServices.hpp"

#include "engine/ads/MainThreadQueue.hpp"
#include "engine/ads/ScriptedAdProvider.hpp"
#include "engine/audio/RecordingMixer.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/ScriptedDevice.hpp"
#include "engine/services/Settings.hpp"
#include "engine/services/Store.hpp"
#include "engine/ui/FocusNavigator.hpp"
#include "engine/ui/GuiOverlay.hpp"

#include <gtest/gtest.h>

namespace {

engine::PlatformServices full_set() {
    // Named first because the ad provider and the set must share the same queue; two separate
    // queues would leave the provider posting to one that the world does not run.
    auto queue = std::make_shared<engine::MainThreadQueue>();
    return {.store = std::make_shared<engine::MemoryStore>(),
            .analytics = std::make_shared<engine::RecordingAnalytics>(),
            .input = std::make_shared<engine::Input>(),
            .device = std::make_shared<engine::ScriptedDevice>(),
            .queue = queue,
            .ads = std::make_shared<engine::ScriptedAdProvider>(queue),
            .settings = std::make_shared<engine::Settings>(),
            .screen = std::make_shared<engine::Screen>(),
            .look = std::make_shared<engine::RenderSettings>(),
            .mixer = std::make_shared<engine::RecordingMixer>()};
}

} // namespace

TEST(PlatformServices, InstallsEveryServiceAndSystemOnce) {
    const auto services = full_set();
    engine::World world;
    services.install(world);
    EXPECT_EQ(world.service<engine::Store>(), services.store.get());
    EXPECT_EQ(world.service<engine::Analytics>(), services.analytics.get());
    EXPECT_EQ(world.service<engine::Input>(), services.input.get());
    EXPECT_EQ(world.service<engine::Device>(), services.device.get());
    EXPECT_EQ(world.service<engine::AdService>(), services.ads.get());
    EXPECT_EQ(world.service<engine::Settings>(), services.settings.get());
    EXPECT_EQ(world.service<engine::Screen>(), services.screen.get());
    EXPECT_EQ(world.service<engine::RenderSettings>(), services.look.get());
    EXPECT_EQ(world.system<engine::MainThreadQueue>(), services.queue.get());
    // Input is looked up a second time because it is registered in both roles, as a service and as
    // a system.
    EXPECT_EQ(world.system<engine::Input>(), services.input.get());
    // These three are not members of the set, so install has to supply them itself.
    EXPECT_NE(world.system<engine::PhysicsSystem>(), nullptr);
    EXPECT_NE(world.service<engine::GuiOverlay>(), nullptr);
    EXPECT_NE(world.service<engine::FocusNavigator>(), nullptr);
}

TEST(PlatformServices, AMissingServiceIsNamed) {
    auto services = full_set();
    services.ads.reset();
    engine::World world;
    try {
        services.install(world);
        // Reached only when install returns normally, which would mean the empty member went
        // unnoticed.
        FAIL() << "installed without an ad service";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "the platform gave no ad service");
    }
}
