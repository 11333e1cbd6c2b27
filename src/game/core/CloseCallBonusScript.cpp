#include "game/core/CloseCallBonusScript.hpp"

#include "engine/core/NumberFormat.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/OverAllGameManager.hpp"
#include "game/core/Services.hpp"
#include "game/core/Widgets.hpp"
#include "game/presentation/AudioManager.hpp"
#include "game/presentation/PopUpStack.hpp"

#include <string>
#include <vector>

namespace game {

engine::ClassValue<int> CloseCallBonusScript::combos{engine::ResetAt::scene_load, 0};

void CloseCallBonusScript::on_start() {
    combos = 0;
    if (GameManager::GM) {
        GameManager::GM->CloseOvertakes = 0;
    }
}

void CloseCallBonusScript::on_update() {
    if (timer > 0) {
        timer -= time().delta_time;
        return;
    }
    combos = 0;
    if (ComboPanel && ComboPanel->active_self()) {
        ComboPanel->set_active(false);
    }
}

void CloseCallBonusScript::on_trigger_exit(engine::Collider& other) {
    auto* run = GameManager::GM.get();
    if (!other.game_object().compare_tag("TrafficCollider") || !run || run->_speed <= 70) {
        return;
    }
    // A wreck keeps its speed on paper while traffic drives past it, and a
    // timed run's clock at 0 must leave the extension offer standing.
    if (!run->AttemptRunning()) {
        return;
    }
    sound::play(&AudioManager::closeCallSound);
    timer = 3;
    combos = combos + 1;
    // One close call per traffic car.
    other.set_enabled(false);
    PopUp_Image(other.game_object().position().x);
    run->CloseOvertakes += 1;
    if (combos >= 2) {
        write(ComboText, engine::NumberFormat::integer(static_cast<long long>(combos)));
        if (ComboPanel && !ComboPanel->active_self()) {
            ComboPanel->set_active(true);
        }
    }
}

void CloseCallBonusScript::PopUp_Image(float TrafficCarPosition) {
    auto* run = GameManager::GM.get();
    engine::Text* label = PopUp ? PopUp->get_component_in_children<engine::Text>(true) : nullptr;
    if (label) {
        label->set_enabled(true);
    }
    if (session().GameMode == 3) {
        if (label) {
            label->set_text("+0.1s");
            label->color = {0.0f, 1.0f, 0.0f, 1.0f};
        }
        if (run) {
            // The same 0.1 s as the run controller's own close-call bonus.
            run->closeCallBonusTime();
        }
    } else {
        if (label) {
            label->set_text("+" + std::to_string(combos * 100));
        }
        if (run) {
            run->score += static_cast<float>(combos * 100);
        }
    }
    auto* stack = Parent ? Parent->get_component<PopUpStack>() : nullptr;
    if (!PopUp || !MainCam || !stack) {
        return;
    }
    const glm::vec3 here = game_object().position();
    const float offset = here.x > TrafficCarPosition ? -60.0f : 60.0f;
    const glm::vec3 p = MainCam->world_to_screen(here);
    const glm::vec2 at{p.x + offset, p.y + 50.0f};
    // Widgets are placed on the screen, not by their transforms.
    if (auto* rect = PopUp->get_component<engine::RectTransform>()) {
        rect->set_screen_position(at);
    }
    // The stack, not this volume, times the copy out: pausing switches the
    // car off, and a routine of its own would end with it.
    stack->show(*PopUp, at);
}

void CloseCallBonusScript::describe(engine::TypeBuilder<CloseCallBonusScript>& type) {
    type.field("timer", &CloseCallBonusScript::timer)
        .wire("ComboText", &CloseCallBonusScript::ComboText)
        .wire("ComboPanel", &CloseCallBonusScript::ComboPanel)
        .wire("PopUp", &CloseCallBonusScript::PopUp)
        .wire("Parent", &CloseCallBonusScript::Parent)
        .property("combos", [](const CloseCallBonusScript&) { return combos.value(); })
        .property("ComboText",
                  [](const CloseCallBonusScript& self) { return label_text(self.ComboText); })
        .property("ComboPanel",
                  [](const CloseCallBonusScript& self) { return is_shown(self.ComboPanel); })
        .property("PopUps", [](const CloseCallBonusScript& self) {
            const auto* stack = self.Parent ? self.Parent->get_component<PopUpStack>() : nullptr;
            return stack ? stack->shown_texts() : std::vector<std::string>{};
        });
}

} // namespace game
