#include "game/vehicle/KeyboardControls.hpp"

#include "engine/input/Input.hpp"
#include "game/core/GameManager.hpp"

namespace game {
namespace {

using engine::Input;
using engine::Key;

// A relay follows a pair of keys: on when the first of them goes down, off
// when the last of them comes up.
void relay(const Input& input, Key a, Key b, void (GameManager::*toggle)(bool), GameManager& run) {
    const bool down = input.get_key_down(a) || input.get_key_down(b);
    const bool up = input.get_key_up(a) || input.get_key_up(b);
    const bool held = input.get_key(a) || input.get_key(b);
    if (down && held) {
        (run.*toggle)(true);
    } else if (up && !held) {
        (run.*toggle)(false);
    }
}

} // namespace

void KeyboardControls::on_update() {
    auto* run = GameManager::GM.get();
    const auto* input = world().service<Input>();
    if (!run || !input || run->IsGameOver) {
        return;
    }
    relay(*input, Key::LeftArrow, Key::A, &GameManager::ToggleLeft, *run);
    relay(*input, Key::RightArrow, Key::D, &GameManager::ToggleRight, *run);
    relay(*input, Key::UpArrow, Key::W, &GameManager::ToggleAcceleration, *run);
    relay(*input, Key::DownArrow, Key::S, &GameManager::ToggleBrake, *run);
    relay(*input, Key::Space, Key::Space, &GameManager::ToggleNOS, *run);
    relay(*input, Key::H, Key::H, &GameManager::ToggleHorn, *run);
    if (input->get_key_down(Key::C)) {
        run->ChangeCamera();
    }
}

} // namespace game
