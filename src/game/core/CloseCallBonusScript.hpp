#pragma once

#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// Sits on a trigger volume around the player car. A traffic car's close-call
// collider leaving it at speed is a close overtake: it grows the combo, pays
// score (or time in timed runs) and shows a pop-up beside the car. The combo
// lapses three seconds after the last close call.
class CloseCallBonusScript : public engine::Component {
    ENGINE_COMPONENT(CloseCallBonusScript)
public:
    // The current combo length, shared by every instance; a run's own, so
    // each scene load resets it.
    static engine::ClassValue<int> combos;

    engine::Handle<engine::Text> ComboText;
    engine::Handle<engine::GameObject> ComboPanel;
    // A label with a "PopUp" animation state; copied for every close call.
    engine::Handle<engine::GameObject> PopUp;
    // Screen-space container of the copies, with the PopUpStack that shows
    // them.
    engine::Handle<engine::GameObject> Parent;
    engine::Handle<engine::Camera> MainCam;

    void on_start() override;
    void on_update() override;
    void on_trigger_exit(engine::Collider& other) override;

    void PopUp_Image(float TrafficCarPosition);

    static void describe(engine::TypeBuilder<CloseCallBonusScript>& type);

private:
    float timer = 0;
};

} // namespace game
