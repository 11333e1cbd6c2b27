#pragma once

#include <memory>

namespace engine {

class World;
class Store;
class Analytics;
class Input;
class Device;
class MainThreadQueue;
class AdService;
class Settings;
class Screen;
class RenderSettings;
class Mixer;

// What every front end gives the world: its services, and the systems that
// take their turn in the frame. One place, so that the window and the
// headless runner cannot drift apart; what differs between them (a progress
// file or a store in memory, the local ad provider or a scripted one, a sound
// card or a recording) is what each hands in.
struct PlatformServices {
    std::shared_ptr<Store> store;
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<Input> input;
    std::shared_ptr<Device> device;
    // Where reports from other threads (the ad service's) wait for the frame.
    std::shared_ptr<MainThreadQueue> queue;
    std::shared_ptr<AdService> ads;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<RenderSettings> look;
    std::shared_ptr<Mixer> mixer;

    // Sets the services and adds the systems: the queue first, so reports
    // land before anything else in a tick, then input, physics, audio, the
    // immediate-mode overlay and keyboard focus. Throws std::invalid_argument
    // naming the first one missing.
    void install(World& world) const;
};

} // namespace engine
