#pragma once

#include "engine/core/World.hpp"

#include <string>
#include <vector>

namespace testing_support {

// Writes the hooks it receives into a shared journal as "name:hook".
class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder)
public:
    Recorder() = default;
    Recorder(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    void on_create() override { note("create"); }
    void on_start() override { note("start"); }
    void on_fixed_update() override { note("fixed"); }
    void on_update() override { note("update"); }
    void on_late_update() override { note("late"); }
    void on_gui() override { note("gui"); }
    void on_destroy() override { note("destroy"); }
    void Ping() { note("ping"); }

    static void describe(engine::TypeBuilder<Recorder>& type) {
        type.method("Ping", &Recorder::Ping);
    }

    std::vector<std::string>* journal_ = nullptr;
    std::string name_;

private:
    void note(const char* hook) {
        if (journal_) {
            journal_->push_back(name_ + ":" + hook);
        }
    }
};

// A small component of the kind the game is made of: public fields, named
// operations with arguments, a repeating call.
class Counter : public engine::Component {
    ENGINE_COMPONENT(Counter)
public:
    int ticks = 0;
    int calls = 0;
    float speed = 0;
    bool running = false;
    std::string label = "idle";
    engine::Handle<engine::GameObject> target;

    void on_update() override {
        if (running) {
            ++ticks;
        }
    }
    void Tick() { ++calls; }
    void SetRunning(bool value) { running = value; }
    void SetSpeed(float value) { speed = value; }
    void AddTicks(int value) { ticks += value; }
    void SetLabel(std::string value) { label = std::move(value); }

    static void describe(engine::TypeBuilder<Counter>& type) {
        type.method("Tick", &Counter::Tick)
            .method("SetRunning", &Counter::SetRunning)
            .method("SetSpeed", &Counter::SetSpeed)
            .method("AddTicks", &Counter::AddTicks)
            .method("SetLabel", &Counter::SetLabel)
            .field("ticks", &Counter::ticks)
            .field("calls", &Counter::calls)
            .field("speed", &Counter::speed)
            .field("running", &Counter::running)
            .field("label", &Counter::label)
            .field("target", &Counter::target);
    }
};

// Registers "TestScene": a root with a Counter and a child, used by the
// scenario runner's tests.
void register_test_scenes(engine::World& world);

} // namespace testing_support
