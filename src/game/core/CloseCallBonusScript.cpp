#include "game/core/CloseCallBonusScript.hpp"

namespace game {

int CloseCallBonusScript::combos = 0;

} // namespace game
