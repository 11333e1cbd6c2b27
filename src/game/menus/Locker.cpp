// Locker has no rules; this unit makes sure its header stands on its own.
#include "game/menus/Locker.hpp"
