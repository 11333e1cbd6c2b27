/*
 * Registers two small scenes under fixed names; in one, a root's Counter holds a handle to its
 * child, and the other has a single object.
 */
#include "TestComponents.hpp"

namespace testing_support {

void register_test_scenes(engine::World& world) {
    world.register_scene("TestScene", [](engine::World& w) {
        auto& root = w.create_object("Pacer");
        auto& counter = root.add_component<Counter>();
        auto& child = w.create_object("Marker", &root);
        child.set_local_position({0, 0, 5});
        counter.target = child.handle();
    });
    world.register_scene("Other Scene", [](engine::World& w) { w.create_object("Lonely"); });
}

} // namespace testing_support
