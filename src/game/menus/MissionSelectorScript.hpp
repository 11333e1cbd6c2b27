#pragma once

#include "engine/animation/AnimationController.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <vector>

namespace game {

// The story's mission screen and the twenty missions it owns. Missions up to
// the stored unlock count can be pressed; pressing one writes its goal, time
// and checkpoints into the session and shows its instruction. Shortly after
// entry the newest unlocked mission is selected as if pressed.
class MissionSelectorScript : public engine::Component {
    ENGINE_COMPONENT(MissionSelectorScript)
public:
    static constexpr int mission_count = 20;

    // In mission order. Each has an image inside it that takes touches once
    // unlocked, and a highlight animation that the scene leaves disabled.
    std::vector<engine::Handle<engine::Button>> Levels;
    // Rich text: the instructions carry colour tags.
    engine::Handle<engine::Text> InstructionText;
    engine::Handle<engine::Button> PlayButton;

    void on_start() override;

    void Level_1() { select(1); }
    void Level_2() { select(2); }
    void Level_3() { select(3); }
    void Level_4() { select(4); }
    void Level_5() { select(5); }
    void Level_6() { select(6); }
    void Level_7() { select(7); }
    void Level_8() { select(8); }
    void Level_9() { select(9); }
    void Level_10() { select(10); }
    void Level_11() { select(11); }
    void Level_12() { select(12); }
    void Level_13() { select(13); }
    void Level_14() { select(14); }
    void Level_15() { select(15); }
    void Level_16() { select(16); }
    void Level_17() { select(17); }
    void Level_18() { select(18); }
    void Level_19() { select(19); }
    void Level_20() { select(20); }

    void UnlockLevels();
    void ResetValues();
    void LoadGamePlay();
    void load_BackToMainMenu();

    static void describe(engine::TypeBuilder<MissionSelectorScript>& type);

private:
    // Selects mission 1..20, as its button does.
    void select(int mission);
    // The newest mission the player may play, as a mission number.
    int newest_unlocked() const;
    // Shows the "Done" mark on every mission already won.
    void mark_completed();

    engine::Handle<engine::AnimationController> anim;
    int UnlockedLevels = 0;
};

} // namespace game
